// Square tables written once from white's side (rank 1 first) and read by
// either colour: black's half is white's mirrored across the middle of the
// board (square s reads white's s ^ 56). Square names and the side-relative
// square and rank for the terms that look at fixed squares.
#pragma once

#include <cstdint>

namespace brennik {

struct SideSquareTable {
    int8_t t[2][64];  // [colour][square]
};

constexpr SideSquareTable mirroredTable(const int8_t (&white)[64]) {
    SideSquareTable p{};
    for (int s = 0; s < 64; ++s) {
        p.t[0][s] = white[s];
        p.t[1][s] = white[s ^ 56];
    }
    return p;
}

// In a namespace of their own, so that a file with names of its own for a
// few squares can still include this header.
namespace squares {
enum SquareName : int8_t {
    A1, B1, C1, D1, E1, F1, G1, H1,
    A2, B2, C2, D2, E2, F2, G2, H2,
    A3, B3, C3, D3, E3, F3, G3, H3,
    A4, B4, C4, D4, E4, F4, G4, H4,
    A5, B5, C5, D5, E5, F5, G5, H5,
    A6, B6, C6, D6, E6, F6, G6, H6,
    A7, B7, C7, D7, E7, F7, G7, H7,
    A8, B8, C8, D8, E8, F8, G8, H8,
};
}  // namespace squares

// Side c's form of a square named from white's side.
constexpr int sideSquare(int c, int s) { return c == 0 ? s : s ^ 56; }
// Side c's rank index counted from its own first rank.
constexpr int sideRank(int c, int rank) { return c == 0 ? rank : 7 - rank; }

}  // namespace brennik
