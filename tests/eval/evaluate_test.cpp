// The evaluation driver: game stages, the material-only answers, the side
// bonus, the score cache and its keys, and the lazy cut-off.
#include <gtest/gtest.h>

#include "board/board.h"
#include "eval/kingsafety.h"
#include "search/search_fixture.h"
#include "shell/mainsearch.h"

namespace brennik::test {

class EvaluateTest : public SearchTest {
protected:
    int16_t eval(int side, int materialOnly = 0, int alpha = -9999, int beta = 9999) {
        return mainSearch.evaluate(side, materialOnly, alpha, beta);
    }
    static ScoreEntry& cacheSlot() { return scoreEntryAt(mainSearch.pos.hashKey % scoreCache.count); }
    // What the lazy estimate adds for colour c beside the material.
    static int lazyTermsOf(int c) {
        return mainSearch.evalState.PawnScore[c] + mainSearch.evalState.LazyKingDanger[c] +
               mainSearch.evalState.SideBonus[c];
    }
};

TEST_F(EvaluateTest, StageBoundaries) {
    struct Case {
        int material, stage;
    } cases[] = {{6640, 0}, {5301, 0}, {5300, 1}, {4200, 1}, {4199, 2}, {1770, 2}, {1769, 3}, {0, 3}};
    for (const Case& c : cases) EXPECT_EQ(stageOf(c.material), c.stage) << c.material;

    struct Position {
        const char* fen;
        int stage;
    } positions[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0},
        {"r1bqk2r/pppppppp/8/8/8/8/PPPPPPPP/R1BQK2R w KQkq - 0 1", 1},  // 4550
        {"r3k3/pppppppp/8/8/8/8/PPPPPPPP/RN1QK3 w - - 0 1", 2},         // 2365
        {"4k3/pppppppp/8/8/8/8/PPPPPPPP/R3K3 w - - 0 1", 3},            // 525
    };
    for (const Position& p : positions) {
        setFen(p.fen);
        eval(White);
        EXPECT_EQ(mainSearch.evalState.GameStage, p.stage) << p.fen;
    }
}

TEST_F(EvaluateTest, KnowledgeOffAnswersMaterialWithTheReducedValues) {
    engineOptions.optionBits = OptionKnowledgeOff;
    mainSearch.setStartPosition(true);
    setFen("4k3/8/8/8/8/8/1P6/R3K3 w - - 0 1");
    EXPECT_EQ(mainSearch.pos.material[White], 590);  // rook 490 with the reduced values
    mainSearch.evalState.threatCode = 55;
    EXPECT_EQ(eval(White), 590);
    EXPECT_EQ(mainSearch.evalState.threatCode, 0);
    EXPECT_EQ(eval(Black), -590);
    EXPECT_EQ(mainSearch.materialBalance[1], -590);
    EXPECT_EQ(cacheSlot().scoreKey, 0xFF);  // nothing cached
}

TEST_F(EvaluateTest, MaterialOnlyWhileMuchMaterialIsLeft) {
    // 840 on the board: the bare balance.
    setFen("4k3/8/8/8/8/8/8/RN2K3 w - - 0 1");
    EXPECT_EQ(eval(White, 1), 840);
    EXPECT_EQ(eval(Black, 1), -840);
    EXPECT_NE(eval(White, 0), 840);
    // 700 or less: evaluated in full (the tempo alone makes a difference).
    setFen("4k3/8/8/8/8/8/8/1N2K1N1 w - - 0 1");
    EXPECT_NE(eval(White, 1), 630);
    // The limit is strict: 700 (seven pawns) is evaluated in full, 715
    // (a knight and four pawns) is not.
    setFen("4k3/ppp5/8/8/8/8/PPPP4/4K3 w - - 0 1");
    const int full = eval(White, 1);
    EXPECT_NE(full, 100);
    clearScoreTable();
    EXPECT_EQ(eval(White, 0), full);
    setFen("4k3/pppp4/8/8/8/8/8/1N2K3 w - - 0 1");
    EXPECT_EQ(eval(White, 1), -85);
    // Zero and negative requests always evaluate in full.
    setFen("4k3/8/8/8/8/8/8/RN2K3 w - - 0 1");
    clearScoreTable();
    EXPECT_NE(eval(White, -2), 840);
}

