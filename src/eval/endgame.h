// The endgame evaluations of the last game stage. Each one fills
// PositionalScore (which already holds the side bonus), stores its result in
// the score cache and returns it, seen from side.
// Its functions are members of the evaluator (eval/evaluator.h).
#pragma once

#include <cstdint>

namespace brennik {

// Which branch and which special rule the last full endgame evaluation took
// (names for brennik-tool; reset by the driver in the last stage).
struct EndgameTrace {
    const char* branch;  // "none", "pawnless", "pawns" or "pieces"
    const char* rule;    // "none" or the special rule that decided the score
};

}  // namespace brennik
