// The attack test: sliders stop at the first piece, pawns through the kept
// counts, the king by distance.
#include <gtest/gtest.h>

#include "board/attack.h"
#include "board/makemove.h"
#include "board_fixture.h"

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
        EXPECT_EQ(isAttacked(sq(c.square), c.by), c.attacked) << c.fen << " " << c.square;
    }
}

TEST_F(AttackTest, RookSeesThroughOnceTheKnightLeaves) {
    setFen("4k3/8/8/8/8/8/8/RN2K3 w - -");
    EXPECT_FALSE(isAttacked(sq("h1"), White));
    generateMoves(White);
    makeMove(White, *findMove(sq("b1"), sq("c3")));
    EXPECT_FALSE(isAttacked(sq("h1"), White));  // the king on e1 still blocks
    EXPECT_TRUE(isAttacked(sq("d1"), White));
}

TEST_F(AttackTest, InCheck) {
    setFen("4k3/8/8/8/8/8/8/4KR2 b - -");
    EXPECT_FALSE(inCheck(Black));
    setFen("4k3/8/8/8/8/8/8/4R1K1 b - -");
    EXPECT_TRUE(inCheck(Black));
    EXPECT_FALSE(inCheck(White));
}

}  // namespace brennik::test
