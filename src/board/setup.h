// Building the fixed board tables once, and putting the pieces on their
// starting squares for a fresh game.
#pragma once

namespace brennik {

// Hash words, distance and walk tables; once per process.
void buildBoardTables();

// The starting position with fresh counters: no moves played, white to move,
// no castling done, piece and capture values for the given knowledge setting.
void setStartPosition(bool knowledgeOff = false);

}  // namespace brennik
