// The attack test: the engine's only check and legality test.
#pragma once

namespace brennik {

// True when a piece of colour `by` attacks square s; whatever stands on s
// does not matter.
bool isAttacked(int s, int by);

// Whether side's king is attacked.
bool inCheck(int side);

}  // namespace brennik
