// The endgame evaluation: the dead draws without pawns and what is not one,
// driving the lone king (to the bishop's corner with bishop and knight),
// rook against a minor piece, king and pawn against king, pawn endings with
// an unstoppable pawn and the queening race, the wrong rook-pawn bishop,
// bishops of opposite colours, rook endings, and which branch ran.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/board.h"
#include "board/invariants.h"
#include "eval/endgame.h"
#include "eval/mirror_fen.h"
#include "eval/passedpawns.h"
#include "search/search_fixture.h"
#include "shell/mainsearch.h"

namespace brennik::test {

class EndgameTest : public SearchTest {
protected:
    // The evaluation the root driver makes before a search, for the side
    // to move, with an empty cache.
    int evalFen(const std::string& fen, int engine = White) {
        setFen(fen);
        clearScoreTable();
        mainSearch.clearPawnTable();
        mainSearch.driver.engineSide = engine;
        mainSearch.prepareEvaluation();
        return mainSearch.evaluate(mainSearch.pos.sideToMove, 0, -9999, 9999);
    }
    static ScoreEntry& cacheSlot() { return scoreEntryAt(mainSearch.pos.hashKey % scoreCache.count); }
    static std::string rule() { return mainSearch.endgameTrace.rule; }
    static std::string branch() { return mainSearch.endgameTrace.branch; }
};

TEST_F(EndgameTest, DeadDrawsScoreZeroAtOnceAndStoreNothing) {
    const char* const draws[] = {
        "4k3/8/8/8/8/8/8/4K3 w - - 0 1",           // kings only
        "4k3/8/8/8/8/8/8/1N2K1N1 w - - 0 1",       // two knights
        "4k3/8/8/8/8/8/8/1N2K1N1 b - - 0 1",       // two knights, the lone king to move
        "4k3/8/8/8/8/8/8/2B1K3 w - - 0 1",         // a lone bishop
        "4kn2/8/8/8/8/8/8/4K3 w - - 0 1",          // a lone knight, for black
        "4k3/8/8/8/8/4B3/8/2B1K3 w - - 0 1",       // two bishops on dark squares
        "4k3/8/8/8/8/8/8/n3K1B1 w - - 0 1",        // minor against minor
        "3rk3/8/8/8/8/8/8/R3K3 b - - 0 1",         // rook against rook
        "1bn1k3/8/8/8/8/8/8/1BN1K3 w - - 0 1",     // the same pieces on both sides
    };
    for (const char* fen : draws) {
        EXPECT_EQ(evalFen(fen), 0) << fen;
        EXPECT_EQ(cacheSlot().scoreKey, 0xFF) << fen;
        EXPECT_EQ(branch(), "pawnless") << fen;
        EXPECT_EQ(rule(), "dead draw") << fen;
    }
}

TEST_F(EndgameTest, LoneKingIsDrivenToACorner) {
    // Bishops of both colours win: 640 + 3 x (70 - 7) + 60 for the king on e8.
    EXPECT_EQ(evalFen("4k3/8/8/8/8/8/8/2B1KB2 w - - 0 1"), 640 + 189 + 60);
    EXPECT_EQ(rule(), "mating corner");
    EXPECT_EQ(cacheSlot().score, 640 + 189 + 60);  // stored, the side bonus left out
    // King and rook: the king in the corner and the kings close is better.
    const int centre = evalFen("8/8/8/4k3/8/8/8/R3K3 w - - 0 1");
    const int corner = evalFen("7k/8/5K2/8/8/8/8/R7 w - - 0 1");
    EXPECT_EQ(centre, 525 + 3 * (70 - 4) + 10);
    EXPECT_EQ(corner, 525 + 3 * (70 - 2) + 75);
    // From the lone king's side.
    EXPECT_EQ(evalFen("7k/8/5K2/8/8/8/8/R7 b - - 0 1"), -corner);
}

TEST_F(EndgameTest, BishopAndKnightDriveTheKingToTheBishopsCorner) {
    struct Case {
        const char* fen;
        int expected;  // 635 + corner value of the lone king's square - king distance
    } cases[] = {
        {"7k/8/5K2/8/8/8/8/2B1N3 w - - 0 1", 635 + 90 - 2},   // dark bishop, king on h8
        {"k7/8/2K5/8/8/8/8/2B1N3 w - - 0 1", 635 - 5 - 2},    // dark bishop, king on a8
        {"k7/8/2K5/8/8/8/8/3BN3 w - - 0 1", 635 + 90 - 2},    // light bishop, king on a8
        {"7k/8/5K2/8/8/8/8/3BN3 w - - 0 1", 635 - 5 - 2},     // light bishop, king on h8
        {"8/8/8/3k4/8/8/8/2B1N1K1 w - - 0 1", 635 - 3 - 4},   // dark bishop, king on d5
    };
    for (const Case& c : cases) {
        EXPECT_EQ(evalFen(c.fen), c.expected) << c.fen;
        EXPECT_EQ(rule(), "bishop and knight corner") << c.fen;
        EXPECT_EQ(evalFen(mirrorFen(c.fen), Black), c.expected) << mirrorFen(c.fen);
    }
}

TEST_F(EndgameTest, RookAgainstAMinorPieceWithoutPawns) {
    // Both kings centralised by the same measure (18 on e1 and e8); the
    // minor piece's side gets 50, a knight far from its king loses 15 a step.
    struct Case {
        const char* fen;
        int expected;
    } cases[] = {
        {"4k3/8/8/8/8/8/3b4/R3K3 w - - 0 1", 205 + 18 - 68},
        {"4k3/3n4/8/8/8/8/8/R3K3 w - - 0 1", 210 + 18 - 68},
        {"4k3/8/8/4n3/8/8/8/R3K3 w - - 0 1", 210 + 18 - 68},              // three steps: no charge
        {"4k3/8/8/8/8/8/3n4/R3K3 w - - 0 1", 210 + 18 - (18 + 50 - 90)},  // six steps
        {"4k3/8/8/8/4n3/8/8/R3K3 w - - 0 1", 210 + 18 - (18 + 50 - 60)},  // four steps
    };
    for (const Case& c : cases) {
        EXPECT_EQ(evalFen(c.fen), c.expected) << c.fen;
        EXPECT_EQ(rule(), "rook against minor") << c.fen;
    }
    // Rook and minor against rook, queen against rook.
    EXPECT_EQ(evalFen("4k3/8/8/8/8/8/3r4/RN2K3 w - - 0 1"), 315 + 18 - (18 + 250));
    EXPECT_EQ(evalFen("4k3/8/8/8/8/8/3r4/Q3K3 w - - 0 1"), 475 + (18 - 200) - 18);
}

TEST_F(EndgameTest, KingAndPawnAgainstKing) {
    struct Case {
        const char* fen;
        int expected;
        const char* why;
    } cases[] = {
        {"4k3/8/4K3/4P3/8/8/8/8 w - - 0 1", 100 + 300 + 18 - 2, "king on the sixth in front of its fifth-rank pawn"},
        {"4k3/8/4K3/4P3/8/8/8/8 b - - 0 1", -(100 + 300 + 18 - 2), "the same, the defender to move"},
        {"8/4k3/8/4K3/4P3/8/8/8 w - - 0 1", 0, "opposition with the stronger side to move"},
        {"8/4k3/8/4K3/4P3/8/8/8 b - - 0 1", -(75 + 18 - 3), "opposition with the defender to move"},
        {"7k/8/8/7P/8/8/6K1/8 w - - 0 1", 0, "rook pawn, the king in the corner"},
        {"8/8/8/8/k7/8/P7/1K6 w - - 0 1", 0, "rook pawn, the king in front of it on its file"},
        {"8/8/8/2K1k3/P7/8/8/8 w - - 0 1", 5 * (2 * 3 + 4), "rook pawn, the attacking king nearer the corner"},
        {"8/8/8/2K1k3/P7/8/8/8 b - - 0 1", -5 * (2 * 3 + 4), "the same, the defender to move"},
        {"8/8/4k3/8/8/8/4PK2/8 w - - 0 1", 0, "the king behind its pawn, the defender in front"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(evalFen(c.fen), c.expected) << c.fen;
        EXPECT_EQ(branch(), "pawns");
        EXPECT_EQ(rule(), "king and pawn against king");
        EXPECT_EQ(evalFen(mirrorFen(c.fen), Black), c.expected) << mirrorFen(c.fen);
    }
}

TEST_F(EndgameTest, WhichBranchRan) {
    evalFen("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    EXPECT_EQ(branch(), "pawnless");
    evalFen("4k3/pp6/8/8/8/8/PPP5/4K3 w - - 0 1");
    EXPECT_EQ(branch(), "pawns");
    evalFen("4k3/pp6/8/8/8/8/PPP5/R3K3 w - - 0 1");
    EXPECT_EQ(branch(), "pieces");
    EXPECT_EQ(rule(), "none");
}

TEST_F(EndgameTest, MinorPieceAloneAgainstPawnsNeverWins) {
    // Bishop against two pawns at home: the bishop's side would be ahead,
    // and scores 0 instead, whoever is to move.
    EXPECT_EQ(evalFen("4k3/pp6/8/8/8/8/8/2B1K3 w - - 0 1"), 0);
    EXPECT_EQ(rule(), "minor piece against pawns");
    EXPECT_EQ(cacheSlot().score, 0);
    EXPECT_EQ(evalFen("4k3/pp6/8/8/8/8/8/2B1K3 b - - 0 1"), 0);
    EXPECT_EQ(evalFen("4k3/6pp/8/8/8/8/8/2N1K3 b - - 0 1"), 0);
    // Pawns about to promote: the bishop's side may stand worse.
    EXPECT_LT(evalFen("4k3/8/8/8/8/8/1p1p4/2B1K3 w - - 0 1"), 0);
    EXPECT_GT(evalFen("4k3/8/8/8/8/8/1p1p4/2B1K3 b - - 0 1"), 0);
}

TEST_F(EndgameTest, WrongBishopForTheRookPawn) {
    struct Case {
        const char* fen;
        int expected;
        const char* why;
    } cases[] = {
        {"k7/8/8/P7/8/8/8/2B1K3 w - - 0 1", 10, "the king in front of the pawn"},
        {"k7/8/8/P7/8/8/8/2B1K3 b - - 0 1", -10, "the same, the defender to move"},
        {"k7/8/8/P7/P7/P7/8/2B1K3 w - - 0 1", 10, "three pawns on the file change nothing"},
        {"8/1K6/8/Pk6/8/8/8/2B5 w - - 0 1", 10, "the king next to the path"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(evalFen(c.fen), c.expected) << c.fen;
        EXPECT_EQ(rule(), "wrong bishop");
        EXPECT_EQ(cacheSlot().score, c.expected);
    }
    // Black's pawn: only a square black's king does not cover holds it.
    EXPECT_EQ(evalFen(mirrorFen("k7/8/8/P7/8/8/8/2B1K3 w - - 0 1"), Black), 10);
    evalFen("2b5/8/8/8/pK6/8/1k6/8 b - - 0 1");
    EXPECT_NE(rule(), "wrong bishop");
    // The right bishop, against a bare king, gains 200.
    const int right = evalFen("k7/8/8/P7/8/8/8/3BK3 w - - 0 1");
    EXPECT_EQ(rule(), "bishop and pawns");
    EXPECT_GT(right, 420 + 150);
}

// What the whole score would be without the opposite-bishops rule.
int wholeScore() {
    const int side = mainSearch.pos.sideToMove;
    return mainSearch.pos.material[side] - mainSearch.pos.material[side ^ 1] +
           mainSearch.evalState.PositionalScore[side] - mainSearch.evalState.PositionalScore[side ^ 1];
}

TEST_F(EndgameTest, OppositeBishopsHalveTheScore) {
    // Below 150 apart: half of everything; 150 or more: three quarters.
    struct Case {
        const char* fen;
        int num, den;
    } cases[] = {
        {"4k3/3b4/8/p7/4P3/8/5P2/2B1K3 w - - 0 1", 1, 2},
        {"4k3/3b4/8/p7/4P3/8/5P2/2B1K3 b - - 0 1", 1, 2},
        {"4k3/3b4/8/8/3PP3/8/5P2/2B1K3 w - - 0 1", 75, 100},
        {"4k3/8/2b5/6p1/8/P7/1P6/2B1K3 b - - 0 1", 1, 2},  // the rook pawn's corner is not the bishop's
        {"k7/8/8/3KP3/8/1b6/8/2B5 w - - 0 1", 1, 2},       // the bishop's diagonal to e6 is cut on d5
    };
    for (const Case& c : cases) {
        const int v = evalFen(c.fen);
        EXPECT_EQ(rule(), "opposite bishops") << c.fen;
        EXPECT_EQ(v, wholeScore() * c.num / c.den) << c.fen;
        EXPECT_EQ(cacheSlot().score, v) << c.fen;
    }
}

TEST_F(EndgameTest, OppositeBishopsDrawnPawnEndings) {
    struct Case {
        const char* fen;
        int value;
        const char* why;
    } cases[] = {
        {"k7/8/8/4P3/8/7b/8/2B1K3 w - - 0 1", 10, "the defending bishop covers e6 from afar"},
        {"4k3/8/8/4P3/8/8/8/2B1K2b w - - 0 1", 10, "the defending king on the pawn's path"},
        {"8/8/1k6/P7/8/7b/8/2B1K3 w - - 0 1", 10, "a rook pawn with the king next to its path"},
        {"8/8/8/8/1k6/P7/1P6/2B1Kb2 w - - 0 1", 20, "two pawns, the rook pawn held by the king, b2 by the bishop"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(evalFen(c.fen), c.value) << c.fen;
        EXPECT_EQ(rule(), "opposite bishops");
        EXPECT_EQ(evalFen(mirrorFen(c.fen), Black), c.value) << mirrorFen(c.fen);
    }
}

TEST_F(EndgameTest, LonePasserOutrunningTheKing) {
    // a5 against the king on e8: with the move the pawn is out of reach.
    const int runs = evalFen("4k3/8/8/P7/8/8/8/7K w - - 0 1");
    EXPECT_EQ(mainSearch.passedPawns.QueeningSteps[White], 3);
    EXPECT_EQ(mainSearch.passedPawns.QueeningSquare[White], square("a8"));
    const EvalState& ev = mainSearch.evalState;
    EXPECT_EQ(runs, 600 + ev.PassedPawnScore[White] + ev.PawnScore[White] + ev.SideBonus[White] - ev.SideBonus[Black]);
    EXPECT_EQ(rule(), "none");
    // Without the move the king catches it and stands nearer the corner.
    EXPECT_EQ(evalFen("4k3/8/8/P7/8/8/8/7K b - - 0 1"), 0);
    EXPECT_EQ(mainSearch.passedPawns.QueeningSteps[White], 20);
    EXPECT_EQ(rule(), "king and pawn against king");
}

TEST_F(EndgameTest, QueeningRaceWonByTheCheckingQueen) {
    // b6 and g3 both run, two moves each. With white to move white queens
    // first, on b8, and checks the king on h2 along the diagonal the g3
    // pawn has left; with black to move black queens on g1 with check.
    struct Case {
        const char* fen;
        int winner;
        bool checks;
    } cases[] = {
        {"8/8/1P6/8/8/6p1/7k/K7 w - - 0 1", White, true},
        {"8/8/1P6/8/8/6p1/7k/K7 b - - 0 1", Black, true},
        {"8/8/1P6/8/8/6p1/8/K6k w - - 0 1", White, false},
        {"8/8/1P6/8/8/6p1/K7/7k b - - 0 1", Black, false},
    };
    for (const Case& c : cases) {
        setFen(c.fen);
        int8_t piece[64], color[64];
        uint8_t attacks[2][65];
        std::memcpy(piece, mainSearch.pos.piece, sizeof piece);
        std::memcpy(color, mainSearch.pos.color, sizeof color);
        std::memcpy(attacks, mainSearch.pos.pawnAttacks, sizeof attacks);
        const uint32_t key = mainSearch.pos.hashKey, lock = mainSearch.pos.hashLock, pawns = mainSearch.pos.pawnHash;

        const int v = evalFen(c.fen);
        EXPECT_EQ(mainSearch.passedPawns.QueeningSteps[White], 2) << c.fen;
        EXPECT_EQ(mainSearch.passedPawns.QueeningSteps[Black], 2) << c.fen;
        EXPECT_EQ(rule() == "queening race", c.checks) << c.fen;
        // The 500 puts the first queen's side ahead.
        if (c.checks) {
            EXPECT_EQ(v > 0, mainSearch.pos.sideToMove == c.winner) << c.fen;
        }
        // The queen is gone and the pawns are back, with their attacks.
        EXPECT_EQ(std::memcmp(piece, mainSearch.pos.piece, sizeof piece), 0) << c.fen;
        EXPECT_EQ(std::memcmp(color, mainSearch.pos.color, sizeof color), 0) << c.fen;
        EXPECT_EQ(std::memcmp(attacks, mainSearch.pos.pawnAttacks, sizeof attacks), 0) << c.fen;
        EXPECT_EQ(mainSearch.pos.hashKey, key);
        EXPECT_EQ(mainSearch.pos.hashLock, lock);
        EXPECT_EQ(mainSearch.pos.pawnHash, pawns);
        EXPECT_EQ(mainSearch.positionFaults(), "") << c.fen;
    }
    // A race two moves apart needs no queen on the board.
    evalFen("8/8/1P6/8/8/8/6pk/K7 b - - 0 1");
    EXPECT_EQ(mainSearch.passedPawns.QueeningSteps[Black], 1);
    EXPECT_NE(rule(), "queening race");
}

TEST_F(EndgameTest, RookAndPawnAgainstRook) {
    // The defending king in front of the pawn holds; cut off by the rook
    // four files away it does not.
    const int held = evalFen("4k3/8/8/4P3/4K3/8/8/r6R w - - 0 1");
    EXPECT_EQ(rule(), "rook ending");
    const int cut = evalFen("8/8/k7/4P3/4K3/8/8/r2R4 w - - 0 1");
    EXPECT_EQ(rule(), "rook ending");
    EXPECT_GT(cut, held + 50);
    // With pawns on both sides only the passer's side is judged: its rook
    // between the enemy king and the passer.
    evalFen("8/5pk1/8/1P6/8/8/5P2/2R2K1r w - - 0 1");
    EXPECT_EQ(rule(), "rook ending");
}

}  // namespace brennik::test
