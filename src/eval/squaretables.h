// Tables by square written once from white's side, as a board is drawn (rank
// 8 on the first line, the a-file first), and read by colour: black's entry
// of a square is white's entry of the square mirrored across the middle of
// the board. Square names for the terms that look at fixed squares.
#pragma once

#include <array>
#include <cstdint>

namespace brennik {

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

template <typename T>
using SquareTable = std::array<std::array<T, 64>, 2>;

// [colour][square] from the white grid as printed (rank 8 first).
template <typename T>
constexpr SquareTable<T> byColour(const std::array<T, 64>& grid) {
    SquareTable<T> t{};
    for (int s = 0; s < 64; ++s) {
        t[0][s] = grid[(7 - (s >> 3)) * 8 + (s & 7)];
        t[1][s ^ 56] = t[0][s];
    }
    return t;
}

}  // namespace brennik
