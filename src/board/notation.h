// Conversions between the board and text: the FEN reader and the four texts
// of a move.
#pragma once

#include <cstdint>

namespace brennik {

// The four forms rewritten by every moveToText call (readPosition and
// moveToText are members of the board, board/board.h): 0 coordinate (e2e4,
// e7e8q), 1 short (Sf3, e4, ed, o-o), 2 with origin rank (S1f3, ed5, 0-0),
// 3 with origin file (Sgf3, O-O; empty for pawn moves).
struct MoveTextSet {
    char form[4][6];
};

// Which castling rules a position text is read under: standard chess
// (rights only for kings on e1/e8 with rooks in the corners), Chess960
// (castling written as the king taking its rook), or whichever the text's
// castling field calls for: Chess960 as soon as a right is not a standard
// one.
enum class CastlingRules : uint8_t { Standard, Chess960, FromField };

// The switch that picks the promotion letters of the coordinate form: the
// protocol's "fritz" flag, which the shell links in (shell/globals.cpp);
// until then it reads 0, the usual letters.
extern const uint8_t* fritzLettersSwitch;

}  // namespace brennik
