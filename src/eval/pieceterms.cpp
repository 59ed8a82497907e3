// Piece terms. Until they are written pieces score nothing beyond material.
#include "eval/pieceterms.h"

namespace brennik {

PieceTermState pieceTerms;

int16_t knightTerm(int, int) { return 0; }
int16_t bishopTerm(int, int) { return 0; }
int16_t rookTerm(int, int) { return 0; }
int16_t queenTerm(int, int) { return 0; }

int16_t endgameKnightTerm(int, int) { return 0; }
int16_t endgameBishopTerm(int, int) { return 0; }
int16_t endgameRookTerm(int, int) { return 0; }

}  // namespace brennik
