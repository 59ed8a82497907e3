// The picture of a game as players know it from analysis boards: the
// engine's evaluation move by move on the scale of winning chances, White's
// share of the game filled from below and Black's from above, the marked
// moves in three colours with the mistakes and blunders named, mates at
// the edge with their count, and both sides' summaries under the title.
#pragma once

#include <string>
#include <vector>

#include "analysis/annotation.h"
#include "analysis/gamejudge.h"
#include "game/pgnreader.h"

namespace brennik {

// The whole SVG document for the game, its moves marked by rule.
std::string evalCurveSvg(const PgnGame& game, const GameJudgement& j, JudgeRule rule = JudgeRule::WinningChances);

// The file name for game number n (from 1): its number and players, in
// letters, digits, '-' and '_' only.
std::string curveFileName(int n, const PgnGame& game);

// Text as XML character data: markup characters escaped, and bytes that are
// no valid UTF-8, or control characters XML forbids, replaced by '?'; a tab
// becomes a space.
std::string xmlText(const std::string& text);

}  // namespace brennik
