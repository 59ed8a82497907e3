// King safety: the quiet form without the enemy queen, castling lost during
// the search, the shelter counts of the pawn structure, the king zone, the
// engine's own caution ("CA", "RI"), and the lazy estimate.
#include <gtest/gtest.h>

#include "board/board.h"
#include "eval/eval_terms_fixture.h"
#include "eval/passedpawns.h"
#include "shell/mainsearch.h"

namespace brennik::test {

class KingSafetyTest : public EvalTermsTest {
protected:
    void TearDown() override { engineOptions.optionCA = engineOptions.optionRI = 0; }
};

TEST_F(KingSafetyTest, WithoutTheEnemyQueen) {
    struct Case {
        const char* fen;
        int safety;
        const char* why;
    } cases[] = {
        // The endgame square of e1 (-20), the back rank shut by its own pawns
        // with two black rooks about (-8).
        {"r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1", -20 - 8, "two pieces"},
        // Four pieces: 8 of the square's danger for each beyond the first.
        {"rn2k1nr/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1", -20 - 3 * 8 - 8, "four pieces"},
        // A king in the centre stands well once the queens are off: 25 for
        // e4, less 2 for the tropism of the two rooks four steps away.
        {"r3k2r/pppppppp/8/8/4K3/8/PPPPPPPP/R6R w - - 0 1", 25 - 2, "centralised"},
    };
    for (const Case& c : cases) {
        prepare(c.fen);
        EXPECT_EQ(mainSearch.evalState.KingSafetyScore[White], c.safety < 0 ? c.safety : 0) << c.why;
        EXPECT_EQ(judgeKing(White), c.safety) << c.why;
        EXPECT_EQ(mainSearch.kingSafetyState.CastlingPending[White], 0) << c.why;
    }
}

TEST_F(KingSafetyTest, CastlingLostDuringTheSearch) {
    setFen("r3k2r/pppq1ppp/8/8/8/8/PPPQ1PPP/R3K2R w KQkq - 0 1");
    mainSearch.prepareEvaluation();
    evaluateAgain();
    EXPECT_EQ(mainSearch.kingSafetyState.CastlingPending[White], 1);

    // The king walks out and back: castling was possible at the root and is
    // lost now.
    const char* moves[][2] = {{"e1", "e2"}, {"d7", "e7"}, {"e2", "e1"}, {"e7", "d7"}};
    for (const auto& m : moves) {
        play(m[0], m[1]);
        ++mainSearch.pos.ply;
    }
    evaluateAgain();
    const int lost = judgeKing(White);
    EXPECT_EQ(mainSearch.kingSafetyState.CastlingPending[White], 0);

    // The same king when castling was already gone at the root costs 50 less.
    mainSearch.prepareEvaluation();
    evaluateAgain();
    EXPECT_EQ(judgeKing(White), lost + 50);
    EXPECT_EQ(mainSearch.kingSafetyState.CastlingPending[White], 0);
}

TEST_F(KingSafetyTest, ShelterCountsOfThePawnStructure) {
    // Black's queen and four more pieces (danger scale 4, so each weakness
    // point costs 2), none near the white king: the king's weaknesses are
    // its wing's shelter count.
    struct Case {
        const char* fen;
        int wing;
    } cases[] = {
        {"rnbqkn2/pppp4/8/8/8/8/5PPP/6K1 w - - 0 1", 1},
        {"1nbqknr1/3ppppp/8/8/8/8/PPP5/1K6 w - - 0 1", 0},
    };
    for (const Case& c : cases) {
        prepare(c.fen);
        auto withShelter = [&](int count) {
            mainSearch.pawnStructure.KingShelter[White][c.wing] = uint8_t(count);
            mainSearch.pawnStructure.KingShelter[White][c.wing ^ 1] = 50;  // the other wing must not count
            return judgeKing(White);
        };
        EXPECT_EQ(withShelter(10) - withShelter(0), -20) << c.fen;
        EXPECT_EQ(withShelter(3) - withShelter(0), -6) << c.fen;
    }
}

TEST_F(KingSafetyTest, QueenSideKingOppositeTheEnemyKing) {
    // White king on b1, black king on e8: six weakness points, four more
    // while the engine plays white, and black's missing a- and b-pawns open
    // the files to its rook (2 each). Danger scale 4: 2 per point.
    const char* fen = "1nbqknr1/3ppppp/8/8/8/8/PPP5/1K6 w - - 0 1";
    mainSearch.driver.engineSide = Black;
    prepare(fen);
    const int away = judgeKing(White);
    mainSearch.driver.engineSide = White;
    prepare(fen);
    EXPECT_EQ(judgeKing(White), away - 2 * 4);
    // With the black king on the queen side too, none of it.
    prepare("1bkqnnr1/3ppppp/8/8/8/8/PPP5/1K6 w - - 0 1");
    const int sameWing = judgeKing(White);
    prepare("1bnqnrk1/3ppppp/8/8/8/8/PPP5/1K6 w - - 0 1");
    EXPECT_EQ(judgeKing(White), sameWing - 2 * (6 + 4 + 2 + 2));
}

TEST_F(KingSafetyTest, ShelterOfAKingsideKing) {
    // f2, g2, h2 at home against no black pawns on f, g, h: 1 + 4 + 4.
    prepare("rnbqkn2/pppp4/8/8/8/8/5PPP/6K1 w - - 0 1");
    ASSERT_EQ(mainSearch.pawnStructure.KingShelter[White][1], 9);
    // Danger of g1 (2 for each black piece beyond the first), the back rank
    // shut by its own pawns (2 * (2 + rook + queen)), 2 per weakness.
    EXPECT_EQ(judgeKing(White), -2 * 4 - 8 - 2 * 9);
}

TEST_F(KingSafetyTest, KingWithNoFreeSquareAround) {
    // All of g1's neighbours hold white men: one more weakness point. Black
    // has its queen and one piece, both far away, so s -= w + w / 2.
    prepare("q3k3/1p6/n7/8/8/8/5PPP/5BKN w - - 0 1");
    mainSearch.pawnStructure.KingShelter[White][1] = 0;
    const int shut = judgeKing(White);
    prepare("q3k3/1p6/n7/8/8/8/5PPP/N4BK1 w - - 0 1");  // h1 free and unattacked
    mainSearch.pawnStructure.KingShelter[White][1] = 0;
    const int free = judgeKing(White);
    EXPECT_EQ(free, -2 - 6);  // g1's danger, and the back rank
    EXPECT_EQ(shut, free - 1);
}

TEST_F(KingSafetyTest, AttackedZoneSquaresGivePressure) {
    // The black queen and rook both hit g2 in front of the castled king.
    prepare("6k1/5ppp/8/1Q6/1R6/6rq/5P1P/6K1 w - - 0 1");
    mainSearch.evalState.KingPressureScore[Black] = 0;
    mainSearch.passedPawns.ThreatCount[White] = 0;
    judgeKing(White);
    EXPECT_EQ(mainSearch.evalState.KingPressureScore[Black], 1);
    EXPECT_EQ(mainSearch.passedPawns.ThreatCount[White], 1);
}

TEST_F(KingSafetyTest, CarefulWithTheEnginesOwnKing) {
    // Black pieces bearing on the white king, so black's tropism counts.
    const char* fen = "r1b1k2r/pppp1ppp/2n5/2b1p1q1/4P3/3P1N1P/PPP2PP1/RNBQ1RK1 w kq - 0 1";
    auto judgeBoth = [&](int engine, bool ca, bool ri, int& white, int& black, int& tropism) {
        engineOptions.optionCA = ca;
        engineOptions.optionRI = ri;
        mainSearch.driver.engineSide = engine;
        prepare(fen);
        white = judgeKing(White);
        tropism = mainSearch.pieceTerms.KingTropism[Black];
        black = judgeKing(Black);
    };
    int plainWhite, plainBlack, plainTropism;
    judgeBoth(White, false, false, plainWhite, plainBlack, plainTropism);
    ASSERT_GT(plainTropism, 0);
    ASSERT_LT(plainTropism, 30);

    int white, black, tropism;
    judgeBoth(White, true, false, white, black, tropism);  // "CA", the engine plays white
    EXPECT_EQ(tropism, 2 * plainTropism);
    EXPECT_LT(white, plainWhite);
    EXPECT_EQ(black, plainBlack);
    const int careful = white;

    judgeBoth(Black, true, false, white, black, tropism);  // "CA", the engine plays black
    EXPECT_EQ(tropism, plainTropism);
    EXPECT_EQ(white, plainWhite);

    judgeBoth(Black, false, true, white, black, tropism);  // "RI": bolder against the enemy king
    EXPECT_EQ(tropism, 2 * plainTropism);
    EXPECT_EQ(white, careful);

    judgeBoth(White, true, true, white, black, tropism);  // "RI" decides when both are set
    EXPECT_EQ(white, plainWhite);
}

TEST_F(KingSafetyTest, LazyEstimate) {
    // Both kings at home with all pieces: centre files, d- and e-pawns at home.
    prepare("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    mainSearch.evalState.LazyKingDanger[White] = mainSearch.evalState.LazyKingDanger[Black] = 0;
    mainSearch.lazyKingDanger();
    // Seven pieces: scale 5, u = 7 + 5; e1's danger 8 per piece beyond the first.
    EXPECT_EQ(mainSearch.evalState.LazyKingDanger[White], -(5 * 12) / 2 - 8 * 6);
    EXPECT_EQ(mainSearch.evalState.LazyKingDanger[Black], mainSearch.evalState.LazyKingDanger[White]);

    // A castled king: five thirds of its wing's shelter count.
    prepare("rnbqkn2/pppp4/8/8/8/8/5PPP/6K1 w - - 0 1");
    mainSearch.pawnStructure.KingShelter[White][1] = 9;
    mainSearch.evalState.LazyKingDanger[White] = mainSearch.evalState.LazyKingDanger[Black] = 0;
    mainSearch.lazyKingDanger();
    EXPECT_EQ(mainSearch.evalState.LazyKingDanger[White], -(4 * 15) / 2 - 2 * 4);
    EXPECT_EQ(mainSearch.evalState.LazyKingDanger[Black], 0);  // no white queen
}

}  // namespace brennik::test
