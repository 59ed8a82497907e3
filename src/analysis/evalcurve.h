// The picture of a game: the engine's evaluation move by move as an SVG
// curve, White's advantage upwards, with the mistakes and blunders marked.
#pragma once

#include <string>
#include <vector>

#include "analysis/annotation.h"
#include "analysis/gamejudge.h"
#include "game/pgnreader.h"

namespace brennik {

// Evaluations beyond this many pawns, mates included, are drawn at it.
constexpr int CurveClampPawns = 10;

// The whole SVG document for the game.
std::string evalCurveSvg(const PgnGame& game, const GameJudgement& j);

// The file name for game number n (from 1): its number and players, in
// letters, digits, '-' and '_' only.
std::string curveFileName(int n, const PgnGame& game);

// Text as XML character data: markup characters escaped, and bytes that are
// no valid UTF-8, or control characters XML forbids, replaced by '?'; a tab
// becomes a space.
std::string xmlText(const std::string& text);

}  // namespace brennik
