// Passed pawns: the square rule with the double step and the escorting
// king, for both colours and both sides to move; the passer terms with
// pieces (the pawn about to promote, the rook behind, connected passers
// against a lone rook); the outside-passer and sole-passer bonuses of pawn
// endings.
#include <gtest/gtest.h>

#include <string>

#include "board/board.h"
#include "eval/attackmaps.h"
#include "eval/mirror_fen.h"
#include "eval/passedpawns.h"
#include "eval/pawnstructure.h"
#include "eval/pawntable.h"
#include "search/search_fixture.h"
#include "shell/mainsearch.h"

namespace brennik::test {

class PassedPawnTest : public SearchTest {
protected:
    // kingCatchesPawn for the pawn on `square` of the position, evaluated
    // for the side to move.
    int catches(const std::string& fen, const char* at) {
        setFen(fen);
        mainSearch.attackMaps.SideToMove = int8_t(mainSearch.pos.sideToMove);
        const int s = square(at);
        return mainSearch.kingCatchesPawn(mainSearch.pos.color[s], s);
    }
    // The passed-pawn scores of a full evaluation of the position for the
    // side to move.
    void evalFen(const std::string& fen) {
        setFen(fen);
        clearScoreTable();
        mainSearch.clearPawnTable();
        mainSearch.driver.engineSide = mainSearch.pos.sideToMove;
        mainSearch.prepareEvaluation();
        mainSearch.evaluate(mainSearch.pos.sideToMove, 0, -9999, 9999);
    }
    static int passed(int c) { return mainSearch.evalState.PassedPawnScore[c]; }
};

TEST_F(PassedPawnTest, SquareRule) {
    struct Case {
        const char* fen;
        const char* pawn;
        int caught;
        const char* why;
    } cases[] = {
        {"7k/P7/8/8/8/8/8/4K3 w - - 0 1", "a7", 0, "about to promote, the king far away"},
        {"1k6/P7/8/8/8/8/8/4K3 w - - 0 1", "a7", 1, "the king next to the queening square"},
        {"8/P7/8/8/8/8/8/k3K3 w - - 0 1", "a7", 0, "the king below the pawn"},
        {"8/8/8/8/4P3/8/7k/K7 b - - 0 1", "e4", 0, "two ranks below is too late even with the move"},
        {"8/8/8/8/4P3/7k/8/K7 b - - 0 1", "e4", 1, "one rank below with the move is in time"},
        {"8/8/8/7k/8/8/4P3/K7 w - - 0 1", "e2", 1, "second rank, judged from e3: h5 is inside"},
        {"7k/8/8/8/8/8/1P6/7K w - - 0 1", "b2", 0, "second rank, judged from b3: h8 is outside"},
        {"6k1/8/8/8/8/8/1P6/7K w - - 0 1", "b2", 1, "g8 is inside the square of b3"},
        {"7k/8/8/8/8/8/1P6/7K b - - 0 1", "b2", 1, "with the move the king gains a step"},
        {"6k1/3K4/4P3/8/8/8/8/8 w - - 0 1", "e6", 0, "the own king escorts it home"},
        {"6k1/8/4P3/3K4/8/8/8/8 w - - 0 1", "e6", 1, "the own king too far from the queening square"},
        {"3k4/8/8/P7/8/1K6/8/8 w - - 0 1", "a5", 1, "rook pawn: the own king is not nearer the corner"},
        {"3k4/1K6/8/P7/8/8/8/8 w - - 0 1", "a5", 0, "rook pawn: the own king on the b-file nearer a8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(catches(c.fen, c.pawn), c.caught) << c.fen;
        // The same for black.
        const char mirrored[3] = {c.pawn[0], char('1' + '8' - c.pawn[1]), 0};
        EXPECT_EQ(catches(mirrorFen(c.fen), mirrored), c.caught) << mirrorFen(c.fen);
    }
}

TEST_F(PassedPawnTest, PawnAboutToPromoteGains100WithTheMove) {
    // a7 with a free a8 and the king far: only the side to move differs.
    evalFen("7k/P7/8/8/8/8/8/R3K3 w - - 0 1");
    const int toMove = passed(White);
    evalFen("7k/P7/8/8/8/8/8/R3K3 b - - 0 1");
    EXPECT_EQ(toMove - passed(White), 100);
    EXPECT_EQ(mainSearch.passedPawns.ThreatCount[Black], 1);  // black faces a passer on its second rank
}

TEST_F(PassedPawnTest, RookBehindThePasserInARookEnding) {
    // a6 against a lone rook on h8, the black king three steps from a7.
    // With the rook behind: 90 + 21 (few enemy pieces) - 10 (king gap)
    // + 15 (3 x rank in a rook ending) + 10 (a8 held with the rook's help)
    // + 30 + 100 (path controlled, one enemy piece) + 17 (material).
    evalFen("7r/3k4/P7/8/8/6K1/8/R7 w - - 0 1");
    EXPECT_EQ(passed(White), 90 + 21 - 10 + 15 + 10 + 30 + 100 + 17);
    // The rook beside it: only the rank in the rook ending, and a8 is
    // black's.
    evalFen("7r/3k4/P7/8/8/6K1/8/1R6 w - - 0 1");
    EXPECT_EQ(passed(White), 90 + 21 - 10 + 5 + 17);
    // Black's rook behind the pawn: a8 is white's, but the path bonus goes.
    evalFen("7R/3k4/P7/8/8/6K1/8/r7 w - - 0 1");
    EXPECT_EQ(passed(White), 90 + 21 - 10 + 5 + 10 + 17);
}

TEST_F(PassedPawnTest, ConnectedPassersOnTheSixthAgainstALoneRook) {
    // b6 and c6, the black king on h8 catching neither, a rook on h2.
    // b6: 90 + 21 + 10 + 30 + 100 + 17, connected 30 + 125 + 125 + 380;
    // c6: the same less 2 for the king gap and without the pair terms.
    evalFen("7k/8/1PP5/8/8/8/7r/K7 w - - 0 1");
    const int single = 90 + 21 + 10 + 30 + 100 + 17;
    EXPECT_EQ(passed(White), single + 30 + 125 + 125 + 380 + single - 2);
    // The mirror for black.
    evalFen(mirrorFen("7k/8/1PP5/8/8/8/7r/K7 w - - 0 1"));
    EXPECT_EQ(passed(Black), single + 30 + 125 + 125 + 380 + single - 2);
}

TEST_F(PassedPawnTest, SolePasserBonusOnlyBlackGetsWithoutAnOutsidePasser) {
    // Only one side has a passer, not an outside one (black has one pawn):
    // black's passer earns 50 more than white's in the mirrored position.
    const char* inside = "8/5pk1/8/1P6/8/8/6P1/5K2 w - - 0 1";
    evalFen(inside);
    const int white = passed(White);
    evalFen(mirrorFen(inside));
    EXPECT_EQ(passed(Black) - white, 50);
    // An outside passer against two pawns: 128 and 50 for either colour.
    const char* outside = "6k1/6pp/8/8/P7/8/6PP/6K1 w - - 0 1";
    evalFen(outside);
    const int whiteOutside = passed(White);
    EXPECT_EQ(whiteOutside, 2 * (4 * (9 - 10) + 45) + 128 + 50);
    evalFen(mirrorFen(outside));
    EXPECT_EQ(passed(Black), whiteOutside);
}

}  // namespace brennik::test

namespace brennik::test {

// The pawn table is keyed by the 32-bit pawn hash alone, so an entry may
// hold another structure's flags. A passed bit on a file where the side has
// no pawn must neither be scored nor walked: its walk would start below the
// board and never reach a promotion square.
TEST_F(PassedPawnTest, PassedBitOnAnEmptyFileFromTheTableIsIgnored) {
    const char* fens[] = {
        "4k3/p7/8/8/8/8/7P/3RK3 w - - 0 1",   // pieces and pawns: the passer terms
        "4k3/p7/8/8/8/8/7P/4K3 b - - 0 1",    // a pawn ending: the ending's passers
        "3rk3/p7/8/8/8/8/7P/3RK3 w - - 0 1",  // a rook ending
    };
    for (const char* fen : fens) {
        SCOPED_TRACE(fen);
        evalFen(fen);
        const int16_t honest = mainSearch.evalState.PassedPawnScore[Black];
        // The same structure's entry, with black's empty d-file marked passed.
        PawnEntry& e = mainSearch.PawnTable[mainSearch.pos.pawnHash & PawnTableMask];
        ASSERT_EQ(e.key, mainSearch.pos.pawnHash);
        e.blackFiles[3] |= PawnPassed;
        e.passedFlags |= 2;
        clearScoreTable();
        mainSearch.prepareEvaluation();
        mainSearch.evaluate(mainSearch.pos.sideToMove, 0, -9999, 9999);
        EXPECT_EQ(mainSearch.evalState.PassedPawnScore[Black], honest);
    }
}

}  // namespace brennik::test
