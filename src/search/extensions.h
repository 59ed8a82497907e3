// Decisions by which a node searches deeper than its nominal depth: the
// entry extensions (exchanges, pawn endings, an approaching queen, advanced
// pawns, evasions at the horizon, interpositions), the perpetual-check draw,
// and the threat and singular re-searches of a move that raised alpha.
#pragma once

#include "search/search.h"

namespace brennik {

// The entry decisions in their fixed order: the exchange, pawn-ending,
// queen-approach and pawn-advance extensions (or their restricted forms at
// and beyond extensionLimit), the perpetual-check test, the horizon
// extension and the interposition extension. True when the node is a
// perpetual-check draw and must return 0.
bool entryExtensions(SearchNode& n);

// O's pawn on u (just moved there) is safe enough to count as a real push.
bool safePawn(int u, int side, int other);

// For tree move i whose score v exceeds alpha: the threat test, then the
// singular test. May replace v by the score of a search one ply deeper.
NodeExit reSearchTests(SearchNode& n, int i, int& v);

}  // namespace brennik
