// Precomputed walks for every piece type and square, and the small geometry
// tables (distances, shades, diagonals, en-passant attackers).
#pragma once

#include <array>
#include <bit>
#include <cstdint>

namespace brennik {

// Ray types index the walk tables: pawns of the two colours walk in opposite
// directions, every other piece uses its PieceKind.
enum RayTypeCode : int8_t { RayNone = 0, RayWhitePawn = 1, RayKnight = 2, RayBishop = 3, RayRook = 4,
                            RayQueen = 5, RayKing = 6, RayBlackPawn = 7 };

extern const int8_t RayType[2][8];
extern const std::array<int8_t, 120> MailboxToSquare;

// [ray type][piece square][current square]: on an empty square continue with
// NextSquare, on an occupied one jump to the next ray with NextDirection. The
// piece's own square ends the walk.
// A piece's two rows lie side by side, so that its walk reads two
// neighbouring cache lines of one page rather than lines of two pages 32 KB
// apart. NextSquare[t][s] and NextDirection[t][s] still name the rows.
struct alignas(64) WalkRows {
    uint8_t next[64];
    uint8_t direction[64];
};
extern WalkRows WalkTable[8][64];
template <bool Direction>
struct WalkView {
    struct Kind {
        int t;
        uint8_t (&operator[](int s) const)[64] { return Direction ? WalkTable[t][s].direction : WalkTable[t][s].next; }
    };
    Kind operator[](int t) const { return Kind{t}; }
};
inline constexpr WalkView<false> NextSquare{};
inline constexpr WalkView<true> NextDirection{};

// [colour][square]: the squares a pawn there could take on, all squares when
// its push would promote. Where none of them is occupied the pawn has no
// capture and no promotion to offer.
extern uint64_t PawnCaptureNeed[2][64];

// The squares a king on s steps to, from its walk over an empty board.
extern uint64_t KingReach[64];

extern int16_t Distance[64][64];
extern int16_t TaxiDistance[64][64];
extern const std::array<int8_t, 64> SquareColor;
extern const std::array<int8_t, 64> DiagonalA8H1;
extern const std::array<int8_t, 64> DiagonalA1H8;
extern const int8_t KingHome[2];
extern const std::array<int8_t, 64> EpAttackerA;
extern const std::array<int8_t, 64> EpAttackerB;

// Looked up from the target's side, [s][f]: bit k is set when a piece of
// kind k (knight, bishop, rook, queen) on f reaches s over an empty board,
// and the step that leads from s towards f along their common line (0 when
// they share none).
using SquarePairTable = std::array<std::array<uint8_t, 64>, 64>;
using SquareStepTable = std::array<std::array<int8_t, 64>, 64>;
extern const SquarePairTable ReachKinds;
extern const SquareStepTable LineStep;
// The squares from which a knight or a queen reaches s over an empty board.
extern const std::array<uint64_t, 64> ReachFrom;

// The squares beyond s in each direction, in the order the walk tables take
// the directions. Along the directions that step up the board the nearest
// square is the lowest of the set, along the others the highest.
enum RayDirection : int8_t { East, North, West, South, NorthWest, NorthEast, SouthEast, SouthWest };
extern const std::array<std::array<uint64_t, 64>, 8> Rays;
constexpr bool RayStepsUp[8] = {true, true, false, false, true, true, false, false};
// The square of a non-empty subset of a ray in direction d that lies
// nearest to the ray's start.
inline int nearestOnRay(int d, uint64_t set) {
    return RayStepsUp[d] ? std::countr_zero(set) : 63 - std::countl_zero(set);
}
// The square that stands in for the blocker of an empty ray in direction d:
// the corner its scan reaches last, beyond which no ray goes.
constexpr uint64_t farCorner(int d) { return RayStepsUp[d] ? uint64_t(1) << 63 : 1; }
// The squares a knight on s reaches.
extern const std::array<uint64_t, 64> KnightReach;

void buildRayTables();
void buildDistanceTables();

}  // namespace brennik
