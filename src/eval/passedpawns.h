// Passed pawns: the per-side results beside PassedPawnScore.
#pragma once

#include <cstdint>

namespace brennik {

struct PassedPawnState {
    uint8_t ThreatCount[2];      // 1 for a side facing an enemy passer on its sixth rank or beyond
    int8_t QueeningSteps[2];     // moves an unstoppable pawn needs to promote; 20 for none
    int8_t QueeningSquare[2];
    int8_t LastPasserSquare[2];
};

extern PassedPawnState passedPawns;

// 1 when the enemy king stops side's passed pawn on square s by the square
// rule (a pawn on its second rank judged from its third), 0 when the pawn
// outruns it or is escorted home.
int kingCatchesPawn(int side, int s);
// Middlegame passed-pawn terms into PassedPawnScore of both sides.
void passedPawnTerms();
// The pawn-ending form: also finds QueeningSteps and QueeningSquare.
void pawnEndingPassers();

}  // namespace brennik
