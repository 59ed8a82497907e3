// Walk orders of the ray tables and the geometry tables.
#include <gtest/gtest.h>

#include <bit>
#include <string>

#include "board/raytables.h"
#include "board_fixture.h"

namespace brennik::test {

namespace {

std::string name(int s) { return std::string{char('a' + fileOf(s)), char('1' + rankOf(s))}; }

// The squares a piece of ray type t on s visits on an empty board, following
// NextSquare to the end of the walk.
std::string walk(int t, const char* from) {
    int s = sq(from);
    std::string out;
    for (int u = NextSquare[t][s][s]; u != s; u = NextSquare[t][s][u]) out += name(u) + " ";
    return out;
}

// The squares reached by jumping ray to ray with NextDirection.
std::string jumps(int t, const char* from) {
    int s = sq(from);
    std::string out;
    for (int u = NextDirection[t][s][s]; u != s; u = NextDirection[t][s][u]) out += name(u) + " ";
    return out;
}

}  // namespace

class RayTablesTest : public BoardTest {};

TEST_F(RayTablesTest, WalkOrders) {
    struct Case {
        int type;
        const char* from;
        const char* squares;
    } cases[] = {
        {RayRook, "a1", "b1 c1 d1 e1 f1 g1 h1 a2 a3 a4 a5 a6 a7 a8 "},
        // +1 and +10 leave the board at once and move to the end.
        {RayRook, "h8", "g8 f8 e8 d8 c8 b8 a8 h7 h6 h5 h4 h3 h2 h1 "},
        {RayBishop, "c1", "b2 a3 d2 e3 f4 g5 h6 "},
        {RayKnight, "g1", "e2 f3 h3 "},
        {RayKnight, "a1", "c2 b3 "},
        {RayKing, "e1", "f1 e2 d1 d2 f2 "},
        {RayKing, "h8", "g8 h7 g7 "},
        {RayQueen, "d4",
         "e4 f4 g4 h4 d5 d6 d7 d8 c4 b4 a4 d3 d2 d1 c5 b6 a7 e5 f6 g7 h8 e3 f2 g1 c3 b2 a1 "},
        {RayWhitePawn, "e2", "e3 e4 "},
        {RayWhitePawn, "e3", "e4 "},  // no double step off the home rank
        {RayBlackPawn, "d7", "d6 d5 "},
        {RayBlackPawn, "e7", "e6 e5 "},
    };
    for (const Case& c : cases) EXPECT_EQ(walk(c.type, c.from), c.squares) << c.type << " from " << c.from;
}

TEST_F(RayTablesTest, NextDirectionSkipsToTheNextRay) {
    int a1 = sq("a1");
    // Blocked on b1, the rook jumps to the file.
    EXPECT_EQ(NextDirection[RayRook][a1][sq("b1")], sq("a2"));
    EXPECT_EQ(NextDirection[RayRook][a1][a1], NextSquare[RayRook][a1][a1]);
    // After the last square of the last ray both tables end the walk.
    EXPECT_EQ(NextSquare[RayRook][a1][sq("a8")], a1);
    EXPECT_EQ(NextDirection[RayRook][a1][sq("a8")], a1);
    // Knights jump square to square.
    EXPECT_EQ(jumps(RayKnight, "g1"), "e2 f3 h3 ");
}

TEST_F(RayTablesTest, PawnCaptureChains) {
    EXPECT_EQ(jumps(RayWhitePawn, "e2"), "d3 f3 ");
    EXPECT_EQ(jumps(RayBlackPawn, "e7"), "f6 d6 ");
    EXPECT_EQ(jumps(RayWhitePawn, "a2"), "b3 ");
    EXPECT_EQ(jumps(RayWhitePawn, "h2"), "g3 ");
    EXPECT_EQ(NextDirection[RayWhitePawn][sq("h2")][sq("g3")], sq("h2"));
}

TEST_F(RayTablesTest, GeometryTables) {
    EXPECT_EQ(Distance[sq("a1")][sq("h8")], 7);
    EXPECT_EQ(TaxiDistance[sq("a1")][sq("h8")], 14);
    EXPECT_EQ(Distance[sq("e4")][sq("f6")], 2);
    EXPECT_EQ(SquareColor[sq("a1")], 1);
    EXPECT_EQ(SquareColor[sq("b1")], 0);
    EXPECT_EQ(SquareColor[sq("b2")], 1);
    EXPECT_EQ(DiagonalA8H1[sq("a8")], DiagonalA8H1[sq("h1")]);
    EXPECT_EQ(DiagonalA1H8[sq("a1")], DiagonalA1H8[sq("h8")]);
    EXPECT_EQ(KingHome[White], sq("e1"));
    EXPECT_EQ(KingHome[Black], sq("e8"));
    EXPECT_EQ(MailboxToSquare[21], sq("a1"));
    EXPECT_EQ(MailboxToSquare[98], sq("h8"));
    EXPECT_EQ(MailboxToSquare[20], -1);
}

// The square sets answer as the walks do: a knight's set holds the squares
// of its walk, and along every ray the nearest square of a set is the first
// one the walk steps on.
TEST_F(RayTablesTest, SquareSetsAgreeWithTheWalks) {
    for (int s = 0; s < 64; ++s) {
        uint64_t knight = 0;
        for (int u = NextDirection[RayKnight][s][s]; u != s; u = NextDirection[RayKnight][s][u]) knight |= squareBit(u);
        EXPECT_EQ(KnightReach[s], knight) << name(s);
        uint64_t king = 0;
        for (int u = 0; u < 64; ++u)
            if (Distance[s][u] == 1) king |= squareBit(u);
        EXPECT_EQ(KingReach[s], king) << name(s);
        for (int d = East; d <= SouthWest; ++d) {
            // Every second square of the ray, and the ray's far end alone.
            uint64_t alternate = 0, farEnd = 0;
            int n = 0, first = -1;
            for (uint64_t ray = Rays[d][s]; ray != 0; ray &= ray - 1, ++n) {
                const int u = std::countr_zero(ray);
                if (n % 2 == 0) alternate |= squareBit(u);
            }
            const int step = d == East ? 1 : d == North ? 8 : d == West ? -1 : d == South ? -8
                           : d == NorthWest ? 7 : d == NorthEast ? 9 : d == SouthEast ? -7 : -9;
            int last = -1;
            for (int u = s; Rays[d][u] != 0; u += step) {
                last = u + step;
                if (first < 0 && (squareBit(last) & alternate)) first = last;
            }
            if (last < 0) continue;
            farEnd = squareBit(last);
            EXPECT_EQ(nearestOnRay(d, farEnd), last) << name(s) << " direction " << d;
            EXPECT_EQ(nearestOnRay(d, alternate), first) << name(s) << " direction " << d;
        }
    }
}

TEST_F(RayTablesTest, EnPassantAttackers) {
    struct Case {
        const char *target, *a, *b;
    } cases[] = {{"e3", "d4", "f4"}, {"a6", "a6", "b5"}, {"h3", "g4", "h3"}, {"d6", "c5", "e5"}, {"e4", "e4", "e4"}};
    for (const Case& c : cases) {
        EXPECT_EQ(EpAttackerA[sq(c.target)], sq(c.a)) << c.target;
        EXPECT_EQ(EpAttackerB[sq(c.target)], sq(c.b)) << c.target;
    }
}

TEST_F(RayTablesTest, PawnAttackTargets) {
    EXPECT_EQ(PawnAttackA[White][sq("e4")], sq("f5"));
    EXPECT_EQ(PawnAttackB[White][sq("e4")], sq("d5"));
    EXPECT_EQ(PawnAttackA[Black][sq("e5")], sq("d4"));
    EXPECT_EQ(PawnAttackB[Black][sq("e5")], sq("f4"));
    EXPECT_EQ(PawnAttackA[White][sq("h4")], 64);
    EXPECT_EQ(PawnAttackB[White][sq("a4")], 64);
    EXPECT_EQ(PawnAttackA[Black][sq("a5")], 64);
    EXPECT_EQ(PawnAttackB[Black][sq("h5")], 64);
    EXPECT_EQ(PawnAttackA[White][sq("e8")], 64);
    EXPECT_EQ(PawnAttackB[Black][sq("e1")], 64);
}

}  // namespace brennik::test
