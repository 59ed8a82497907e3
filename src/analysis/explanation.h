// A marked move explained in words, from the search and the evaluation
// alone: the material and the groups of evaluation terms at the end of the
// engine's line against the end of the line after the move played.
#pragma once

#include <string>

#include "analysis/annotation.h"
#include "analysis/gamejudge.h"

namespace brennik {

// A term group's change counts from this many centipawns on; for an
// inaccuracy, whose loss is small, only a change of the larger size is
// clear enough to name.
constexpr int ExplainedTermChange = 25;
constexpr int ClearTermChange = 50;

// The comment's text for move i, judged mj ("Mistake: ... Better was 14.
// Rc1."); empty for a good move, an inaccuracy that no clear change
// explains, or when the lines' ends were not evaluated.
std::string explanation(const GameJudgement& j, size_t i, const MoveJudgement& mj);

}  // namespace brennik
