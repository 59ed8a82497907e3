// Playing and taking back moves, and castling.
#pragma once

#include "board/position.h"

namespace brennik {

// Plays m for side; m must come from a generator (or carry the same flags).
// Neither changes sideToMove or ply.
void makeMove(int side, const Move& m);
// Takes back the move of the top GameEntry; only from, to and flags are read.
void unmakeMove(int side, const Move& m);

// mode 0: may the king castle from kingFrom to kingTo now; 1: play it;
// 2: take it back. Modes 1 and 2 answer true.
bool castle(int side, int kingFrom, int kingTo, int mode);

}  // namespace brennik
