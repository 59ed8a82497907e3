// Passed-pawn terms. Until they are written passed pawns score nothing.
#include "eval/passedpawns.h"

namespace brennik {

PassedPawnState passedPawns;

void passedPawnTerms() {}

}  // namespace brennik
