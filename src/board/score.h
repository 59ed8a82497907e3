// The score scale that the evaluation, the search, the book and the faces
// share: hundredths of a pawn from the side to move's view, with mates
// counted from the root. Every bound and marker on that scale is named here
// once, so that a mate test in the hash table and one in a thinking line
// cannot drift apart.
#pragma once

namespace brennik {

// A draw: repetition, the fifty-move rule, perpetual check, stalemate.
constexpr int DrawScore = 0;
// A side mated at ply p (the root is ply 1) scores p - MateScore.
constexpr int MateScore = 10000;
// Scores beyond +-MateBound are mates; the window of a search and the
// clamps of the extension tests stop there too.
constexpr int MateBound = 9000;
// The full search window runs from -ScoreLimit to ScoreLimit.
constexpr int ScoreLimit = 9999;
// A move that mates at once: the side to move at ply 2 is mated.
constexpr int MatesAtOnce = MateScore - 2;
// A root move that leaves its own king attacked, as if mated at ply 1; a
// move to play with this score means that there was no legal move.
constexpr int IllegalScore = 1 - MateScore;
// A move or node without a score yet, below every real score; also the
// futility value of a node where futility pruning is off.
constexpr int NoScore = -12000;

}  // namespace brennik
