// Leaf counts of the legal move tree on public reference positions. In
// checked builds every make and unmake is followed by the invariant check.
#include <gtest/gtest.h>

#include <cstring>

#include "board/board.h"
#include "board/perft.h"
#include "board_fixture.h"
#include "shell/mainsearch.h"

namespace brennik::test {

struct PerftCase {
    const char* name;
    const char* fen;
    int depth;
    uint64_t nodes;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const PerftCase& c, std::ostream* os) { *os << c.name; }

class PerftTest : public BoardTest, public ::testing::WithParamInterface<PerftCase> {};

TEST_P(PerftTest, CountsLeaves) {
    const PerftCase& c = GetParam();
    setFen(c.fen);
    EXPECT_EQ(mainSearch.perft(mainSearch.pos.sideToMove, c.depth), c.nodes);
    // Counting the last ply without playing it must find the same leaves,
    // and leave the board as it found it.
    const Position before = mainSearch.pos;
    EXPECT_EQ(mainSearch.perftBulk(mainSearch.pos.sideToMove, c.depth), c.nodes);
    EXPECT_EQ(std::memcmp(before.color, mainSearch.pos.color, sizeof mainSearch.pos.color), 0);
    EXPECT_EQ(std::memcmp(before.piece, mainSearch.pos.piece, sizeof mainSearch.pos.piece), 0);
    EXPECT_EQ(before.hashLock, mainSearch.pos.hashLock);
}

// The bulk count against the count that plays every move, at every depth
// from 1: each position of the shallow trees (checks, pins, en passant,
// castling, promotions among them) has its legal moves counted both ways.
TEST_P(PerftTest, BulkCountAgreesAtEveryDepth) {
    const PerftCase& c = GetParam();
    setFen(c.fen);
    for (int depth = 1; depth <= 3 && depth < c.depth; ++depth)
        EXPECT_EQ(mainSearch.perftBulk(mainSearch.pos.sideToMove, depth),
                  mainSearch.perft(mainSearch.pos.sideToMove, depth))
            << "depth " << depth;
}

const PerftCase PerftCases[] = {
    {"Start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 5, 4865609},
    {"Kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 4, 4085603},
    {"RookEnding", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", 5, 674624},
    {"Promotions", "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 4, 422333},
    {"CheckedCastle", "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 4, 2103487},
    {"Symmetric", "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 4, 3894594},
    // Counts confirmed with another engine's perft: en passant that exposes
    // a king (diagonally and along a rank), castling across attacked squares,
    // promotions with and without capture.
    {"EpDiscoversCheck", "8/8/1k6/2b5/2pP4/8/5K2/8 b - d3 0 1", 6, 1440467},
    {"EpPinnedDiagonal", "8/5bk1/8/2Pp4/8/1K6/8/8 w - d6 0 1", 6, 824064},
    {"EpPinnedOnRank", "8/8/8/8/k1p4R/8/3P4/3K4 w - - 0 1", 6, 1134888},
    {"CastlingUnderFire", "r3k2r/1b4bq/8/8/8/8/7B/R3K2R w KQkq - 0 1", 4, 1274206},
    {"CastlingQueensAttack", "r3k2r/8/3Q4/8/8/5q2/8/R3K2R b KQkq - 0 1", 4, 1720476},
    {"PromotionPastRook", "2K2r2/4P3/8/8/8/8/8/3k4 w - - 0 1", 6, 3821001},
    {"PromotionRace", "8/P1k5/K7/8/8/8/8/8 w - - 0 1", 6, 92683},
    {"UnderPromotions", "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1", 5, 3605103},
    // The side to move in check at the root: a single check with a pinned
    // knight, a double check, and a check that en passant answers (counts
    // confirmed with another engine's perft).
    {"CheckWithPin", "4k3/4r3/8/b7/8/8/3N4/R3K2R w KQ - 0 1", 5, 1058659},
    {"DoubleCheck", "4k3/8/8/8/1b6/8/2N5/r3K2R w K - 0 1", 5, 612200},
    {"EpAnswersCheck", "8/8/8/2k5/3Pp3/8/8/4K3 b - d3 0 1", 6, 111840},
};

INSTANTIATE_TEST_SUITE_P(Reference, PerftTest, ::testing::ValuesIn(PerftCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Chess960 positions read under Chess960 rules, castling as the king taking
// its rook; counts from stockfish's perft with UCI_Chess960 on. Deeper counts
// of the same positions: tools/perft960.sh against stockfish.
class Chess960PerftTest : public PerftTest {};

TEST_P(Chess960PerftTest, CountsLeaves) {
    const PerftCase& c = GetParam();
    ASSERT_TRUE(mainSearch.readPosition((std::string("setboard ") + c.fen).c_str(), CastlingRules::Chess960));
    mainSearch.countKinds();
    ASSERT_EQ(mainSearch.pos.chess960, 1);
    EXPECT_EQ(mainSearch.perft(mainSearch.pos.sideToMove, c.depth), c.nodes);
    EXPECT_EQ(mainSearch.perftBulk(mainSearch.pos.sideToMove, c.depth), c.nodes);
    for (int depth = 1; depth <= 2; ++depth)
        EXPECT_EQ(mainSearch.perftBulk(mainSearch.pos.sideToMove, depth),
                  mainSearch.perft(mainSearch.pos.sideToMove, depth))
            << "depth " << depth;
}

const PerftCase Chess960Cases[] = {
    // The standard start is Chess960 position 518, in both castling forms.
    {"Start518Xfen", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 4, 197281},
    {"Start518Shredder", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1", 4, 197281},
    {"KingB1Start", "rkrnnqbb/pppppppp/8/8/8/8/PPPPPPPP/RKRNNQBB w KQkq - 0 1", 4, 201143},
    {"KingG1Start", "bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w KQkq - 0 1", 4, 201143},
    // Back ranks cleared so that castling comes up at once.
    {"KingB1Open", "rk4r1/pppppppp/8/8/8/8/PPPPPPPP/RK4R1 w AGag - 0 1", 4, 316079},
    {"KingOnItsSquare", "r5kr/pppppppp/8/8/8/8/PPPPPPPP/R5KR w KQkq - 0 1", 5, 7387842},
    {"RookOnItsSquareD", "3rk2r/pppppppp/8/8/8/8/PPPPPPPP/3RK2R w KQkq - 0 1", 5, 7427065},
    {"RookOnItsSquareF", "r3kr2/pppppppp/8/8/8/8/PPPPPPPP/R3KR2 w KQkq - 0 1", 4, 319462},
    {"ThroughAttack", "1r2k2r/8/8/8/8/8/8/1K5R w Hh - 0 1", 5, 438029},
    {"RookHidesCheck", "k7/8/8/8/8/8/8/rR4K1 w B - 0 1", 5, 245336},
    {"InnerRookByFile", "rr2k3/pppppppp/8/8/8/8/PPPPPPPP/RR2K3 w Bb - 0 1", 4, 190303},
    {"OuterRookByWing", "rr2k3/pppppppp/8/8/8/8/PPPPPPPP/RR2K3 w Qq - 0 1", 4, 158601},
    {"Middle1", "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9", 4, 326672},
    {"Middle2", "2nnrbkr/p1qppppp/8/1ppb4/6PP/3PP3/PPP2P2/BQNNRBKR w HEhe - 1 9", 4, 667366},
    {"Middle3", "b1q1rrkb/pppppppp/3nn3/8/P7/1PPP4/4PPPP/BQNNRKRB w GE - 1 9", 4, 273318},
    {"Middle4", "qbbnnrkr/2pp2pp/p7/1p2pp2/8/P3PP2/1PPP1KPP/QBBNNR1R w hf - 0 9", 4, 382958},
};

INSTANTIATE_TEST_SUITE_P(Chess960, Chess960PerftTest, ::testing::ValuesIn(Chess960Cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace brennik::test
