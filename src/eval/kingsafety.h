// King safety: the castling flags it reads and writes, the full judgement of
// a king and the cheap estimate used by the lazy cut-off.
#pragma once

#include <cstdint>

namespace brennik {

struct KingSafetyState {
    uint8_t CastlingPossible[2];  // set once per search by prepareEvaluation
    uint8_t CastlingPending[2];   // set by kingSafety, read by the development term
};

extern KingSafetyState kingSafetyState;

// Where a king wants to stand once the queens are off: [colour][square].
extern const int16_t KingEndgameSquare[2][64];

// Safety of side's king (usually negative); credits the attacker's
// KingPressureScore and the defender's ThreatCount.
int16_t kingSafety(int side);
// Adds each side's king-danger estimate to LazyKingDanger.
void lazyKingDanger();

}  // namespace brennik
