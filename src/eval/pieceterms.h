// Knight, bishop, rook and queen terms and the counters they leave for king
// safety.
// Its functions are members of the evaluator (eval/evaluator.h).
#pragma once

#include <cstdint>

namespace brennik {

struct PieceTermState {
    uint8_t KingTropism[2];      // pressure of the side's pieces on the enemy king
    uint8_t BishopOnLight[2];
    uint8_t BishopOnDark[2];
    uint8_t RooksOnSeventh[2];   // rooks and queens credited on the seventh rank so far
    int8_t FirstRookFile[2];     // first rook met on a file without own pawns; -1 for none
};

}  // namespace brennik
