// King safety: the castling flags it reads and writes, the full judgement of
// a king and the cheap estimate used by the lazy cut-off.
// Its functions are members of the evaluator (eval/evaluator.h).
#pragma once

#include <cstdint>

namespace brennik {

struct KingSafetyState {
    uint8_t CastlingPossible[2];  // set once per search by prepareEvaluation
    uint8_t CastlingPending[2];   // set by kingSafety, read by the development term
};

// Where a king wants to stand once the queens are off: [colour][square].
extern const int16_t KingEndgameSquare[2][64];

}  // namespace brennik
