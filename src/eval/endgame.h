// The endgame evaluations of the last game stage. Each one fills
// PositionalScore (which already holds the side bonus), stores its result in
// the score cache and returns it, seen from side.
#pragma once

#include <cstdint>

namespace brennik {

// Which branch and which special rule the last full endgame evaluation took
// (names for brennik-tool; reset by the driver in the last stage).
struct EndgameTrace {
    const char* branch;  // "none", "pawnless", "pawns" or "pieces"
    const char* rule;    // "none" or the special rule that decided the score
};

extern EndgameTrace endgameTrace;

// No pawn on the board; may answer 0 for a dead draw without storing.
int16_t pawnlessEnding(int side, int matDiff);
// Pawns and kings only.
int16_t pawnEnding(int side, int matDiff);
// Pieces and pawns, with its own lazy cut-off against alpha and beta.
int16_t pieceEnding(int side, int matDiff, int alpha, int beta);

// The pieces-only rules: fills PositionalScore of both sides.
void noPawnEnding(int side);
// Value (>= 0) of stronger's lone pawn on q against the bare king.
int16_t kingPawnKing(int stronger, int q);
// Rook-ending knowledge added to PositionalScore.
void rookEnding(int stronger, int weaker, int strongerKing, int weakerKing);

// The side with more material; black when both have the same.
int strongerSide();

}  // namespace brennik
