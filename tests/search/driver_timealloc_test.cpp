// Time allocation: the allotment per clock mode with the clock balance and
// the reserve, the root rules (obvious recapture, the single grant and its
// taking back), the end-of-iteration test and the per-move clock step.
#include <gtest/gtest.h>

#include "board/board.h"
#include "board/position.h"
#include "search/driver.h"
#include "search/search_fixture.h"
#include "search/searchstate.h"
#include "search/timealloc.h"
#include "shell/clocks.h"
#include "shell/mainsearch.h"
#include "shell/polling.h"
#include "shell/protocol.h"

namespace brennik::test {
namespace {

class TimeAllocTest : public SearchTest {
protected:
    void SetUp() override {
        SearchTest::SetUp();
        timeControl = TimeControl{};
        mainSearch.timeAlloc = TimeAllocation{};
        protocol = ProtocolFlags{};
        mainSearch.driver.iterationDepth = 0;
    }
    void clocks(uint8_t mode, int32_t me, int32_t opp, int16_t movesToGo = 0, int32_t increment = 0) {
        timeControl.timeControlMode = mode;
        timeControl.clockInUse = 1;
        timeControl.engineClock = me;
        timeControl.opponentClock = opp;
        timeControl.movesToGo[0] = timeControl.movesToGo[1] = movesToGo;
        timeControl.Bedienerzeit = increment;
    }
};

struct AllocCase {
    const char* name;
    uint8_t mode;
    int32_t me, opp;
    int16_t movesToGo;
    int32_t increment;
    int8_t stage;
    int32_t response, hard;
};

TEST_F(TimeAllocTest, AllotmentPerModeWithBalanceAndReserve) {
    const AllocCase cases[] = {
        // 60000 / 28 = 2142, + 2142 / 6 in the opening; reserve min(28750, 9996).
        {"sudden death opening", SuddenDeath, 60000, 60000, 0, 0, 0, 2499, 12495},
        // Short clock: T / 40, with a 2 s increment + min(1950, 200); the
        // reserve is min((T - a) / 2, 4a).
        {"sudden death short clock", SuddenDeath, 4000, 4000, 0, 0, 1, 100, 500},
        {"sudden death short with increment", SuddenDeath, 4000, 4000, 0, 2, 1, 300, 1500},
        // 714 + 100 for being 10000 ahead.
        {"sudden death ahead on the clock", SuddenDeath, 20000, 10000, 0, 0, 1, 814, 4070},
        // 357 + 100 on a long clock, then halved: the opponent has twice our time.
        {"sudden death far behind", SuddenDeath, 10000, 20000, 0, 0, 1, 228, 1140},
        {"sudden death endgame", SuddenDeath, 22000, 22000, 0, 0, 3, 1000, 5000},
        {"tiny clock", SuddenDeath, 500, 500, 0, 0, 1, 8, 8},
        {"one move per period", OneMovePerPeriod, 3000, 3000, 1, 0, 1, 3000, 3000},
        {"conventional, one move left", Conventional, 9000, 9000, 1, 0, 3, 4500, 6750},
        // 30000 / 40 = 750, + 150 in the opening; balance unchanged.
        {"conventional opening", Conventional, 30000, 30000, 40, 0, 0, 900, 4500},
        {"conventional early middlegame", Conventional, 30000, 30000, 40, 0, 1, 825, 4125},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clocks(c.mode, c.me, c.opp, c.movesToGo, c.increment);
        mainSearch.timeAlloc.rootStage = c.stage;
        mainSearch.allocateTime(White);
        EXPECT_EQ(mainSearch.timeLimits.Responsetime, c.response);
        EXPECT_EQ(mainSearch.timeLimits.hardLimit, c.hard);
        EXPECT_EQ(timeControl.TimeC[White], c.me);
        EXPECT_EQ(timeControl.TimeC[Black], c.opp);
    }
}

TEST_F(TimeAllocTest, FixedTimePerMoveHasNoReserve) {
    clocks(FixedTimePerMove, 0, 0);
    timeControl.baseSeconds = 5;
    mainSearch.allocateTime(Black);
    EXPECT_EQ(mainSearch.timeLimits.Responsetime, 500);
    EXPECT_EQ(mainSearch.timeLimits.hardLimit, 500);
    EXPECT_EQ(timeControl.TimeC[White], 500);
    EXPECT_EQ(timeControl.TimeC[Black], 500);
    EXPECT_EQ(mainSearch.pos.sideToMove, Black);
    EXPECT_EQ(timeControl.movesToGo[Black], 1);
}

TEST_F(TimeAllocTest, FixedDepthAndAnalysisSetNoLimit) {
    clocks(FixedDepth, 0, 0);
    timeControl.clockInUse = 0;
    mainSearch.allocateTime(White);
    EXPECT_EQ(mainSearch.timeLimits.Responsetime, 0);
    protocol.analyzeMode = 1;
    timeControl.clockInUse = 1;
    mainSearch.allocateTime(White);
    EXPECT_EQ(mainSearch.timeLimits.Responsetime, 999999900);
}

TEST_F(TimeAllocTest, FritzModeSkipsTheClockBalance) {
    clocks(SuddenDeath, 10000, 20000);
    mainSearch.timeAlloc.rootStage = 1;
    protocol.fritzMode = 1;
    mainSearch.allocateTime(White);
    EXPECT_EQ(mainSearch.timeLimits.Responsetime, 457);
}

// "time" in fritz mode switches the clock on under "sd": the depth limit
// stays and the search gets no time limit.
TEST_F(TimeAllocTest, ClockSwitchedOnInFixedDepthModeKeepsTheDepth) {
    clocks(FixedDepth, 100, 100);
    mainSearch.allocateTime(White);
    EXPECT_EQ(timeControl.clockInUse, 0);
    EXPECT_EQ(mainSearch.timeLimits.Responsetime, 0);
    mainSearch.driver.iterationDepth = 6;
    control.elapsed = 100000;
    EXPECT_FALSE(mainSearch.iterationTimeUp());
}

TEST_F(TimeAllocTest, ObviousRecaptureStopsEarly) {
    // 1. e4 d5 2. exd5: black's queen recaptures on d5; only one root move
    // (Qxd5) reaches d5, the capturing piece is a pawn: c = 0, stop at 30%.
    play("e2", "e4");
    play("d7", "d5");
    play("e4", "d5");
    clocks(SuddenDeath, 60000, 60000);
    mainSearch.timeLimits.Responsetime = 1000;
    mainSearch.driver.destinationCount[square("d5")] = 1;
    control.elapsed = 299;
    mainSearch.rootTimeRules(0, 0, 0, square("d5"));
    EXPECT_EQ(control.searchAborted, 0);
    control.elapsed = 300;
    mainSearch.rootTimeRules(0, 0, 0, square("d5"));
    EXPECT_EQ(control.searchAborted, 1);

    // Two root moves reach it: c = 20, 50%; and not while pondering.
    control.searchAborted = 0;
    mainSearch.driver.destinationCount[square("d5")] = 2;
    mainSearch.rootTimeRules(0, 0, 0, square("d5"));
    EXPECT_EQ(control.searchAborted, 0);
    control.elapsed = 500;
    control.pondering = 1;
    mainSearch.rootTimeRules(0, 0, 0, square("d5"));
    EXPECT_EQ(control.searchAborted, 0);
    control.pondering = 0;
    mainSearch.rootTimeRules(0, 0, 0, square("d5"));
    EXPECT_EQ(control.searchAborted, 1);

    // A root move to another square is no recapture.
    control.searchAborted = 0;
    mainSearch.rootTimeRules(0, 0, 0, square("e5"));
    EXPECT_EQ(control.searchAborted, 0);
}

TEST_F(TimeAllocTest, ScoreDropGrantsOnceAndTakesItBack) {
    clocks(SuddenDeath, 60000, 60000);
    mainSearch.timeLimits.Responsetime = 1000;
    mainSearch.timeAlloc.timeReserve = 800;
    control.elapsed = 700;
    // Dropped by more than 30: a grant of reserve / 8, checked again at place 4.
    mainSearch.rootTimeRules(0, -40, 0, 10);
    EXPECT_EQ(mainSearch.timeLimits.Responsetime, 1100);
    EXPECT_EQ(mainSearch.timeAlloc.timeReserve, 700);
    EXPECT_EQ(mainSearch.timeAlloc.timeCheckIndex, 4);
    EXPECT_EQ(mainSearch.timeAlloc.grantUsed, 1);
    // Later root moves leave it until the check falls due.
    mainSearch.rootTimeRules(1, -50, 0, 10);
    mainSearch.rootTimeRules(3, -50, 0, 10);
    EXPECT_EQ(mainSearch.timeLimits.Responsetime, 1100);
    EXPECT_EQ(control.searchAborted, 0);
    // At place 4 only a grant made after that same move is given back: none.
    mainSearch.rootTimeRules(4, -50, 0, 10);
    EXPECT_EQ(mainSearch.timeAlloc.timeCheckIndex, 0);
    EXPECT_EQ(mainSearch.timeLimits.Responsetime, 1100);
    // No second grant in this search.
    mainSearch.timeAlloc.grantedTime = 0;
    mainSearch.rootTimeRules(0, -40, 0, 10);
    EXPECT_EQ(mainSearch.timeLimits.Responsetime, 1100);
}

TEST_F(TimeAllocTest, GrantTakenBackAtOnceWhenTimeIsUp) {
    clocks(SuddenDeath, 60000, 60000);
    mainSearch.timeLimits.Responsetime = 1000;
    mainSearch.timeAlloc.timeReserve = 800;
    control.elapsed = 1150;
    // The grant (100) is made and at once checked: elapsed is past the new
    // allotment, so it is taken back and the search stops.
    mainSearch.rootTimeRules(0, 0, 10, 10);
    EXPECT_EQ(mainSearch.timeLimits.Responsetime, 1000);
    EXPECT_EQ(mainSearch.timeAlloc.timeReserve, 800);
    EXPECT_EQ(control.searchAborted, 1);
}

TEST_F(TimeAllocTest, FailLowResolvedByLaterMoves) {
    clocks(SuddenDeath, 60000, 60000);
    mainSearch.timeLimits.Responsetime = 1000;
    mainSearch.timeAlloc.timeReserve = 1000;
    control.elapsed = 600;
    // Still far below: nothing changes.
    mainSearch.timeLimits.rootFailLow = 1;
    mainSearch.rootTimeRules(2, -200, 0, 10);
    EXPECT_EQ(mainSearch.timeLimits.rootFailLow, 1);
    // Recovered to within 60 with a score at most 0: reserve / 5, check at k + 1.
    mainSearch.rootTimeRules(2, -50, 0, 10);
    EXPECT_EQ(mainSearch.timeLimits.rootFailLow, 0);
    EXPECT_EQ(mainSearch.timeLimits.Responsetime, 1200);
    EXPECT_EQ(mainSearch.timeAlloc.timeCheckIndex, 3);
    mainSearch.rootTimeRules(3, -50, 0, 10);
    EXPECT_EQ(mainSearch.timeAlloc.timeCheckIndex, 0);
    EXPECT_EQ(mainSearch.timeLimits.Responsetime, 1200);
}

TEST_F(TimeAllocTest, IterationEndRule) {
    clocks(SuddenDeath, 60000, 60000);
    mainSearch.timeLimits.Responsetime = 1000;
    mainSearch.driver.iterationDepth = 4;
    control.elapsed = 799;
    EXPECT_FALSE(mainSearch.iterationTimeUp());
    control.elapsed = 800;
    EXPECT_TRUE(mainSearch.iterationTimeUp());
    mainSearch.driver.iterationDepth = 3;
    EXPECT_FALSE(mainSearch.iterationTimeUp());
    mainSearch.driver.iterationDepth = 6;
    control.pondering = 1;
    EXPECT_FALSE(mainSearch.iterationTimeUp());
    control.pondering = 0;
    timeControl.timeControlMode = FixedTimePerMove;
    EXPECT_FALSE(mainSearch.iterationTimeUp());
}

TEST_F(TimeAllocTest, ClockStepStartsNewPeriods) {
    clocks(Conventional, 0, 0, 2);
    timeControl.movesPerControl = 40;
    timeControl.movesToGo[Black] = 7;
    clockStep(White);
    EXPECT_EQ(timeControl.movesToGo[White], 1);
    control.elapsed = 55;
    clockStep(White);
    EXPECT_EQ(timeControl.movesToGo[White], 40);
    EXPECT_EQ(timeControl.movesToGo[Black], 40);
    EXPECT_EQ(control.elapsed, 0);
    clocks(SuddenDeath, 0, 0, 1);
    timeControl.movesToGo[Black] = 9;
    clockStep(White);
    EXPECT_EQ(timeControl.movesToGo[White], 0);
    EXPECT_EQ(timeControl.movesToGo[Black], 0);
}

}  // namespace
}  // namespace brennik::test
