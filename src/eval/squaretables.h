// Square tables written once from white's side (rank 1 first) and read by
// either colour: black's half is white's mirrored across the middle of the
// board (square s reads white's s ^ 56).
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

}  // namespace brennik
