// What the engine prints while it thinks and when it moves, and the game log.
#pragma once

#include <cstdint>

#include "search/searchlinks.h"

namespace brennik {

class Search;

struct ThinkingOutput {
    // 0 at the start of a search, 1 once a line was printed; the end of the
    // move sets ForceThinkingLine (search/searchlinks.h) for a line that
    // must pass the filters.
    uint16_t thinkingPrinted = 0;
    // With several lines under xboard: the first move of the last finished
    // iteration's best line, and the search that printed it.
    uint16_t reportedBest = 0;
    uint32_t reportedIn = 0;
};

extern ThinkingOutput thinking;

// One line of progress: depth, score, time, nodes and the expected line.
// pv and pvFlags are indexed from 1 and end at the first 0 move; kind 0 or
// above 7 is a plain progress line.
void printThinkingLine(Search& search, int score, const uint16_t* pv, const uint16_t* pvFlags, int kind);

// xboard writes a Chess960 castling as O-O or O-O-O: the coordinate form of
// MoveTexts becomes that when the move (flags) is one.
void xboardCastlingText(Search& search, uint32_t flags);

// "n. ... move" for the move just played; MoveTexts must hold its texts.
void announceMove(Search& search, int from, int to);

// Writes to the game log and flushes it, when logging is on and a log is open.
void logPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace brennik
