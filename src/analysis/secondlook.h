// Which moves are judged a second time, deeper, before a mark is written:
// every move the first judgement marks, and every move after which the
// first judgement's scores fall for the mover by the time the mover is to
// move again, the loss the first search's horizon may have hidden.
#pragma once

#include <vector>

#include "analysis/gamejudge.h"

namespace brennik {

// A fall of the mover's winning chances from the position before its move
// to the position after the opponent's reply (both from the first
// judgement) that makes the move worth a second look: what the reply shows
// and the move's own judgement did not.
constexpr double SwingChances = 0.15;
// The same by the centipawn rule.
constexpr int SwingLoss = 100;

// For each move of j (whose second looks are not yet made): 1 when the
// first judgement marks it, 2 when only the fall after the reply asks for
// the second look, 0 when it gets none.
std::vector<char> secondLookMoves(const GameJudgement& j, JudgeRule rule);

}  // namespace brennik
