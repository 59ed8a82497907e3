// The UCI face: a second front end beside the xboard shell, chosen when the
// first line of the run is "uci". It keeps the game from the GUI's
// "position" lines, sets the clocks from "go" and runs the same driver; the
// driver, the game end, the output and the input poll call back here when
// protocol.uciMode is set.
#pragma once

#include <cstdint>

#include "board/position.h"

namespace brennik {

class Search;

// What the running "go" asked for, beyond what the clocks and the driver
// already hold.
struct UciSearch {
    uint8_t infinite = 0;    // "go infinite" (or a bare "go"): runs until "stop"
    uint8_t ponder = 0;      // "go ponder": runs until "ponderhit" or "stop"
    uint8_t released = 0;    // "stop" (or "quit") arrived: bestmove may be sent
    uint32_t nodeLimit = 0;  // "go nodes", in the counted nodes the info lines show; 0 for none
    int16_t mateMoves = 0;   // "go mate": a mate in at most this many moves ends the search; 0 for none
    uint8_t scoredInfo = 0;  // an "info" line with a score has gone out for this search
    uint64_t startMicros = 0;  // when "go" was read, on the microsecond clock
    int16_t searchMoveCount = 0;            // "go searchmoves": the root moves allowed, 0 for all
    uint16_t searchMoves[256] = {};         // their moveKeys
    uint8_t searchMovePromotion[256] = {};  // promotion kind, 0 for none
};

extern UciSearch uciSearch;

// Whether the first line of a run asks for UCI: "uci", with any blanks or
// tabs around it.
bool isUciGreeting(const char* line);

// The conversation after the first "uci" line, until "quit" or the end of
// input.
void uciLoop();

// A line that arrived while a search runs. Answers true when the next
// waiting line may be handled at once.
bool uciLineWhileSearching(char* line);

// The search has ended by itself; "go infinite" and "go ponder" must not
// answer before "stop" or "ponderhit": reads and handles lines until then.
void uciAwaitRelease();

// The poll mark after a poll at the current node count; sets stopRequested
// once the node limit is reached.
uint32_t uciNextPoll(Search& search);

// True when "go mate" asked for a shorter mate than the root score
// announces, so that the search must go on although it has found one.
bool uciSeeksShorterMate(int score);

// Drops the root moves that "go searchmoves" excluded from the segment
// [first, end) of the move tree; answers the new end.
int uciKeepSearchMoves(Move* tree, int first, int end);

// The text of one thinking line as "info ..." (without a line feed); the
// arguments as printThinkingLine takes them.
void uciInfoText(Search& search, char* line, int size, int score, const uint16_t* pv, const uint16_t* pvFlags,
                 int kind);

// The root move m, the n-th of its iteration, is about to be searched: a
// search that has run for a second tells the GUI.
void uciRootMove(Search& search, const Move& m, int n);

// "bestmove <move> [ponder <move>]" for move m of side, m made on the board
// when made is true; "bestmove 0000" when there is none (m.from == m.to).
// The ponder move is the principal variation's reply to m, when it is one
// and legal.
void uciBestMove(Search& search, int side, const Move& m, bool made, bool fromBook);

}  // namespace brennik
