// Leaf counts of the legal move tree, the standard check of the generators
// and of make/unmake: perft, perftBulk and countLegalMoves, members of the
// board (board/board.h).
#pragma once

#include "board/board.h"
