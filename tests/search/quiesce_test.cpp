// The quiescence search: stand pat, the pre-make skips and their margins,
// the generator with checks, mates at the horizon, the ply limit, the table
// stores, the abort, and a board left as it was found.
#include <gtest/gtest.h>

#include "board/board.h"
#include "board/invariants.h"
#include "search/quiesce.h"
#include "search/search_fixture.h"
#include "shell/clocks.h"
#include "shell/mainsearch.h"

namespace brennik::test {

class QuiesceTest : public SearchTest {
protected:
    void SetUp() override {
        SearchTest::SetUp();
        timeControl.clockInUse = 1;
    }
    // The stand-pat value quiesce will see at the first quiescence ply,
    // leaving the score cache empty again.
    int standPat(int side) {
        clearScoreTable();
        const int v = mainSearch.evaluate(side, 0, -9999, 9999);
        clearScoreTable();
        return v;
    }
    // quiesce at ply 2 for the side to move, with the board checked after.
    int run(int alpha, int beta) {
        const uint32_t key = mainSearch.pos.hashKey, lock = mainSearch.pos.hashLock, pawns = mainSearch.pos.pawnHash;
        const int games = mainSearch.pos.gameCount, ply = mainSearch.pos.ply;
        const int v = mainSearch.quiesce(mainSearch.pos.sideToMove, 0, alpha, beta);
        EXPECT_EQ(mainSearch.pos.hashKey, key);
        EXPECT_EQ(mainSearch.pos.hashLock, lock);
        EXPECT_EQ(mainSearch.pos.pawnHash, pawns);
        EXPECT_EQ(mainSearch.pos.gameCount, games);
        EXPECT_EQ(mainSearch.pos.ply, ply);
        EXPECT_EQ(mainSearch.positionFaults(), "");
        return v;
    }
};

TEST_F(QuiesceTest, StandPatAtBetaReturnsAtOnce) {
    setFen("4k3/8/8/3p4/4P3/8/8/R3K2R w - - 0 1", 2);
    const int sp = standPat(White);
    EXPECT_EQ(run(-9999, sp), sp);
    EXPECT_EQ(mainSearch.nodeCount, 0u);
    EXPECT_EQ(run(-9999, sp - 30), sp);
}

TEST_F(QuiesceTest, NoMoveToTryReturnsStandPatEvenBelowAlpha) {
    setFen("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", 2);
    const int sp = standPat(White);
    EXPECT_EQ(run(sp + 500, sp + 600), sp);
    EXPECT_EQ(mainSearch.nodeCount, 0u);
}

TEST_F(QuiesceTest, HopelessCaptureIsSkippedUnlessLittleMaterialIsLeft) {
    // Pieces worth more than a queen: margin 120, so a pawn capture cannot
    // make up 300.
    setFen("4k3/8/8/3p4/4P3/8/8/R3K2R w - - 0 1", 2);
    int sp = standPat(White);
    // The stand pat is the evaluation's lazy bound under this window.
    EXPECT_LT(run(sp + 300, sp + 400), sp + 300);
    EXPECT_EQ(mainSearch.nodeCount, 0u);
    // A queen's worth or less: margin 700, the capture is searched.
    setFen("4k3/8/8/3p4/4P3/8/8/R3K3 w - - 0 1", 2);
    sp = standPat(White);
    run(sp + 300, sp + 400);
    EXPECT_GE(mainSearch.nodeCount, 1u);
}

TEST_F(QuiesceTest, CaptureOntoAPawnGuardedSquareNeedsAWorthyVictim) {
    // Rook takes a knight that a pawn guards: 525 > 315 + 100, skipped.
    setFen("3k4/8/4p3/3n4/8/8/8/3RK3 w - - 0 1", 2);
    const int sp = standPat(White);
    EXPECT_EQ(run(-9999, 9999), sp);
    EXPECT_EQ(mainSearch.nodeCount, 0u);
    // Knight takes a bishop there: 315 <= 320 + 100, searched.
    setFen("3k4/8/4p3/3b4/8/2N5/8/4K3 w - - 0 1", 2);
    run(-9999, 9999);
    EXPECT_GE(mainSearch.nodeCount, 1u);
}

TEST_F(QuiesceTest, InCheckEveryEvasionIsSearchedAndNoEvasionIsMate) {
    setFen("R5k1/5ppp/8/8/8/8/8/4K3 b - - 0 1", 2);
    EXPECT_EQ(run(-9999, 9999), 2 - 10000);
    EXPECT_TRUE(mainSearch.searchState.nodeFlags[2] & InCheck);
    // The king can step out to f7: a quiet evasion, searched.
    setFen("R5k1/6pp/8/8/8/8/8/4K3 b - - 0 1", 2);
    const int v = run(-9999, 9999);
    EXPECT_GT(v, -9000);
    EXPECT_GE(mainSearch.nodeCount, 1u);
}

TEST_F(QuiesceTest, PlyFortyEightReturnsBetaBeforeAnythingElse) {
    setFen("4k3/8/8/3p4/4P3/8/8/R3K2R w - - 0 1", 48);
    mainSearch.hashMove = 77;
    mainSearch.materialBalance[48] = 1234;
    for (int reached : {20, 48}) {
        mainSearch.searchState.maxPlyReached = int8_t(reached);
        EXPECT_EQ(run(-5, 17), 17);
        EXPECT_EQ(mainSearch.hashMove, 77);                              // no probe
        EXPECT_EQ(mainSearch.materialBalance[48], 1234);     // no evaluation
        EXPECT_EQ(mainSearch.nodeCount, 0u);
    }
    setFen("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", 47);
    mainSearch.searchState.maxPlyReached = 20;
    run(-9999, 9999);
    EXPECT_EQ(mainSearch.searchState.maxPlyReached, 47);
}

TEST_F(QuiesceTest, CutoffIsStoredAsALowerBoundAtDepthZero) {
    setFen("4k3/8/8/3q4/4P3/8/8/4K3 w - - 0 1", 2);
    const int sp = standPat(White);
    const int v = run(-9999, sp + 50);
    EXPECT_GE(v, sp + 50);
    const HashEntry& e = hashEntryAt(White, mainSearch.pos.hashKey & hashTables.mask);
    EXPECT_EQ(e.lock, mainSearch.pos.hashLock);
    EXPECT_EQ(e.depth, 0);
    EXPECT_EQ(e.flags, BoundLower);
    EXPECT_EQ(e.move, moveKeyOf(square("e4"), square("d5")));
    // The next visit is answered by the table.
    const uint32_t nodes = mainSearch.nodeCount;
    EXPECT_EQ(run(-9999, sp + 50), v);
    EXPECT_EQ(mainSearch.nodeCount, nodes);
}

TEST_F(QuiesceTest, RaisedAlphaIsStoredAsALowerBoundToo) {
    setFen("4k3/8/8/3q4/4P3/8/8/4K3 w - - 0 1", 2);
    const int v = run(-9999, 9999);
    const HashEntry& e = hashEntryAt(White, mainSearch.pos.hashKey & hashTables.mask);
    EXPECT_EQ(e.flags, BoundLower);
    EXPECT_EQ(e.score, v);
    EXPECT_EQ(e.move, moveKeyOf(square("e4"), square("d5")));
}

TEST_F(QuiesceTest, SafeQuietCheckOnlyAfterACheckOnThePath) {
    // No capture anywhere; Qc8+ and Ra8+ are safe checks.
    setFen("6k1/5ppp/8/8/8/8/8/R1Q1K3 w - - 0 1", 2);
    const int sp = standPat(White);
    EXPECT_EQ(run(sp + 10, sp + 20), sp);
    EXPECT_EQ(mainSearch.nodeCount, 0u);
    mainSearch.searchState.nodeFlags[1] = InCheck;
    run(sp + 10, sp + 20);
    EXPECT_GE(mainSearch.nodeCount, 1u);
    // Not beyond the extension limit.
    mainSearch.nodeCount = 0;
    clearHashTable();
    mainSearch.searchState.extensionLimit = 2;
    EXPECT_EQ(run(sp + 10, sp + 20), sp);
    EXPECT_EQ(mainSearch.nodeCount, 0u);
}

TEST_F(QuiesceTest, ChecksAreTriedForAThreatOrAfterANullMove) {
    // No capture anywhere; Qc8+ and Ra8+ would be safe checks, Ra8 mates.
    // Whether they are tried shows in the node count and the mate.
    struct Case {
        const char* fen;
        int threat;         // planted into the cached evaluation
        uint8_t nullHere;   // nullCount[2], against nullCount[0] = 0
        bool checks;
        const char* why;
    } cases[] = {
        {"6k1/5ppp/8/8/8/8/8/R1Q1K3 w - - 0 1", 40, 0, true, "threat code 40"},
        {"6k1/5ppp/8/8/8/8/8/R1Q1K3 w - - 0 1", -40, 0, true, "threat code -40"},
        {"6k1/5ppp/8/8/8/8/8/R1Q1K3 w - - 0 1", 39, 0, false, "threat code 39"},
        {"6k1/5ppp/8/8/8/8/8/R1Q1K3 w - - 0 1", 0, 1, true, "null move, queen and rook"},
        {"6k1/5ppp/8/8/8/8/8/2Q1KB2 w - - 0 1", 0, 1, false, "null move, queen and bishop only"},
        {"6k1/5ppp/8/8/8/8/8/2Q1K3 w - - 0 1", 40, 0, false, "no more than a queen"},
        {"6k1/5ppp/8/8/8/8/8/R1R1K3 w - - 0 1", 40, 0, false, "no queen"},
    };
    for (const Case& c : cases) {
        setFen(c.fen, 2);
        const int sp = standPat(White);
        mainSearch.evaluate(White, 0, -9999, 9999);
        scoreEntryAt(mainSearch.pos.hashKey % scoreCache.count).threatCode = int8_t(c.threat);
        mainSearch.searchState.nullCount[0] = 0;
        mainSearch.searchState.nullCount[2] = c.nullHere;
        mainSearch.nodeCount = 0;
        clearHashTable();
        const int v = run(sp + 10, sp + 20);
        if (c.checks) {
            EXPECT_GT(v, 9000) << c.why;
        } else {
            EXPECT_EQ(v, sp) << c.why;
        }
        EXPECT_EQ(mainSearch.nodeCount > 0, c.checks) << c.why;
    }
    // The null-move rule holds only at the first quiescence ply.
    setFen("6k1/5ppp/8/8/8/8/8/R1Q1K3 w - - 0 1", 2);
    const int sp = standPat(White);
    mainSearch.searchState.nullCount[2] = 1;
    mainSearch.nodeCount = 0;
    EXPECT_EQ(mainSearch.quiesce(White, 1, sp + 10, sp + 20), sp);
    EXPECT_EQ(mainSearch.nodeCount, 0u);
}

TEST_F(QuiesceTest, WithChecksACheapCaptureMustBeASafeCheck) {
    // Both knights are worth too little to reach alpha. Rxa5 gives no check
    // and is dropped after the make with alpha as its score; Qxc8+ is a safe
    // check and is searched.
    setFen("2n3k1/6pp/8/n7/8/8/8/R1Q1K3 w - - 0 1", 2);
    mainSearch.searchState.nodeFlags[1] = InCheck;
    const int alpha = standPat(White) + 500;
    run(alpha, 9999);
    int rook = -1, queen = -1;
    for (int i = mainSearch.moveTree.treeStart[2]; i < mainSearch.moveTree.treeStart[3]; ++i) {
        const Move& m = mainSearch.moveTree.tree[i];
        if (m.from == square("a1") && m.to == square("a5")) rook = i;
        if (m.from == square("c1") && m.to == square("c8")) queen = i;
    }
    ASSERT_GE(rook, 0);
    ASSERT_GE(queen, 0);
    EXPECT_EQ(mainSearch.moveTree.tree[rook].score, alpha);
    EXPECT_NE(mainSearch.moveTree.tree[queen].score, alpha);
    EXPECT_GT(mainSearch.nodeCount, 2u);  // the check's reply was searched too
}

TEST_F(QuiesceTest, StopAndClockEndTheSearchFromTheFourthIteration) {
    // After exd5 two pawns on two files against the bare king: a score
    // other than the 0 of an interrupted search.
    setFen("4k3/8/8/3q4/4P3/8/P7/4K3 w - - 0 1", 2);
    control.stopRequested = 1;
    mainSearch.driver.iterationDepth = 3;
    EXPECT_NE(run(-9999, 9999), 0);
    EXPECT_EQ(control.searchAborted, 0);

    mainSearch.driver.iterationDepth = 4;
    EXPECT_EQ(run(-9999, 9999), 0);
    EXPECT_EQ(control.searchAborted, 1);
    EXPECT_EQ(control.stopRequested, 0);

    struct Case {
        int depth, elapsed, response, hard;
        uint8_t failLow, pondering;
        int32_t clock;
        bool aborts;
    } cases[] = {
        {6, 500, 100, 900, 0, 0, 1, true},
        {6, 500, 100, 900, 1, 0, 1, false},  // fail-low grant up to the hard limit
        {6, 900, 100, 900, 1, 0, 1, true},
        {6, 500, 100, 900, 0, 1, 1, false},  // pondering
        {6, 500, 100, 900, 0, 0, 0, false},  // fixed depth
        {5, 500, 100, 900, 0, 0, 1, false},  // early iterations run to the hard limit
        {5, 900, 100, 900, 0, 0, 1, true},
        {6, 99, 100, 900, 0, 0, 1, false},
    };
    for (const Case& c : cases) {
        control.searchAborted = 0;
        mainSearch.driver.iterationDepth = c.depth;
        control.elapsed = c.elapsed;
        mainSearch.timeLimits.Responsetime = c.response;
        mainSearch.timeLimits.hardLimit = c.hard;
        mainSearch.timeLimits.rootFailLow = c.failLow;
        control.pondering = c.pondering;
        timeControl.clockInUse = c.clock;
        clearHashTable();
        run(-9999, 9999);
        EXPECT_EQ(control.searchAborted, c.aborts ? 1 : 0)
            << c.depth << " " << c.elapsed << " " << int(c.failLow) << " " << int(c.pondering) << " " << c.clock;
    }
}

}  // namespace brennik::test
