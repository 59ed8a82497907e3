// The end of a think-mode search: game-end marks, the move played and
// announced, resignation, draw offer and result lines, the move's
// statistics and the clock step.
#pragma once

#include "board/position.h"

namespace brennik {

class Search;

// Plays toPlay (the driver's choice for side; score and flags as the search
// left them) and finishes the move. fromBook: chosen by the book without a
// search.
void finishMove(Search& search, int side, Move toPlay, bool fromBook);

}  // namespace brennik
