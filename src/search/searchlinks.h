// What the search needs from the layers above it: the input poller and the
// thinking line and log of the shell, the protocol flags and clocks it
// reads, the book at the root and the end of the move (game services), and
// the UCI face's say in the root list and the stop. They reach the search as
// the fields of searchLinks, which the shell fills when it is linked in
// (shell/globals.cpp); until then the search runs alone: no input, no
// output, no book, no move played, on clocks and flags of its own. The
// poller, the thinking line and the UCI face work on the session's search
// (shell/mainsearch.h), the only one that calls them.
#pragma once

#include <cstdint>

#include "board/position.h"
#include "board/searchcontrol.h"
#include "search/timecontrol.h"

namespace brennik {

class Search;

// The thinking-line mark that lets a line past the thinking line's filters.
constexpr uint16_t ForceThinkingLine = 32;

struct SearchLinks {
    // Input while a search runs (mode 1 from the nodes, 2 from the root).
    void (*pollInput)(Search& search, int mode);
    // A thinking line of the given kind and a line of the game log.
    void (*printThinkingLine)(Search& search, int score, const uint16_t* pv, const uint16_t* pvFlags, int kind);
    void (*logPrintf)(const char* format, ...);

    // The session's records: read, except that every search clears the
    // ponder move (think mode) and the thinking-line mark, and the clock
    // step counts the moves of a period down.
    const uint8_t* analyzeMode;
    const uint8_t* fritzMode;
    const uint8_t* uciMode;
    const uint8_t* logEnabled;
    uint16_t* ponderMove;
    uint16_t* thinkingPrinted;  // ForceThinkingLine: the next line passes the filters
    TimeControl* clocks;

    // The opening book at the root: cleared at the start of each search,
    // asked for each legal root move when its gate is open, and then asked
    // for its choice (mode 3 lists it); false when it chose nothing. The
    // book and the end of the move read the position of the search that
    // asks, which it passes.
    void (*clearBookCandidates)();
    bool (*bookGateOpen)(Search& search, int mode);
    void (*consultBookMove)(Search& search, int side, int from, int to, int rootEval);
    bool (*bookChoice)(Search& search, int mode, int side, uint16_t& key);
    // Plays and announces the move the driver chose.
    void (*finishMove)(Search& search, int side, Move toPlay, bool fromBook);

    // The UCI face: "go searchmoves", "go mate", the report of the root move
    // being searched, and the wait of a ponder or infinite search for its
    // release.
    int (*uciKeepSearchMoves)(Move* tree, int first, int end);
    void (*uciRootMove)(Search& search, const Move& m, int n);
    bool (*uciSeeksShorterMate)(int score);
    void (*uciAwaitRelease)();
};

extern SearchLinks searchLinks;

}  // namespace brennik
