// Decisions by which a node searches deeper than its nominal depth: the
// entry extensions (exchanges, pawn endings, an approaching queen, advanced
// pawns, evasions at the horizon, interpositions), the perpetual-check draw,
// and the threat and singular re-searches of a move that raised alpha.
// Its functions are members of the search object (search/searchobject.h).
#pragma once

#include "search/search.h"

namespace brennik {

}  // namespace brennik
