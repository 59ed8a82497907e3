// Building the fixed board tables once, and putting the pieces on their
// starting squares for a fresh game.
#pragma once

#include "board/board.h"

namespace brennik {

// Hash words, distance and walk tables; once per process.
void buildBoardTables();

}  // namespace brennik
