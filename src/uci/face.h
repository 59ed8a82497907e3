// What the files of the UCI face share among themselves: printing, the
// options, the game kept from "position" lines and the "go" command.
#pragma once

#include "board/position.h"

namespace brennik {

// Prints one line (a line feed is added), flushes, and writes it to the
// game log.
void uciSay(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The answer to "uci": the engine's name and author, its options, "uciok".
void uciIdentify();

// "Move Overhead": milliseconds kept back from the clock for the GUI's and
// the network's lag.
constexpr int DefaultMoveOverhead = 10;
extern int uciMoveOverhead;

// "setoption name <id> [value <x>]": sets an option for this run, or answers
// "info string" with the reason and changes nothing.
void uciSetOption(const char* line);

// The endgame-table options (uci/tablebaseoptions.cpp), listed only when
// the build has the tables; the setter answers false for a name not theirs.
void uciTablebaseOptions();
bool uciTablebaseSetOption(const char* name, const char* line);

// Settings that wait for the next "isready" or "go" (the table size).
void uciApplyPendingOptions();

// The conversation begins: no game from "position" lines yet (the board is
// the one start-up set up).
void uciForgetGame();

// "ucinewgame": a new game with the tables cleared.
void uciNewGame();

// "position startpos|fen <FEN> [moves ...]": sets up the game; a line cut
// for its length (cut) or with a bad move is taken up to that move, with an
// "info string". A line without a usable start leaves nothing to search.
void uciPosition(const char* line, bool cut);

// The last "position" line named no usable start: "go" answers
// "bestmove 0000".
bool uciPositionRefused();

// Takes back the engine's moves played since the last "position" line.
void uciBackToPosition();

// "go ...": the clocks and limits, then the search; "bestmove" is printed
// before it returns.
void uciGo(const char* line);

// "UCI_Chess960": positions are read and castling is written (king takes its
// own rook, e1h1) under Chess960 rules. Off: standard chess, e1g1.
extern int uciChess960;
// The rules have changed: the next "position" line sets the game up afresh.
void uciRulesChanged();

// The knowledge setting has changed: new piece values, the board's sums
// rebuilt, and the next "position" line sets the game up from its start.
void uciPieceValuesChanged();

// Squares and promotion kind (0 none, 2..5) of a coordinate move text;
// false when the text is no coordinate move.
bool moveFromText(const char* text, int& from, int& to, int& promotion);

// The legal move from-to (promoting to kind promotion, 0 for none) of the
// side to move, or false. Uses the move tree's first segment.
bool findLegalMove(int from, int to, int promotion, Move& out);

// Case-insensitive comparison of two words.
bool sameWord(const char* a, const char* b);

}  // namespace brennik
