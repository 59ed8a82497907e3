// Standard algebraic notation as game databases write it (Nf3, exd5, O-O,
// e8=Q, Rad1+), read and written against the position on the board. The
// engine itself never needs it; the book builder reads games with it. The
// reader and writer (findSanMove, moveToSan, hasLegalMove) are members of the
// board (board/board.h).
#pragma once

#include <cstdint>

#include "board/position.h"

namespace brennik {

enum class SanResult : uint8_t { Found, Unreadable, Illegal, Ambiguous };

}  // namespace brennik
