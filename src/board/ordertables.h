// The tables behind the generators' ordering scores: the killers of each
// ply and the history of each side, held by each board object (board/
// board.h). The search writes them (search/ordering.cpp: killers and history
// updates, the reset at the start of a search); the generators only read
// them to score the moves they make.
#pragma once

#include <cstdint>

#include "board/position.h"

namespace brennik {

struct KillerTable {
    uint16_t firstKiller[MaxPly + 1];
    uint16_t secondKiller[MaxPly + 1];
};

constexpr int16_t HistoryUntouched = -32000;

}  // namespace brennik
