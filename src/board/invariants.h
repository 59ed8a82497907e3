// Debug check that every incrementally kept field of the position equals
// what a full rebuild computes (positionFaults and checkPosition, members of
// the board, board/board.h). Compiled out of release builds.
#pragma once

#include "board/board.h"

#ifdef BRENNIK_CHECKS
#define BRENNIK_CHECK_POSITION(board, where) (board).checkPosition(where)
#else
#define BRENNIK_CHECK_POSITION(board, where) ((void)0)
#endif
