// The move-selection driver: iterative deepening over the root moves.
#pragma once

#include <cstdint>

namespace brennik {

// Modes of selectMove.
constexpr int ModeThink = 1;   // normal search ending with a move, or analysis
constexpr int ModePonder = 2;  // search on the opponent's time
constexpr int ModeBook = 3;    // list the book moves ("bk")

struct DriverState {
    int iterationDepth = 0;
    int engineSide = 0;
    uint8_t maxDepth = 48;  // last iteration; "sd" sets it, a new game keeps it
    uint8_t gameOver = 0;   // the engine's move ended the game; a take-back clears it
    // Only entry 1 is used: the ordering bonus of the root move being
    // searched, which the evaluation credits to the engine's side.
    int16_t rootMoveBonus[49] = {};
};

extern DriverState driver;

void selectMove(int side, int mode);

}  // namespace brennik
