// Endgame evaluations. Until their rules are written each one scores the
// material and the side bonus and caches that.
#include "eval/endgame.h"

#include "eval/evaluate.h"
#include "eval/scoretable.h"

namespace brennik {

namespace {

int16_t materialAndBonus(int side, int matDiff) {
    const int other = side ^ 1;
    auto score = int16_t(matDiff + evalState.PositionalScore[side] - evalState.PositionalScore[other]);
    storeScore(scoreKeyOf(side), score, evalState.threatCode);
    return score;
}

}  // namespace

int16_t pawnlessEnding(int side, int matDiff) { return materialAndBonus(side, matDiff); }

int16_t pawnEnding(int side, int matDiff) { return materialAndBonus(side, matDiff); }

int16_t pieceEnding(int side, int matDiff, int, int) { return materialAndBonus(side, matDiff); }

void noPawnEnding(int) {}

int16_t kingPawnKing(int, int) { return 0; }

void rookEnding(int, int, int, int) {}

}  // namespace brennik
