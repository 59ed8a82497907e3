// The attack test, the engine's only check and legality test: isAttacked
// and inCheck, members of the board (board/board.h).
#pragma once

#include "board/board.h"
