// The evaluation driver's own terms: centre occupation, development while
// castling is pending, the bishop pair, the queen-ending rules and the
// queen against queen and minor piece rule, and the threat code's sources.
//
// The other terms (pawns, attack maps, pieces, kings) contribute to these
// positions too, so each expectation takes their accumulators out and
// states what the driver's own term adds.
#include <gtest/gtest.h>

#include "eval/attackmaps.h"
#include "eval/kingsafety.h"
#include "eval/pieceterms.h"
#include "search/search_fixture.h"

namespace brennik::test {

class DriverTermsTest : public SearchTest {
protected:
    void evaluateFen(const char* fen) {
        setFen(fen);
        clearScoreTable();
        prepareEvaluation();
        evaluate(pos.sideToMove, 0, -9999, 9999);
    }

    // The accumulators the driver adds into colour c's PositionalScore.
    static int summedTerms(int c) {
        const EvalState& ev = evalState;
        return ev.KingPressureScore[c] + ev.KingSafetyScore[c] + ev.LooseMaterialScore[c] + ev.PieceScore[c] +
               ev.ControlScore[c] + ev.MobilityScore[c] + ev.PawnScore[c] + ev.PassedPawnScore[c];
    }

    // What the driver's own terms leave in colour c's PositionalScore.
    static int ownTerms(int c) { return evalState.PositionalScore[c] - summedTerms(c); }

    // The centre rule as stated for the driver: 2 per occupied centre
    // square, 3 per empty one that only c's pieces attack and no enemy pawn.
    static int centreOf(int c) {
        int v = 0;
        for (const char* name : {"d4", "e4", "d5", "e5"}) {
            const int s = square(name);
            if (pos.color[s] == c)
                v += 2;
            else if (pos.color[s] == Empty && attackMaps.AttackMap[c][s] != 0 && attackMaps.AttackMap[c ^ 1][s] == 0 &&
                     pos.pawnAttacks[c ^ 1][s] == 0)
                v += 3;
        }
        return v;
    }

    // Colour c's piece terms replayed in the driver's order.
    static int pieceTermsOf(int c) {
        resetPieceTerms();
        int sum = 0;
        for (int i = pos.lastPiece[c]; i >= 1; --i) sum += pieceTerm(c, pos.pieceList[c][i]);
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
        EXPECT_EQ(evalState.GameStage, 2) << c.fen;
        EXPECT_EQ(evalState.PositionalScore[White], c.white) << c.fen;
        EXPECT_EQ(evalState.PositionalScore[Black], c.black) << c.fen;
    }
    // A rook is more than the rule covers; a pawn switches it off.
    evaluateFen("3qk3/8/8/3r4/8/8/8/Q3K3 w - - 0 1");
    EXPECT_NE(evalState.PositionalScore[Black], -200);
    evaluateFen("3qk3/8/8/3b4/8/8/P7/Q3K3 w - - 0 1");
    EXPECT_NE(evalState.PositionalScore[Black], -200);
}

TEST_F(DriverTermsTest, QueenEndingHalvesAndJudgesTheStrongerSidesPawns) {
    // What the rule adds to each side after halving everything else.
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
        ASSERT_EQ(evalState.GameStage, 2) << c.why;
        EXPECT_EQ(evalState.PositionalScore[White], ((centreOf(White) + summedTerms(White)) >> 1) + c.white) << c.why;
        EXPECT_EQ(evalState.PositionalScore[Black], ((centreOf(Black) + summedTerms(Black)) >> 1) + c.black) << c.why;
    }
}

TEST_F(DriverTermsTest, BishopPairShrinksWithCentrePawns) {
    evaluateFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    EXPECT_EQ(evalState.PieceScore[White] - pieceTermsOf(White), 19 - 3 * 4);
    EXPECT_EQ(evalState.PieceScore[Black] - pieceTermsOf(Black), 19 - 3 * 4);
    evaluateFen("rn1qkbnr/ppp2ppp/8/8/8/8/PPP2PPP/RNBQKBNR w KQkq - 0 1");
    EXPECT_EQ(evalState.PieceScore[White] - pieceTermsOf(White), 19);
    EXPECT_EQ(evalState.PieceScore[Black] - pieceTermsOf(Black), 0);
}

TEST_F(DriverTermsTest, CentreOccupantsScoreForTheirColour) {
    evaluateFen("4k3/8/8/3pn3/3PP3/8/8/4K3 w - - 0 1");
    EXPECT_EQ(evalState.GameStage, 3);  // the endgame has its own rules
    evaluateFen("rnbqkbnr/ppp2ppp/8/3pp3/3PP3/8/PPP2PPP/RNBQKBNR w KQkq - 0 1");
    EXPECT_EQ(ownTerms(White), ownTerms(Black));
    // Development costs both sides the same here, so the centre makes the difference.
    evaluateFen("rnbqkbnr/ppp2ppp/8/3p4/3PP3/8/PPP2PPP/RNBQKBNR w KQkq - 0 1");
    EXPECT_EQ(ownTerms(White) - ownTerms(Black), 2);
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
        ASSERT_EQ(evalState.GameStage, 0) << c.why;
        EXPECT_EQ(kingSafetyState.CastlingPending[White], c.pending) << c.why;
        EXPECT_EQ(ownTerms(White) - centreOf(White), c.development) << c.why;
    }
    // Only in the opening.
    evaluateFen("r2qk2r/pppppppp/8/8/8/4B3/PPPPPPPP/R2QK2R w KQkq - 0 1");
    ASSERT_EQ(evalState.GameStage, 1);
    EXPECT_EQ(kingSafetyState.CastlingPending[White], 1);
    EXPECT_EQ(ownTerms(White) - centreOf(White), 0);
}

}  // namespace brennik::test
