// Pawn structure through the pawn table. Until the structure terms are
// written the pawns score nothing; the file flags keep whatever they hold.
#include "eval/pawnstructure.h"

#include "eval/evaluate.h"

namespace brennik {

PawnStructure pawnStructure;

const int8_t PawnAdvanceTable[2][64] = {};

int frontPawnRank(int, int) { return 0; }
int rearPawnRank(int, int) { return 0; }
int frontPawnSquare(int, int) { return 0; }

int16_t evaluatePawns(int) { return 0; }

void probePawnStructure() {
    evalState.PawnScore[0] = 0;
    evalState.PawnScore[1] = 0;
}

}  // namespace brennik
