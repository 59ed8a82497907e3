// Standard algebraic notation as game databases write it (Nf3, exd5, O-O,
// e8=Q, Rad1+), read and written against the position on the board. The
// engine itself never needs it; the book builder reads games with it.
#pragma once

#include <cstdint>

#include "board/position.h"

namespace brennik {

enum class SanResult : uint8_t { Found, Unreadable, Illegal, Ambiguous };

// Finds the legal move of side that text names; check and mate marks and
// trailing !/? annotations are allowed. Generates at the current ply.
SanResult findSanMove(int side, const char* text, Move& move);

// Writes the SAN of legal move m of side (with + or #) into out (at least
// 10 bytes). Generates at the current ply and the one above it.
void moveToSan(int side, const Move& m, char* out);

// Whether side has a legal move. Generates at the current ply.
bool hasLegalMove(int side);

}  // namespace brennik
