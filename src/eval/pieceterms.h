// Knight, bishop, rook and queen terms and the counters they leave for king
// safety.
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

extern PieceTermState pieceTerms;

// Middlegame terms of side's piece on square s; they may add to
// MobilityScore and the counters above.
int16_t knightTerm(int side, int s);
int16_t bishopTerm(int side, int s);
int16_t rookTerm(int side, int s);
int16_t queenTerm(int side, int s);

// The middlegame term of whatever knight, bishop, rook or queen of side
// stands on s; 0 for any other square.
int16_t pieceTerm(int side, int s);
// Adds the middlegame term and the loose value of each of side's knights,
// bishops, rooks and queens to its PieceScore and LooseMaterialScore, from
// its last list entry down (the order the counters above are met in).
void addPieceTerms(int side);
// The counters above as a full evaluation starts them: no bishop seen, no
// rook on the seventh or on a file yet, no tropism.
void resetPieceTerms();

// The simpler terms of the endings with pieces (the queen's is 0).
int16_t endgameKnightTerm(int side, int s);
int16_t endgameBishopTerm(int side, int s);
int16_t endgameRookTerm(int side, int s);

}  // namespace brennik
