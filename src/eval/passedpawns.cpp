// Passed-pawn terms. Until they are written passed pawns score nothing.
#include "eval/passedpawns.h"

namespace brennik {

PassedPawnState passedPawns;

int kingCatchesPawn(int, int) { return 1; }

void passedPawnTerms() {}

void pawnEndingPassers() {}

}  // namespace brennik
