// The evaluation driver's own terms: centre occupation, development while
// castling is pending, the bishop pair, the queen-ending rules and the
// queen against queen and minor piece rule, and the threat code's sources.
//
// The other terms reach PositionalScore through the accumulators; the
// expectations below take them out (termSum) and look at what the driver's
// own rules add.
#include <gtest/gtest.h>

#include "board/board.h"
#include "eval/attackmaps.h"
#include "eval/kingsafety.h"
#include "eval/pieceterms.h"
#include "search/search_fixture.h"
#include "shell/mainsearch.h"

namespace brennik::test {

class DriverTermsTest : public SearchTest {
protected:
    void evaluateFen(const char* fen) {
        setFen(fen);
        clearScoreTable();
        mainSearch.prepareEvaluation();
        mainSearch.evaluate(mainSearch.pos.sideToMove, 0, -9999, 9999);
    }
    // What the terms of the other parts of the evaluation add to
    // PositionalScore[c].
    static int termSum(int c) {
        const EvalState& ev = mainSearch.evalState;
        return ev.KingPressureScore[c] + ev.KingSafetyScore[c] + ev.LooseMaterialScore[c] + ev.PieceScore[c] +
               ev.ControlScore[c] + ev.MobilityScore[c] + ev.PawnScore[c] + ev.PassedPawnScore[c];
    }
    // The centre squares' worth for c: occupants, and empty squares only
    // c's pieces attack and the enemy pawns leave alone.
    static int centreOf(int c) {
        int v = 0;
        for (const char* name : {"d4", "e4", "d5", "e5"}) {
            const int s = square(name);
            if (mainSearch.pos.color[s] == c) v += 2;
            if (mainSearch.pos.color[s] == Empty && mainSearch.attackMaps.AttackMap[c][s] != 0 &&
                mainSearch.attackMaps.AttackMap[c ^ 1][s] == 0 && mainSearch.pos.pawnAttacks[c ^ 1][s] == 0)
                v += 3;
        }
        return v;
    }
    // The development rules alone: what the driver adds besides the centre.
    static int developmentOf(int c) { return mainSearch.evalState.PositionalScore[c] - termSum(c) - centreOf(c); }
    // PositionalScore[c] as the queen-ending rule leaves it: halved, then
    // the rule's own adjustment.
    static int halvedPlus(int c, int adjustment) { return ((centreOf(c) + termSum(c)) >> 1) + adjustment; }
    // Colour c's piece terms replayed in the driver's order.
    static int pieceTermsOf(int c) {
        mainSearch.resetPieceTerms();
        int sum = 0;
        for (int i = mainSearch.pos.lastPiece[c]; i >= 1; --i)
            sum += mainSearch.pieceTerm(c, mainSearch.pos.pieceList[c][i]);
        return sum;
    }
};

TEST_F(DriverTermsTest, QueenAgainstQueenAndMinorPieceIsLevelled) {
    struct Case {
        const char* fen;
        int white, black;
    } cases[] = {
        {"3qk3/8/8/3b4/8/8/8/Q3K3 w - - 0 1", 0, -200},
        {"3qk3/8/8/3n4/8/8/8/Q3K3 b - - 0 1", 0, -200},
        {"q3k3/8/8/8/3B4/8/8/3QK3 w - - 0 1", -200, 0},
    };
    for (const Case& c : cases) {
        evaluateFen(c.fen);
        EXPECT_EQ(mainSearch.evalState.GameStage, 2) << c.fen;
        EXPECT_EQ(mainSearch.evalState.PositionalScore[White], c.white) << c.fen;
        EXPECT_EQ(mainSearch.evalState.PositionalScore[Black], c.black) << c.fen;
    }
    // A rook is more than the rule covers; a pawn switches it off.
    evaluateFen("3qk3/8/8/3r4/8/8/8/Q3K3 w - - 0 1");
    EXPECT_NE(mainSearch.evalState.PositionalScore[Black], -200);
    evaluateFen("3qk3/8/8/3b4/8/8/P7/Q3K3 w - - 0 1");
    EXPECT_NE(mainSearch.evalState.PositionalScore[Black], -200);
}

TEST_F(DriverTermsTest, QueenEndingHalvesAndJudgesTheStrongerSidesPawns) {
    struct Case {
        const char* fen;
        int white, black;
        const char* why;
    } cases[] = {
        // Four pawns cost 20.
        {"6k1/5ppp/8/3q4/8/8/3P1PPP/3Q2K1 w - - 0 1", -20, 0, "four pawns"},
        // One pawn on e4: fewer than five and four, and not yet on the fifth rank.
        {"6k1/8/8/3q4/4P3/8/8/3Q2K1 w - - 0 1", -50, 0, "lone pawn behind"},
        // On e5 with the king beside it.
        {"6k1/8/8/3qP3/5K2/8/8/3Q4 w - - 0 1", -10, 0, "lone pawn escorted"},
        // Black's pawn on its fifth rank (e4), king far away.
        {"3q2k1/8/8/8/4p3/8/8/K2Q4 b - - 0 1", 0, -50, "black pawn unescorted"},
        {"3q4/8/8/8/4p3/3k4/8/K2Q4 b - - 0 1", 0, -10, "black pawn escorted"},
    };
    for (const Case& c : cases) {
        evaluateFen(c.fen);
        EXPECT_EQ(mainSearch.evalState.PositionalScore[White], halvedPlus(White, c.white)) << c.why;
        EXPECT_EQ(mainSearch.evalState.PositionalScore[Black], halvedPlus(Black, c.black)) << c.why;
    }
}

TEST_F(DriverTermsTest, BishopPairShrinksWithCentrePawns) {
    evaluateFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    EXPECT_EQ(mainSearch.evalState.PieceScore[White] - pieceTermsOf(White), 19 - 3 * 4);
    EXPECT_EQ(mainSearch.evalState.PieceScore[Black] - pieceTermsOf(Black), 19 - 3 * 4);
    evaluateFen("rn1qkbnr/ppp2ppp/8/8/8/8/PPP2PPP/RNBQKBNR w KQkq - 0 1");
    EXPECT_EQ(mainSearch.evalState.PieceScore[White] - pieceTermsOf(White), 19);
    EXPECT_EQ(mainSearch.evalState.PieceScore[Black] - pieceTermsOf(Black), 0);
}

TEST_F(DriverTermsTest, CentreOccupantsScoreForTheirColour) {
    evaluateFen("4k3/8/8/3pn3/3PP3/8/8/4K3 w - - 0 1");
    EXPECT_EQ(mainSearch.evalState.GameStage, 3);  // the endgame has its own rules
    auto driverPart = [](int c) { return mainSearch.evalState.PositionalScore[c] - termSum(c); };
    evaluateFen("rnbqkbnr/ppp2ppp/8/3pp3/3PP3/8/PPP2PPP/RNBQKBNR w KQkq - 0 1");
    EXPECT_EQ(driverPart(White), driverPart(Black));
    evaluateFen("rnbqkbnr/ppp2ppp/8/3p4/3PP3/8/PPP2PPP/RNBQKBNR w KQkq - 0 1");
    // Two occupied squares more for white; e5 goes to whoever alone attacks it.
    EXPECT_EQ(driverPart(White) - driverPart(Black), centreOf(White) - centreOf(Black));
    EXPECT_GE(centreOf(White) - centreOf(Black), 2);
}

TEST_F(DriverTermsTest, DevelopmentWhileCastlingIsPending) {
    // The pending flag comes from the judgement of each king, which sets it
    // while castling is still possible and the enemy queen is on the board.
    struct Case {
        const char* fen;
        int pending, development;
        const char* why;
    } cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 1, -24, "four pieces at home"},
        {"rnbqkbnr/pppppppp/8/8/8/7Q/PPPPPPPP/RNB1KBNR w KQkq - 0 1", 1, -48, "the queen has gone out"},
        {"rnb1kbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0, 0, "no enemy queen, nothing pending"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQBKNR w kq - 0 1", 0, 0, "no king at home"},
        // A centre pawn at home behind an occupied square, once only.
        {"rnbqkbnr/pppppppp/8/8/8/4B3/PPPPPPPP/RN1QKBNR w KQkq - 0 1", 1, -18 - 20, "e-pawn blocked"},
        {"rnbqkbnr/pppppppp/8/8/8/3BB3/PPPPPPPP/RN1QK1NR w KQkq - 0 1", 1, -12 - 20, "both blocked"},
    };
    for (const Case& c : cases) {
        evaluateFen(c.fen);
        ASSERT_EQ(mainSearch.evalState.GameStage, 0) << c.why;
        EXPECT_EQ(mainSearch.kingSafetyState.CastlingPending[White], c.pending) << c.why;
        EXPECT_EQ(developmentOf(White), c.development) << c.why;
    }
    // Only in the opening.
    evaluateFen("r2qk2r/pppppppp/8/8/8/4B3/PPPPPPPP/R2QK2R w KQkq - 0 1");
    ASSERT_EQ(mainSearch.evalState.GameStage, 1);
    EXPECT_EQ(mainSearch.kingSafetyState.CastlingPending[White], 1);
    EXPECT_EQ(developmentOf(White), 0);
}

}  // namespace brennik::test
