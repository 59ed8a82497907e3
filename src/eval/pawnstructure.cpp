// Pawn structure through the pawn table. Until the structure terms are
// written the pawns score nothing; the file flags keep whatever they hold.
#include "eval/pawnstructure.h"

#include "eval/evaluate.h"

namespace brennik {

PawnStructure pawnStructure;

void probePawnStructure() {
    evalState.PawnScore[0] = 0;
    evalState.PawnScore[1] = 0;
}

}  // namespace brennik
