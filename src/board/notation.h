// Conversions between the board and text: the FEN reader and the four texts
// of a move.
#pragma once

#include <cstdint>

namespace brennik {

// Sets up the position from a "setboard <FEN>" line: the first nine
// characters (the command word and its blank) are skipped. On any fault in
// the text the position is left exactly as it was and the answer is false.
bool readPosition(const char* text);

// The four forms rewritten by every moveToText call: 0 coordinate (e2e4,
// e7e8q), 1 short (Sf3, e4, ed, o-o), 2 with origin rank (S1f3, ed5, 0-0),
// 3 with origin file (Sgf3, O-O; empty for pawn moves).
struct MoveTextSet {
    char form[4][6];
};

extern MoveTextSet MoveTexts;

// Fills MoveTexts; forms 1 to 3 read the moving piece from the board, so
// they describe the move only before it is made.
void moveToText(int from, int to, uint32_t flags);

// The switch that picks the promotion letters of the coordinate form: the
// protocol's "fritz" flag, which the shell links in (shell/globals.cpp);
// until then it reads 0, the usual letters.
extern const uint8_t* fritzLettersSwitch;

}  // namespace brennik
