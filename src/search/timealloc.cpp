// Time allocation and the stop rules of the root. All times in centiseconds.
#include "search/timealloc.h"

#include "board/board.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "board/movegen.h"
#include "board/position.h"
#include "board/searchcontrol.h"
#include "eval/evaluator.h"
#include "search/driver.h"
#include "search/searchlinks.h"
#include "search/searchobject.h"
#include "search/searchstate.h"

namespace brennik {

// Plans thinking time in centiseconds and decides at the root when it is spent. allocateTime
// copies the reported clocks into TimeC, derives an allotment by mode, and sets Responsetime plus
// a reserve whose sum is hardLimit. During the search rootTimeRules may stop early or use grant to
// move reserve into Responsetime, and iterationTimeUp tests the same allotment between iterations.
// clockStep counts down the period afterwards. The rules therefore need allocateTime to have run
// first, and they share timeLimits and timeAlloc. Here the allotment is a fraction of T chosen by
// game stage.
int32_t Search::suddenDeath(int32_t T, int other) {
    const TimeControl& tc = *searchLinks.clocks;
    int32_t a;
    switch (timeAlloc.rootStage) {
    case 3:
        a = T < 6000 ? T / 26 : T / 22;
        break;
    case 2:
        a = (T < 6000 || pos.kindCount[other][Queen] == 0) ? T / 26 : T / 24;
        break;
    default:
        a = T / 28;
        if (timeAlloc.rootStage == 0) a += a / 6;
        break;
    }
    // Low time replaces the stage fraction, and the divisor grows as T shrinks. With T = 1200 the
    // steps give 30, then 26; an increment of 200 is below half of the remaining 1174, so the
    // result is 226.
    if (T <= 4500) {
        a = T / 40;
        if (T <= 1500) a = T / 45;
        if (T <= 1000) a = T / 50;
        if (T <= 600) a = T / 60;
        // Whole seconds and the centisecond part combine into one unit: 2 and 25 give 225. The cap
        // of half the remaining time keeps the increment from using up a nearly empty clock.
        const int32_t increment = tc.Bedienerzeit * 100 + tc.incrementFraction;
        if (increment != 0) a += std::min<int32_t>((T - a) / 2, increment);
    }
    // Lifts small allotments while the clock is still ample: T = 9000 at stage 1 gives 321, raised
    // to 421.
    if (a < 400 && T > 8000) a += 100;
    if (*searchLinks.logEnabled) {
        searchLinks.logPrintf("TimeC_Seite: %ld\n", long(T));
        searchLinks.logPrintf("TimeC_GegenSeite: %ld\n", long(tc.TimeC[other]));
        searchLinks.logPrintf("Responsetime: %ld\n", long(a));
        searchLinks.logPrintf("Bedienerzeit: %ld\n", long(tc.Bedienerzeit) * 100 + tc.incrementFraction);
        searchLinks.logPrintf("ComputerUhr: %ld\n", 0L);
        searchLinks.logPrintf("GegnerUhr: %ld\n", 0L);
    }
    return a;
}

namespace {

// Leans on the clock comparison: more time than the opponent buys a little
// more thought, much less time halves it.
int32_t balance(int32_t a, int32_t me, int32_t opp) {
    if (a <= 4000) {
        // The comparison uses the time left after spending the allotment, so a bonus needs a lead
        // that survives the move. The later test for a 1000 lead sees the already raised value.
        if (a < 300 && me - a - 150 > opp)
            a += 150;
        else if (a < 450 && me - a - 100 > opp)
            a += 100;
        if (me - a - 1000 > opp) a += 100;
        if (a > 1) {
            // Ratios are tested from the largest deficit down, in 64 bits so the products cannot
            // overflow. With 2000 against 2600 only the 4/5 test holds, and an allotment of 50
            // becomes 38.
            if (int64_t(me) * 2 <= opp)
                a /= 2;
            else if (int64_t(me) * 4 <= int64_t(opp) * 3)
                a = me < 1500 ? a / 2 : a - a / 3;
            else if (int64_t(me) * 5 <= int64_t(opp) * 4)
                a = me < 1500 ? a - a / 3 : a - a / 4;
        }
    } else {
        if (me - a > opp) {
            a += 100;
            if (me - a - 1000 > opp) a += 100;
        }
        if (a > 100) {
            if (int64_t(me) * 2 <= opp)
                a /= 2;
            else if (int64_t(me) * 4 <= int64_t(opp) * 3)
                a -= a / 3;
        }
    }
    return a;
}

}  // namespace

// Moves g from the reserve to Responsetime, so their sum, and with it hardLimit, stays the same.
// grantedTime keeps the amount so that rootTimeRules can return it.
void Search::grant(int32_t g) {
    timeLimits.Responsetime += g;
    timeAlloc.timeReserve -= g;
    timeAlloc.grantedTime = g;
    timeAlloc.grantUsed = 1;
}

namespace {

// Leaves out the fixed time and fixed depth modes, in which a recapture or a steady score must
// neither shorten nor lengthen the search.
bool scoreRulesApply() {
    uint8_t m = searchLinks.clocks->timeControlMode;
    return m == SuddenDeath || m == OneMovePerPeriod || m == Conventional;
}

}  // namespace

// elapsed >= Responsetime * num / den, without overflow for huge allotments.
bool Search::pastShare(int num, int den) {
    return int64_t(control.elapsed) >= int64_t(timeLimits.Responsetime) * num / den;
}

void Search::allocateTime(int side) {
    TimeControl& tc = *searchLinks.clocks;
    TimeAllocation& ta = timeAlloc;
    const int other = side ^ 1;
    // Cleared before the early returns, so a search without a clock does not inherit the last
    // move's allotment or reserve.
    ta.grantedTime = 0;
    timeLimits.Responsetime = 0;
    ta.timeReserve = 0;
    if (*searchLinks.analyzeMode) {
        // No time test can fire during analysis (the search counts as
        // pondering). The clock setting is left as it is, so that a game
        // continued after "exit" still plays on its clock.
        timeLimits.Responsetime = 999999900;
        timeLimits.hardLimit = 999999900;
        return;
    }
    // The engine's clock is filed under the side passed in, so callers must pass the side the
    // engine is to play.
    tc.TimeC[side] = tc.engineClock;
    tc.TimeC[other] = tc.opponentClock;
    pos.sideToMove = uint8_t(side);
    // A "time" or "otim" in fritz mode turns the clock on even in the fixed
    // depth mode, which has no allotment to plan: the depth stays in force
    // rather than the program ending in the middle of a game.
    if (tc.timeControlMode == FixedDepth) tc.clockInUse = 0;
    if (tc.clockInUse == 0) return;
    ta.timeReserve = 0;
    // Guards the division by the move count below. A count of 0, as "st" leaves it, becomes 1 and
    // is written back, so the next clockStep brings it to 0 again.
    if (tc.movesToGo[side] < 1) tc.movesToGo[side] = 1;

    int32_t T = tc.TimeC[side];
    int32_t a;
    switch (tc.timeControlMode) {
    case SuddenDeath:
        a = suddenDeath(T, other);
        break;
    case OneMovePerPeriod:
        a = T;
        break;
    // The allotment comes from baseSeconds and overrides the clocks copied above; the unsigned
    // product wraps instead of overflowing.
    case FixedTimePerMove:
        tc.movesPerControl = 1;
        tc.TimeC[White] = tc.TimeC[Black] = int32_t(uint32_t(tc.baseSeconds) * 100u);
        a = tc.TimeC[side];
        break;
    case Conventional: {
        int m = tc.movesToGo[side];
        // The last move before the control takes only half the clock. Otherwise the time is shared
        // evenly with an early-stage bonus: 60000 for 40 moves at stage 0 gives 1500 + 300 = 1800.
        if (m == 1) {
            a = T / 2;
        } else {
            a = T / m;
            if (ta.rootStage == 1) a += a / 10;
            if (ta.rootStage == 0) a += a / 5;
        }
        break;
    }
    default:
        std::fflush(stdout);
        std::exit(1);
    }
    if ((tc.timeControlMode == SuddenDeath || tc.timeControlMode == Conventional) && !*searchLinks.fritzMode)
        a = balance(a, tc.TimeC[side], tc.TimeC[other]);
    // At most four allotments, and at most half of what remains: 60000 with an allotment of 1800
    // reserves 7200, making hardLimit 9000. At 1300 or less the reserve stays 0, so both limits
    // coincide.
    if (tc.TimeC[side] > 1300 && tc.timeControlMode != FixedTimePerMove)
        ta.timeReserve = std::min<int32_t>((tc.TimeC[side] - a) / 2, 4 * a);
    timeLimits.hardLimit = a + ta.timeReserve;
    timeLimits.Responsetime = a;
    if (control.pondering)
        searchLinks.logPrintf("Pondering! Else Brennik would use about %ld centiseconds to think about his next move.\n", long(a));
    else
        searchLinks.logPrintf("Brennik will use about %ld centiseconds to think about his next move.\n", long(a));
}

// Called with the root move's list place k, its score s, the score prev to compare with, and its
// target square. grantedTime is cleared on entry so that the closing check can only return a grant
// made in this call.
void Search::rootTimeRules(int k, int s, int prev, int to) {
    TimeAllocation& ta = timeAlloc;
    TimeLimits& tl = timeLimits;
    ta.grantedTime = 0;
    if (k == 0 && tl.rootFailLow == 0) {
        if (scoreRulesApply()) {
            const int G = pos.gameCount;
            const GameEntry& last = gameHistory[G];
            if (G > 1 && (last.flags & FlagCapture) && (last.move & 63) == to) {
                // The opponent has just captured there: taking back is
                // usually forced and needs little thought.
                int n = driver.destinationCount[to];
                int c;
                switch (pos.piece[to]) {
                case Queen:
                    c = n > 1 ? 10 : -10;
                    break;
                case Pawn:
                    c = n > 1 ? 20 : 0;
                    break;
                default:
                    c = n > 1 ? 15 : -5;
                    break;
                }
                // Being in check doubles the time counted. The piece on the square sets the share:
                // a queen with a count of 1 gives 20 percent, so an allotment of 1000 stops at
                // 200, or at 100 when in check.
                int64_t used = int64_t(control.elapsed) * ((searchState.nodeFlags[1] & InCheck) ? 2 : 1);
                if ((used >= int64_t(c + 30) * tl.Responsetime / 100 || control.elapsed > 18000) &&
                    control.pondering == 0)
                    control.searchAborted = 1;
            }
            if (s <= prev + 5 && ta.grantUsed == 0 && pastShare(7, 10)) {
                // A larger drop postpones the recheck to a later root move: from 40 to 20 gives
                // place 3.
                ta.timeCheckIndex = s < prev - 30 ? 4 : s < prev - 15 ? 3 : s < prev ? 2 : 1;
                grant(ta.timeReserve / 8);
            }
        }
    } else if (tl.rootFailLow == 1) {
        // The score has recovered to within 25, or is still above 100 and less than 50 down, as
        // with 200 falling to 160. Clearing rootFailLow ends the fail-low state even when no grant
        // follows.
        if (s > prev - 25 || (s > 100 && prev - s < 50)) {
            tl.rootFailLow = 0;
            if (pastShare(7, 10) && ta.grantUsed == 0) {
                ta.timeCheckIndex = int8_t(k == 0 ? 2 : k + 1);
                grant(ta.timeReserve / 8);
            }
        } else if (s > prev - 60) {
            tl.rootFailLow = 0;
            if (pastShare(6, 10) && ta.grantUsed == 0 && s <= 0) {
                ta.timeCheckIndex = int8_t(k == 0 ? 6 : k + 1);
                grant(ta.timeReserve / 5);
            }
        } else if (s > prev - 150 && s > 100) {
            // A drop matching none of these tiers leaves the flag at 1, so the next root move is
            // judged here again.
            tl.rootFailLow = 0;
            if (pastShare(6, 10) && ta.grantUsed == 0) {
                ta.timeCheckIndex = int8_t(k == 0 ? 2 : k + 1);
                grant(ta.timeReserve / 5);
            }
        }
    }
    // New grants set a place beyond k, so in the same call only spent time can trigger this. With
    // 1000 extended to 1100 and 1150 elapsed, the grant is returned and the search stops.
    if (ta.timeCheckIndex != 0 && (k >= ta.timeCheckIndex || control.elapsed >= tl.Responsetime)) {
        // Only a grant made after this same root move is given back.
        tl.Responsetime -= ta.grantedTime;
        ta.timeReserve += ta.grantedTime;
        ta.timeCheckIndex = 0;
        ta.grantedTime = 0;
        if (control.pondering == 0 && control.elapsed >= tl.Responsetime) control.searchAborted = 1;
    }
}

// With an allotment of 1000 this turns true at 800. Fixed time per move is exempt and may use its
// full time.
bool Search::iterationTimeUp() {
    return control.pondering == 0 && searchLinks.clocks->clockInUse == 1 && driver.iterationDepth > 3 &&
           searchLinks.clocks->timeControlMode != FixedTimePerMove && pastShare(8, 10);
}

void clockStep(int side) {
    TimeControl& tc = *searchLinks.clocks;
    tc.movesToGo[side] = int16_t(tc.movesToGo[side] - 1);
    if (tc.movesToGo[side] == 0) {
        // Sudden death has no new period to load, so both counts rest at 0 until allocateTime
        // raises its side's count to 1.
        if (tc.timeControlMode == SuddenDeath)
            tc.movesToGo[0] = tc.movesToGo[1] = 0;
        else
            tc.movesToGo[0] = tc.movesToGo[1] = tc.movesPerControl;
        control.elapsed = 0;
    }
}

}  // namespace brennik
