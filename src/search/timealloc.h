// How long the engine may think: the allotment before each search, the
// rules the driver applies after each root move (early stop on an obvious
// recapture, one grant of extra time when the score drops), the test at the
// end of an iteration, and the count-down of the moves of a period.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "board/searchcontrol.h"
#include "eval/evaluator.h"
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

extern TimeAllocation timeAlloc;

// Sets Responsetime, the reserve and hardLimit for side's search; takes the
// clocks from the last "time" and "otim". Ends the program with status 1
// for a clock mode it cannot plan for.
void allocateTime(int side);

// After root move number k (0 first) with score s has been searched and
// taken back, from iteration 5 on; prevScore is the previous iteration's
// score and to the move's destination.
void rootTimeRules(int k, int s, int prevScore, int to);

// The search stops after an iteration that used most of its time.
bool iterationTimeUp();

// The searches' poll and clock test at every node: polls input once the node
// count has passed the mark; from iteration 4 on, a stop request or a spent
// allotment aborts the search (searchAborted set, answer true). Pondering
// and analysis never stop for time, and a fail-low grant runs on to
// hardLimit.
inline bool pollAndTestClock() {
    if (mainSearch.nodeCount > mainSearch.nextPoll) searchLinks.pollInput(1);
    if (driver.iterationDepth <= 3) return false;
    if (control.stopRequested) {
        control.searchAborted = 1;
        control.stopRequested = 0;
        return true;
    }
    const int32_t elapsed = control.elapsed;
    const TimeLimits& tl = timeLimits;
    if (elapsed >= tl.Responsetime && searchLinks.clocks->clockInUse == 1 && (tl.rootFailLow == 0 || elapsed >= tl.hardLimit) &&
        control.pondering == 0 && (driver.iterationDepth > 5 || elapsed >= tl.hardLimit)) {
        control.searchAborted = 1;
        return true;
    }
    return false;
}

// Counts the engine's moves of the period down after one of its moves.
void clockStep(int side);

}  // namespace brennik
