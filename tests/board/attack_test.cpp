// The attack test: sliders stop at the first piece, pawns through the kept
// counts, the king by distance.
#include <gtest/gtest.h>

#include "board/attack.h"
#include "board/board.h"
#include "board/makemove.h"
#include "board_fixture.h"
#include "shell/mainsearch.h"

namespace brennik::test {

class AttackTest : public BoardTest {};

TEST_F(AttackTest, Cases) {
    struct Case {
        const char* fen;
        const char* square;
        int by;
        bool attacked;
    } cases[] = {
        // Next to the enemy king, whatever stands there; two files away not.
        {"4k3/8/8/8/8/8/8/4K3 w - -", "d2", White, true},
        {"4k3/8/8/8/8/8/3p4/4K3 w - -", "d2", White, true},
        {"4k3/8/8/8/8/8/8/4K3 w - -", "c2", White, false},
        // A rook's ray stops at the first piece, even its own.
        {"4k3/8/8/8/8/8/8/RN2K3 w - -", "h1", White, false},
        {"4k3/8/8/8/8/8/8/R6K w - -", "g1", White, true},
        {"4k3/8/8/8/8/8/8/R3K3 w - -", "c1", White, true},
        // A black pawn on d5 attacks c4 and e4, not d4.
        {"4k3/8/8/3p4/8/8/8/4K3 w - -", "c4", Black, true},
        {"4k3/8/8/3p4/8/8/8/4K3 w - -", "e4", Black, true},
        {"4k3/8/8/3p4/8/8/8/4K3 w - -", "d4", Black, false},
        // Diagonals: bishop and queen, blocked and free.
        {"4k3/8/8/8/8/8/1B6/4K3 w - -", "h8", White, true},
        {"4k3/8/8/8/3p4/8/1B6/4K3 w - -", "h8", White, false},
        {"4k3/8/8/8/8/8/1Q6/4K3 w - -", "b8", White, true},
        // Knights jump.
        {"4k3/8/8/8/8/5N2/8/4K3 w - -", "g5", White, true},
        {"4k3/8/8/8/8/5N2/8/4K3 w - -", "f5", White, false},
        {"4k3/8/8/8/8/8/8/N3K3 w - -", "c2", White, true},
    };
    for (const auto& c : cases) {
        setFen(c.fen);
        EXPECT_EQ(mainSearch.isAttacked(sq(c.square), c.by), c.attacked) << c.fen << " " << c.square;
    }
}

TEST_F(AttackTest, RookSeesThroughOnceTheKnightLeaves) {
    setFen("4k3/8/8/8/8/8/8/RN2K3 w - -");
    EXPECT_FALSE(mainSearch.isAttacked(sq("h1"), White));
    mainSearch.generateMoves(White);
    mainSearch.makeMove(White, *findMove(sq("b1"), sq("c3")));
    EXPECT_FALSE(mainSearch.isAttacked(sq("h1"), White));  // the king on e1 still blocks
    EXPECT_TRUE(mainSearch.isAttacked(sq("d1"), White));
}

namespace {

// The attack test written the plain way, from the board alone: walk out
// from s in every direction and look at what stands there.
bool attackedByWalking(int s, int by) {
    auto at = [](int f, int r) { return r * 8 + f; };
    auto on = [](int f, int r) { return f >= 0 && f < 8 && r >= 0 && r < 8; };
    auto is = [&](int f, int r, int kind) {
        return mainSearch.pos.color[at(f, r)] == by && mainSearch.pos.piece[at(f, r)] == kind;
    };
    const int sf = fileOf(s), sr = rankOf(s);
    static const int lines[8][3] = {{1, 0, Rook}, {-1, 0, Rook}, {0, 1, Rook}, {0, -1, Rook},
                                    {1, 1, Bishop}, {1, -1, Bishop}, {-1, 1, Bishop}, {-1, -1, Bishop}};
    for (const auto& l : lines) {
        int f = sf + l[0], r = sr + l[1];
        while (on(f, r) && mainSearch.pos.color[at(f, r)] == Empty) f += l[0], r += l[1];
        if (on(f, r) && (is(f, r, l[2]) || is(f, r, Queen))) return true;
    }
    static const int jumps[8][2] = {{1, 2}, {2, 1}, {-1, 2}, {-2, 1}, {1, -2}, {2, -1}, {-1, -2}, {-2, -1}};
    for (const auto& j : jumps)
        if (on(sf + j[0], sr + j[1]) && is(sf + j[0], sr + j[1], Knight)) return true;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr)
            if ((df || dr) && on(sf + df, sr + dr) && is(sf + df, sr + dr, King)) return true;
    const int pawnRank = by == White ? sr - 1 : sr + 1;
    return (on(sf - 1, pawnRank) && is(sf - 1, pawnRank, Pawn)) || (on(sf + 1, pawnRank) && is(sf + 1, pawnRank, Pawn));
}

std::string boardText() {
    std::string out;
    for (int s = 0; s < 64; ++s)
        out += mainSearch.pos.color[s] == Empty
                   ? '.'
                   : " PNBRQK"[mainSearch.pos.piece[s]] + (mainSearch.pos.color[s] ? 32 : 0);
    return out;
}

// Compares the two on every square for both colours, in this position and
// in every legal position up to `depth` plies below it.
void compareAttacksBelow(int side, int depth, int& positions) {
    ++positions;
    for (int s = 0; s < 64; ++s)
        for (int by = White; by <= Black; ++by)
            ASSERT_EQ(mainSearch.isAttacked(s, by), attackedByWalking(s, by))
                << "square " << s << " by " << by << " " << boardText();
    if (depth == 0) return;
    mainSearch.generateMoves(side);
    for (int i = mainSearch.moveTree.treeStart[mainSearch.pos.ply];
         i < mainSearch.moveTree.treeStart[mainSearch.pos.ply + 1]; ++i) {
        const Move m = mainSearch.moveTree.tree[i];
        mainSearch.makeMove(side, m);
        if (!attackedByWalking(mainSearch.pos.pieceList[side][0], side ^ 1)) {
            ++mainSearch.pos.ply;
            compareAttacksBelow(side ^ 1, depth - 1, positions);
            --mainSearch.pos.ply;
        }
        mainSearch.unmakeMove(side, m);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

}  // namespace

// The attack test looks up enemy pieces instead of walking the board: it
// must agree with the walk everywhere, blocked lines and all.
TEST_F(AttackTest, AgreesWithWalkingTheBoard) {
    const char* fens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
        "2rq1rk1/pb2bppp/1pn1pn2/2pp4/3P4/1PNBPN2/PB3PPP/2RQ1RK1 w - - 0 12",
    };
    for (const char* fen : fens) {
        setFen(fen);
        int positions = 0;
        compareAttacksBelow(mainSearch.pos.sideToMove, 2, positions);
        ASSERT_FALSE(HasFatalFailure()) << fen;
        EXPECT_GT(positions, 100) << fen;
    }
}

TEST_F(AttackTest, InCheck) {
    setFen("4k3/8/8/8/8/8/8/4KR2 b - -");
    EXPECT_FALSE(mainSearch.inCheck(Black));
    setFen("4k3/8/8/8/8/8/8/4R1K1 b - -");
    EXPECT_TRUE(mainSearch.inCheck(Black));
    EXPECT_FALSE(mainSearch.inCheck(White));
}

}  // namespace brennik::test
