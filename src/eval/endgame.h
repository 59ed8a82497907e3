// The endgame evaluations of the last game stage. Each one fills
// PositionalScore (which already holds the side bonus), stores its result in
// the score cache and returns it, seen from side.
#pragma once

#include <cstdint>

namespace brennik {

// No pawn on the board; may answer 0 for a dead draw without storing.
int16_t pawnlessEnding(int side, int matDiff);
// Pawns and kings only.
int16_t pawnEnding(int side, int matDiff);
// Pieces and pawns, with its own lazy cut-off against alpha and beta.
int16_t pieceEnding(int side, int matDiff, int alpha, int beta);

}  // namespace brennik
