// The search's links upward, first to stand-ins that do nothing, so that a
// search without the session above it still runs.
#include "search/searchlinks.h"

namespace brennik {

namespace {

// Fills the link table with do-nothing functions and private flags and clocks, so the search can
// call or read through any link without first testing it for null.
void noPoll(Search&, int) {}
void noLine(Search&, int, const uint16_t*, const uint16_t*, int) {}
void noLog(const char*, ...) {}
void noBook() {}
bool bookClosed(Search&, int) { return false; }
void noConsult(Search&, int, int, int, int) {}
// Leaves key unwritten; the false result tells the caller there is no choice to read.
bool noChoice(Search&, int, int, uint16_t&) { return false; }
void noFinish(Search&, int, Move, bool) {}
// Returns end unchanged, so the root list keeps its length: with end 30 it stays 30.
int allMoves(Move*, int, int end) { return end; }
void noRootMove(Search&, const Move&, int) {}
bool noShorterMate(int) { return false; }
void noRelease() {}

// One zero byte serves all four mode flags, since the links to them are pointers to const; the two
// words below must be writable because each search clears them.
const uint8_t Off = 0;
uint16_t ponderMove = 0;
uint16_t thinkingPrinted = 0;
TimeControl clocks;

}  // namespace

// The initializers must keep the field order of SearchLinks, and a field left out would be a null
// pointer.
SearchLinks searchLinks{
    .pollInput = noPoll,
    .printThinkingLine = noLine,
    .logPrintf = noLog,
    .analyzeMode = &Off,
    .fritzMode = &Off,
    .uciMode = &Off,
    .logEnabled = &Off,
    .ponderMove = &ponderMove,
    .thinkingPrinted = &thinkingPrinted,
    .clocks = &clocks,
    .clearBookCandidates = noBook,
    .bookGateOpen = bookClosed,
    .consultBookMove = noConsult,
    .bookChoice = noChoice,
    .finishMove = noFinish,
    .uciKeepSearchMoves = allMoves,
    .uciRootMove = noRootMove,
    .uciSeeksShorterMate = noShorterMate,
    .uciAwaitRelease = noRelease,
};

}  // namespace brennik
