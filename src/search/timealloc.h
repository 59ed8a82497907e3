// How long the engine may think: the allotment before each search, the
// rules the driver applies after each root move (early stop on an obvious
// recapture, one grant of extra time when the score drops), the test at the
// end of an iteration, and the count-down of the moves of a period.
// Its functions but the clock step are members of the search object
// (search/searchobject.h).
#pragma once

#include <cstdint>

#include "board/board.h"
#include "board/searchcontrol.h"
#include "search/driver.h"
#include "search/searchlinks.h"
#include "search/searchstate.h"

namespace brennik {

struct TimeAllocation {
    int32_t timeReserve = 0;   // time that may still be granted on top of Responsetime
    int32_t grantedTime = 0;   // granted after the current root move, 0 for none
    uint8_t grantUsed = 0;     // at most one grant per search
    int8_t timeCheckIndex = 0; // root-list place at which a grant is checked again; 0 none
    int8_t rootStage = 0;      // game stage of the root position
};

// Counts the engine's moves of the period down after one of its moves.
void clockStep(int side);

}  // namespace brennik
