// The tables behind the generators' ordering scores: the killers of each
// ply and the history of each side. The search writes them (search/
// ordering.cpp: killers and history updates, the reset at the start of a
// search); the generators here only read them to score the moves they make.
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

}  // namespace brennik
