// A search on several threads (lazy SMP): the session's search is the main
// one, and up to MaxThreads - 1 helper searches, each on a search object of
// its own, search the same root at the same time on threads of the
// platform's helper crew. They share only the transposition tables and the
// score cache, so that what one finds reaches the others through the
// tables; the odd helpers begin one iteration deeper than the main search,
// so that they do not all search the same tree in step. The helpers print,
// poll and play nothing: the main search keeps the clock, the output and
// the move, and the helpers stop when it sets searchAborted. The threads
// are started by the first search after the count is set and kept between
// searches.
#pragma once

#include <cstdint>

namespace brennik {

class Search;

// The most threads a search may use.
constexpr int MaxThreads = 128;

// Asks for n threads (clamped to 1..MaxThreads) from the next search on;
// safe while a search runs (the count changes when the next one starts).
void setSearchThreads(int n);
// The threads asked for.
int searchThreads();

// Called by the main search once its root is set up, before the preliminary
// pass: sizes the crew when the count has changed, copies the position and
// the game to every helper and wakes them for side's search.
void startHelpers(Search& main, int side);
// Stops the helpers of the running search and waits until they are parked
// again (searchAborted is set meanwhile and then restored).
void stopHelpers();
// The nodes of the running (or last) search's helpers so far.
uint64_t helperNodes();
// Their endgame-table hits so far.
uint64_t helperTablebaseHits();

}  // namespace brennik
