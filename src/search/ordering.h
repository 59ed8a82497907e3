// Move ordering: the updates of the killers and history behind the
// generators' scores (the tables themselves: board/ordertables.h) and the
// best-first selection step every search uses.
#pragma once

#include <cstdint>

#include "board/ordertables.h"
#include "board/position.h"

namespace brennik {

// Brings the best-scored move of tree[first..last] (inclusive) to tree[first];
// of equal scores the earliest wins.
void pickBest(int first, int last);
void updateKillers(int p, const Move& m);
void updateHistory(int side, const Move& m, int depth);
// Start of every search: no killers, every history entry untouched.
void resetOrdering();
// After an iteration: the expected line becomes the first killer of each of
// its plies; plies past its end keep no killers.
void refreshKillers(const uint16_t* principalVariation);

}  // namespace brennik
