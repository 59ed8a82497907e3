// The evaluation driver: material-only answers, the side bonus, the score
// cache, the lazy cut-off and the full evaluation that sums every term; the
// game stage the terms weight themselves by.
// Its functions but stageOf are members of the evaluator (eval/evaluator.h).
#pragma once

#include <cstdint>

#include "board/board.h"
#include "board/position.h"

namespace brennik {

// The per-side accumulators of one evaluation (index = colour) and its
// results. Everything but GameStage is overwritten by each call.
struct EvalState {
    int8_t GameStage;    // 0 opening, 1 early middlegame, 2 late middlegame, 3 endgame
    int8_t threatCode;   // 0 after a material-only or lazy answer

    int16_t SideBonus[2];          // side-to-move and search dependent, outside the cache in stages 0-2
    int16_t PositionalScore[2];    // sum of the cached positional terms
    int16_t LazyKingDanger[2];     // cheap king-danger guess for the lazy cut-off
    int16_t PawnScore[2];          // pawn structure plus dynamic pawn terms
    int16_t PassedPawnScore[2];
    int16_t LooseMaterialScore[2]; // attacked and under-defended material
    int16_t PieceScore[2];         // knight, bishop, rook and queen terms, bishop pair
    int16_t MobilityScore[2];
    int16_t KingSafetyScore[2];    // the side's own king, never positive
    int16_t KingPressureScore[2];  // pressure on the enemy king
    int16_t ControlScore[2];       // square control of the side's pieces
};

// Stage from the non-pawn material of both sides (kings count 0).
int stageOf(int nonPawnMaterial);

}  // namespace brennik
