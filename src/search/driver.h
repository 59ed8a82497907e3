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
    // Only entry 1 is used: the ordering bonus of the root move being
    // searched, which the evaluation credits to the engine's side.
    int16_t rootMoveBonus[49] = {};
};

extern DriverState driver;

void selectMove(int side, int mode);

}  // namespace brennik
