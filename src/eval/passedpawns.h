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

// Middlegame passed-pawn terms into PassedPawnScore of both sides.
void passedPawnTerms();

}  // namespace brennik