TEST_F(EvaluateTest, SideBonusCases) {
    struct Case {
        const char* fen;
        int engine;
        int rootBonus;
        int white, black;  // SideBonus after a miss (bishops add 15 each)
        const char* why;
    } cases[] = {
        {"4k3/pppppppp/8/8/8/8/PPPPPPPP/4K3 w - - 0 1", White, 0, 4, 0, "tempo only"},
        {"4k3/pppppppp/8/8/8/8/PPPPPPPP/4K3 b - - 0 1", White, 0, 0, 4, "tempo for black"},
        {"4k3/pppppppp/8/8/8/8/PPPPPPPP/4K3 w - - 0 1", Black, 9, 4, 9, "root move bonus"},
        {"4k3/p7/8/8/8/8/PP6/4K3 w - - 0 1", White, 0, 29, 20, "small lead, few pawns"},
        {"r3k3/pppppppp/8/8/8/8/PPPPPPPP/RN1QK3 w - - 0 1", White, 0, 129, -187, "big lead, imbalance"},
        {"r3k3/pppppppp/8/8/8/8/PPPPPPPP/RN1QK3 w - - 0 1", Black, 0, 124, -202, "engine behind without queen"},
        {"r3k3/pppppppp/8/8/8/8/PPPPPPPP/RN1QK3 w - - 0 1", White, 50, 179, -187, "root bonus to the engine"},
        {"1rrrqk2/pppppppp/8/8/8/8/PPPPPPPP/1RRNNQK1 w - - 0 1", White, 0, 35, -75, "narrow imbalance"},
        {"1rrrqk2/pppppppp/8/8/8/8/PPPPPPPP/1RRNNQK1 b - - 0 1", White, 0, 31, -71, "narrow imbalance, black to move"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", White, 0, 39, 30, "bishops and queen"},
        // Black keeps more pieces than at the start: (3320 - 3370) / 40
        // truncates to -1; 680 / 7 to 97.
        {"rqqbr1k1/8/8/8/8/8/8/RQQQR1K1 w - - 0 1", White, 0, 4 + 5 - 1 + 100, 30 - 97 + 15, "trading bonus below zero"},
    };
    for (const Case& c : cases) {
        clearScoreTable();
        setFen(c.fen);
        mainSearch.driver.engineSide = c.engine;
        mainSearch.driver.rootMoveBonus[1] = int16_t(c.rootBonus);
        eval(mainSearch.pos.sideToMove);
        EXPECT_EQ(mainSearch.evalState.SideBonus[White], c.white) << c.why;
        EXPECT_EQ(mainSearch.evalState.SideBonus[Black], c.black) << c.why;
    }
}

TEST_F(EvaluateTest, CacheHitAddsTheCurrentSideBonus) {
    const int full = eval(White);
    EXPECT_EQ(full, 9);  // tempo 4, the engine's queen 5; the rest balances
    EXPECT_EQ(cacheSlot().lock, mainSearch.pos.hashLock);
    EXPECT_EQ(cacheSlot().score, 0);  // stored without the side bonus
    EXPECT_EQ(eval(White), 9);
    mainSearch.driver.rootMoveBonus[1] = 7;
    EXPECT_EQ(eval(White), 16);
    mainSearch.driver.engineSide = Black;
    EXPECT_EQ(eval(White), 4 - 12);

    // On a hit the 15 per bishop are missing: two bishops against one.
    mainSearch.driver.engineSide = White;
    mainSearch.driver.rootMoveBonus[1] = 0;
    setFen("rn1qkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    const int miss = eval(White);
    EXPECT_EQ(eval(White), miss - 15);
}

TEST_F(EvaluateTest, CacheHitInTheEndgameReturnsTheStoredScore) {
    setFen("4k3/pp6/8/8/8/8/PPP5/4K3 w - - 0 1");
    const int first = eval(White);
    mainSearch.driver.rootMoveBonus[1] = 40;
    mainSearch.driver.engineSide = Black;
    EXPECT_EQ(eval(White), first);
    EXPECT_EQ(cacheSlot().score, first);
}

TEST_F(EvaluateTest, CacheKeysSeparateSideAndCastlingRights) {
    setFen("r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1");
    EXPECT_EQ(mainSearch.scoreKeyOf(White), 0x3C);
    EXPECT_EQ(mainSearch.scoreKeyOf(Black), 0x3D);
    eval(White);
    EXPECT_EQ(cacheSlot().scoreKey, 0x3C);
    // A planted score shows whether a later call hits the entry.
    cacheSlot().score = 1234;
    const int bonus = eval(White) - 1234;
    EXPECT_LT(bonus < 0 ? -bonus : bonus, 100);
    cacheSlot().score = 1234;
    EXPECT_GT(eval(Black), -1000);  // black's key misses white's entry
    EXPECT_EQ(cacheSlot().scoreKey, 0x3D);

    // The king goes to f1 and back: same hash words, no castling any more.
    setFen("r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1");
    clearScoreTable();
    eval(White);
    const uint32_t lock = mainSearch.pos.hashLock;
    play("e1", "f1");
    play("e8", "f8");
    play("f1", "e1");
    play("f8", "e8");
    ASSERT_EQ(mainSearch.pos.hashLock, lock);
    EXPECT_EQ(mainSearch.scoreKeyOf(White), 0x00);
    cacheSlot().score = 1234;
    mainSearch.pos.ply = 1;
    EXPECT_LT(eval(White), 1000);
    EXPECT_EQ(cacheSlot().scoreKey, 0x00);

    // One rook moved and back: only its bit goes.
    setFen("r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1");
    play("h1", "g1");
    play("a8", "b8");
    play("g1", "h1");
    play("b8", "a8");
    EXPECT_EQ(mainSearch.scoreKeyOf(White), 0x08 | 0x10);
}

TEST_F(EvaluateTest, LazyCutOffOnlyAfterTheFirstIteration) {
    // White is 840 up in a middlegame: far outside a window around zero.
    setFen("r1bqk3/pppppppp/8/8/8/8/PPPPPPPP/RNBQK2R w - - 0 1");
    for (int depth : {0, 1}) {
        clearScoreTable();
        mainSearch.driver.iterationDepth = depth;
        const int v = eval(White, 0, -10, 10);
        EXPECT_EQ(cacheSlot().lock, mainSearch.pos.hashLock) << depth;  // evaluated in full and stored
        EXPECT_GT(v, 500);
    }

    mainSearch.driver.iterationDepth = 2;
    clearScoreTable();
    const int high = eval(White, 0, -10, 10);
    EXPECT_EQ(cacheSlot().scoreKey, 0xFF);  // a lazy answer stores nothing
    EXPECT_EQ(mainSearch.evalState.threatCode, 0);
    EXPECT_EQ(high, mainSearch.pos.material[White] - mainSearch.pos.material[Black] + lazyTermsOf(White) -
                        lazyTermsOf(Black) - 100);

    const int low = eval(Black, 0, -10, 10);
    EXPECT_EQ(cacheSlot().scoreKey, 0xFF);
    EXPECT_EQ(low, mainSearch.pos.material[Black] - mainSearch.pos.material[White] + lazyTermsOf(Black) -
                       lazyTermsOf(White) + 100);

    // Inside the window the position is evaluated in full.
    const int inside = eval(White, 0, 800, 1200);
    EXPECT_EQ(cacheSlot().lock, mainSearch.pos.hashLock);
    EXPECT_NE(inside, high);
}

TEST_F(EvaluateTest, LazyMarginWidensByThePassersOfTheSideThatCouldCatchUp) {
    // White is far ahead; black's a-pawn on a3 is passed (lazy value 240 on
    // its rank), white's h-pawn on h6 as well (240).
    setFen("r1bqk3/1ppppp2/7P/8/8/p7/2PPPPP1/RNBQK2R w - - 0 1");
    mainSearch.driver.iterationDepth = 2;
    auto estimateFor = [](int side) {
        const int other = side ^ 1;
        const EvalState& ev = mainSearch.evalState;
        return mainSearch.pos.material[side] - mainSearch.pos.material[other] + ev.PawnScore[side] -
               ev.PawnScore[other] + ev.LazyKingDanger[side] - ev.LazyKingDanger[other] + ev.SideBonus[side] -
               ev.SideBonus[other];
    };
    clearScoreTable();
    eval(White, 0, -9999, 9999);
    ASSERT_TRUE(mainSearch.pawnStructure.PawnFileFlags[Black][0] & PawnPassed);
    ASSERT_TRUE(mainSearch.pawnStructure.PawnFileFlags[White][7] & PawnPassed);
    const int e = estimateFor(White);
    ASSERT_GT(e, 500);

    // beta between E - 340 and E - 100: the passer closes the gap, no bound.
    clearScoreTable();
    eval(White, 0, e - 300, e - 200);
    EXPECT_EQ(cacheSlot().lock, mainSearch.pos.hashLock);
    // beta below E - 340: the bound is E - 340.
    clearScoreTable();
    EXPECT_EQ(eval(White, 0, e - 500, e - 400), e - 340);
    EXPECT_EQ(cacheSlot().scoreKey, 0xFF);

    // Black, far behind, fails low: its own passer widens the margin.
    clearScoreTable();
    const int low = eval(Black, 0, 9000, 9001);
    EXPECT_EQ(low, estimateFor(Black) + 340);
    clearScoreTable();
    eval(Black, 0, estimateFor(Black) + 200, estimateFor(Black) + 300);
    EXPECT_EQ(cacheSlot().lock, mainSearch.pos.hashLock);
}

TEST_F(EvaluateTest, PrepareEvaluationSetsStageAndCastlingFlags) {
    struct Case {
        const char* fen;
        int white, black;
    } cases[] = {
        {"r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1", 1, 1},
        {"r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w Kq - 0 1", 1, 1},
        {"r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w - - 0 1", 0, 0},
        // No rooks at home (a field granting rights to absent rooks is refused).
        {"4k3/pppppppp/8/8/8/8/PPPPPPPP/4K3 w - - 0 1", 0, 0},
    };
    for (const Case& c : cases) {
        setFen(c.fen);
        mainSearch.prepareEvaluation();
        EXPECT_EQ(mainSearch.kingSafetyState.CastlingPossible[White], c.white) << c.fen;
        EXPECT_EQ(mainSearch.kingSafetyState.CastlingPossible[Black], c.black) << c.fen;
    }
    setFen("r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1");
    mainSearch.pos.castled[White] = 1;
    mainSearch.prepareEvaluation();
    EXPECT_EQ(mainSearch.kingSafetyState.CastlingPossible[White], 0);
    EXPECT_EQ(mainSearch.evalState.GameStage, 2);
}

}  // namespace brennik::test
