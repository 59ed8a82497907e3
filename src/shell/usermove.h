// Changing the game at the user's request: the opponent's moves, edit mode
// and taking moves back.
#pragma once

#include <cstdint>

namespace brennik {

struct GameStatus {
    // The game began at the standard starting position (the book is used
    // only then); edit mode clears it.
    int16_t fromStartPosition = 1;
};

extern GameStatus gameStatus;

// Plays the move that text names, in any of the engine's own move forms, for
// sideToMove. Answers 1 when a legal move was played, else 0 (silently). The
// caller flips sideToMove.
int enterUserMove(char* text);

// Edit mode: reads placement lines from standard input up to ".".
void editPosition();

// Takes back the last move of the game; the caller checks gameCount.
void takeBackMove();

// The "castle" argument: removes one castling right, or nothing.
void removeCastlingRight(const char* token);

// The square named by an "ep" argument when it lies on rank 3 or 6, else -1.
int epSquareFromText(const char* token);

}  // namespace brennik
