// The learning file BRENNIK.LRN: positions whose search results the engine
// remembers from game to game. Start-up opens the file (startup.learningFile).
#pragma once

namespace brennik {

// Loads every learned position into the transposition tables. Not built
// yet: it does nothing.
void loadLearning();

}  // namespace brennik
