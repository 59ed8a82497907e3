// The learning file BRENNIK.LRN: positions whose search results the engine
// remembers from game to game. Start-up opens the file (startup.learningFile).
#pragma once

#include "board/position.h"

namespace brennik {

// Loads every learned position into the transposition tables. Not built
// yet: it does nothing.
void loadLearning();

// After a search in think mode, before the chosen move is made: remembers
// the root position's result. passBest is the best score of the driver's
// preliminary pass. Not built yet: it does nothing.
void writeLearning(int side, const Move& move, int score, int passBest);

}  // namespace brennik
