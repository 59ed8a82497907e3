// Passed pawns: the square rule, their terms with pieces on the board and in
// pawn endings, and the per-side results beside PassedPawnScore.
// Its functions that read the position are members of the evaluator
// (eval/evaluator.h).
#pragma once

#include <cstdint>

#include "board/position.h"

namespace brennik {

struct PassedPawnState {
    uint8_t ThreatCount[2];      // 1 for a side facing an enemy passer on its sixth rank or beyond
    int8_t QueeningSteps[2];     // moves an unstoppable pawn needs to promote; 20 for none
    int8_t QueeningSquare[2];
    int8_t LastPasserSquare[2];
};

// Pawn geometry seen from side c: the rank counted from c's own first rank,
// the step towards promotion and the promotion square of file f.
constexpr int relativeRank(int c, int s) { return c == White ? rankOf(s) : 7 - rankOf(s); }
constexpr int forward(int c) { return c == White ? 8 : -8; }
constexpr int promotionSquare(int c, int f) { return c == White ? f + 56 : f; }

}  // namespace brennik
