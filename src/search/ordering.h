// Move-ordering state behind the generators' scores (killers per ply, history
// per side) and the best-first selection step every search uses.
#pragma once

#include <cstdint>

#include "board/position.h"

namespace brennik {

struct KillerTable {
    uint16_t firstKiller[MaxPly + 1];
    uint16_t secondKiller[MaxPly + 1];
};

extern KillerTable killers;

// [side][moveKey]; -32000 means untouched in this search.
extern int16_t HistoryTable[2][4096];

constexpr int16_t HistoryUntouched = -32000;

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
