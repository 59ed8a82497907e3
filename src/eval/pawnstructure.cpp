// Pawn structure through the pawn table. Until the structure terms are
// written the pawns score nothing and carry no flags.
#include "eval/pawnstructure.h"

#include "eval/evaluate.h"

namespace brennik {

PawnStructure pawnStructure;

void probePawnStructure() {
    for (int c = 0; c < 2; ++c) {
        evalState.PawnScore[c] = 0;
        for (int f = 0; f < 8; ++f) pawnStructure.PawnFileFlags[c][f] = 0;
    }
}

}  // namespace brennik
