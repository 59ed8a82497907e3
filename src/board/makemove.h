// Playing and taking back moves, and castling: makeMove, unmakeMove and
// castle, members of the board (board/board.h).
#pragma once

#include "board/board.h"
