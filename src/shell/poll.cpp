// Input while a search runs: the poll that keeps the elapsed time current,
// and the handling of the few commands that matter during a search (the
// opponent's move while pondering, "?", "exit", "quit", "force", the clock
// commands and the analysis status "."; under the second protocol generation
// also "ping" and the informational words). Everything else stays in CBuf
// for the command loop. Under UCI the lines go to the UCI face instead.
#include <cstdio>
#include <cstring>

#include "board/board.h"
#include "platform/platform.h"
#include "search/driver.h"
#include "search/helpers.h"
#include "search/searchstate.h"
#include "shell/clocks.h"
#include "shell/commands.h"
#include "shell/input.h"
#include "shell/mainsearch.h"
#include "shell/output.h"
#include "shell/polling.h"
#include "shell/protocol.h"
#include "shell/protocol2.h"
#include "uci/uci.h"

namespace brennik {


void handleInputWhileThinking();

namespace {

constexpr uint32_t PollInterval = 50000;
// "." polls again before it reports; each of those nested polls may meet
// another "." in CBuf. The nesting is bounded so that a flood of "." lines
// cannot exhaust the stack; past the bound the lines wait for the outer loop.
constexpr int MaxNesting = 4;

char interruptLine[MaxNesting + 1][LineSize];
int nesting = 0;

// The processor time at the start of the search it was read in ("nps 0").
uint64_t processorAtStart = 0;
uint32_t processorReadIn = 0;

// Under "nps N" the time is the counted nodes (as the thinking lines show
// them) over N; under "nps 0" the processor time since the search began.
void refreshElapsed(Search& search) {
    const int32_t rate = xboardSession.nodeRate;
    if (rate > 0 && !protocol.uciMode) {
        const uint64_t counted = 2ull * (search.nodeCount + helperNodes());
        const uint64_t e = counted * 100u / uint32_t(rate);
        control.elapsed = int32_t(e > 0x7FFFFFFF ? 0x7FFFFFFF : e);
        return;
    }
    if (rate == 0 && !protocol.uciMode) {
        const uint64_t now = processorMilliseconds();
        if (processorReadIn != search.driver.searchNumber) {
            processorReadIn = search.driver.searchNumber;
            processorAtStart = now;
        }
        control.elapsed = int32_t((now - processorAtStart) / 10);
        return;
    }
    int32_t now = int32_t(tickCount() / 10);
    int32_t e = now - control.searchStart;
    control.elapsed = e < 0 ? 0 : e;
}

// Nodes to the next poll: under "nps N" about one centisecond of the
// engine's node time.
uint32_t pollInterval() {
    const int32_t rate = xboardSession.nodeRate;
    if (rate <= 0) return PollInterval;
    const uint32_t centisecond = uint32_t(rate) / 200u;
    return centisecond < 1 ? 1 : centisecond < PollInterval ? centisecond : PollInterval;
}

// Input has ended: the GUI is gone. A search that would never end by itself
// stops; the command loop then ends the program.
void inputEnded() {
    protocol.quitRequested = 1;
    if (control.pondering) control.stopRequested = 1;
}

void analysisStatus() {
    pollInput(mainSearch, 1);
    std::printf("stat01: %ld %lu %d %d %d \n", long(control.elapsed),
                (unsigned long)(2u * uint32_t(mainSearch.nodeCount + helperNodes())),
                mainSearch.driver.iterationDepth + 2, mainSearch.driver.rootMoveCount - mainSearch.driver.rootMoveIndex,
                int(mainSearch.driver.rootMoveCount));
    std::fflush(stdout);
}

// A ponder search took its allotment from the engine's clock as it stood
// before the engine's previous move; the "time" line that comes with the
// opponent's move tells what is really left. Once the ponder search has
// become the real one, it must not plan past half of that, or a clock
// nearly spent at the end of a period would run out.
uint32_t clockSeenIn = 0;  // the search that received "time"
uint32_t hitIn = 0;        // the search that a ponder hit turned into the real one
// The search during which a command for the loop was put back into CBuf
// while the engine thinks on its own move: the lines behind it wait too.
uint32_t heldIn = 0;
bool holding = false;

void keepWithinFreshClock() {
    const TimeControl& tc = timeControl;
    if (clockSeenIn != mainSearch.driver.searchNumber || hitIn != mainSearch.driver.searchNumber ||
        tc.clockInUse != 1 || tc.timeControlMode == FixedTimePerMove)
        return;
    int32_t limit = control.elapsed + tc.engineClock / 2;
    if (mainSearch.timeLimits.Responsetime > limit) mainSearch.timeLimits.Responsetime = limit;
    if (mainSearch.timeLimits.hardLimit > limit) mainSearch.timeLimits.hardLimit = limit;
}

}  // namespace

void ponderHit() {
    // The ponder search becomes the real one, keeping what it has searched.
    protocol.ponderHit = 1;
    control.pondering = 0;
    int32_t& r = mainSearch.timeLimits.Responsetime;
    if (r > 100) r += r <= 500 ? 100 : r <= 1500 ? 200 : 300;
    hitIn = mainSearch.driver.searchNumber;
    keepWithinFreshClock();
}

void readAgainFirst(const char* text) {
    size_t len = std::strlen(text);
    size_t room = size_t(CBufSize - 1 - input.length);
    if (len + 1 <= room) {
        std::memmove(input.CBuf + len + 1, input.CBuf, input.length);
        std::memcpy(input.CBuf, text, len);
        input.CBuf[len] = '\n';
        input.length = uint16_t(input.length + len + 1);
        input.CBuf[input.length] = '\0';
    }
}

namespace {

const char* colourName(int key) { return mainSearch.pos.color[key & 63] == White ? "White" : "Black"; }

// xboard writes a Chess960 castling as O-O or O-O-O: the key of side's
// castling on that wing (king's square to rook's), -1 for another text.
int chess960CastlingKey(const char* token, int side) {
    const bool shortForm = !std::strcmp(token, "O-O") || !std::strcmp(token, "0-0") || !std::strcmp(token, "o-o");
    const bool longForm = !std::strcmp(token, "O-O-O") || !std::strcmp(token, "0-0-0") || !std::strcmp(token, "o-o-o");
    const int rook = shortForm  ? mainSearch.pos.castleHome[side][1]
                     : longForm ? mainSearch.pos.castleHome[side][2]
                                : -1;
    return rook < 0 ? -1 : mainSearch.pos.castleHome[side][0] * 64 + rook;
}

// The opponent's move during a search. Answers nothing: the handling of the
// line ends here either way.
void moveToken(const char* token) {
    int key = moveKeyFromText(token);
    if (key < 0 && mainSearch.pos.chess960) key = chess960CastlingKey(token, mainSearch.driver.engineSide ^ 1);
    if (key >= 0 && key == int(protocol.ponderMove)) {
        ponderHit();
        logPrintf("Move entered during PONDERING: %s: %s\n", colourName(key), token);
        logPrintf("CBuf: %s\n", input.CBuf);
        if (std::memchr(input.CBuf, '?', input.length)) {
            control.stopRequested = 1;
            if (protocol.fritzMode) protocol.ponderHit = 0;
        }
        return;
    }
    logPrintf("Unexpected move entered during PONDERING: %s: %s\n", key >= 0 ? colourName(key) : "Black", token);
    control.stopRequested = 1;
    // The command loop reads it again as a line of its own after the search,
    // before the lines that came after it: a "new" behind a waiting "edit"
    // would wipe out the position the GUI had just set up.
    readAgainFirst(token);
}

bool is(const char* token, const char* word) { return std::strcmp(token, word) == 0; }

// One line from CBuf. Answers true when the next line may be handled too.
bool handleLine(char* line) {
    logPrintf("IR: %s\n", line);
    int count = tokenize(line);
    if (count == 0) return false;
    if (is(tokens[0], "analyze")) {
        logPrintf("BEREITS IM ANALYSE-MODUS!! DENNOCH KOMMANDO  %s  EMPFANGEN\n", line);
        return false;
    }
    if (is(tokens[0], "exit")) {
        protocol.analyzeMode = 0;
        control.stopRequested = 1;
        logPrintf("%s\n", line);
        return false;
    }
    if (is(tokens[0], "?")) {
        control.stopRequested = 1;
        logPrintf("%s\n", line);
        return false;
    }
    switch (secondGenerationWhileSearching()) {
    case DuringSearch::Other:
        break;
    case DuringSearch::Done:
        return !protocol.fritzMode && lineWaiting();
    case DuringSearch::ForTheLoop:
        // A search of the engine's own goes on; the command, with all its
        // words, is carried out after the move. Pondering and analysis end
        // for it, as for a move the engine did not expect.
        readAgainFirst(line);
        if (control.pondering || protocol.analyzeMode) {
            control.stopRequested = 1;
        } else {
            holding = true;
            heldIn = mainSearch.driver.searchNumber;
        }
        return false;
    case DuringSearch::Stop:
        readAgainFirst(line);
        control.stopRequested = 1;
        return false;
    }
    for (int i = 0; i < count;) {
        const char* t = tokens[i];
        if (is(t, "black") || is(t, "white") || is(t, "hard") || is(t, "easy") || is(t, "post")) {
            ++i;
        } else if (is(t, ".")) {
            if (protocol.analyzeMode && mainSearch.driver.iterationDepth > 4) {
                if (nesting < MaxNesting) {
                    // The nested poll reuses the token buffers.
                    analysisStatus();
                    count = tokenize(line);
                } else {
                    std::printf("stat01: %ld %lu %d %d %d \n", long(control.elapsed),
                                (unsigned long)(2u * uint32_t(mainSearch.nodeCount + helperNodes())),
                                mainSearch.driver.iterationDepth + 2,
                                mainSearch.driver.rootMoveCount - mainSearch.driver.rootMoveIndex,
                                int(mainSearch.driver.rootMoveCount));
                    std::fflush(stdout);
                }
            }
            ++i;
        } else if (is(t, "quit")) {
            protocol.quitRequested = 1;
            // A ponder or analysis search never ends by itself: stop it so
            // that the program can end when the GUI asks.
            if (control.pondering) control.stopRequested = 1;
            ++i;
        } else if (is(t, "force")) {
            protocol.forceMode = 1;
            ++i;
        } else if (is(t, "st")) {
            stCommand(i + 1 < count ? tokens[i + 1] : "", true);
            i += 2;
        } else if (is(t, "sd")) {
            sdCommand(i + 1 < count ? tokens[i + 1] : "");
            i += 2;
        } else if (is(t, "time")) {
            timeCommand(i + 1 < count ? tokens[i + 1] : "", mainSearch.driver.engineSide);
            if (protocol.fritzMode) timeControl.clockInUse = 1;
            clockSeenIn = mainSearch.driver.searchNumber;
            keepWithinFreshClock();
            i += 2;
        } else if (is(t, "otim")) {
            otimCommand(i + 1 < count ? tokens[i + 1] : "", mainSearch.driver.engineSide ^ 1);
            if (protocol.fritzMode) timeControl.clockInUse = 1;
            i += 2;
        } else {
            moveToken(t);
            return false;
        }
    }
    return !protocol.fritzMode && lineWaiting();
}

}  // namespace

void handleInputWhileThinking() {
    if (holding && heldIn == mainSearch.driver.searchNumber) return;
    holding = false;
    ++nesting;
    char* line = interruptLine[nesting < MaxNesting ? nesting : MaxNesting];
    for (;;) {
        line[0] = '\0';
        if (!lineWaiting()) {
            if (!inputWaiting()) break;
            if (!readMoreInput()) {
                inputEnded();
                break;
            }
            if (!lineWaiting()) break;
        }
        takeLine(line);
        if (!(protocol.uciMode ? uciLineWhileSearching(line) : handleLine(line))) break;
    }
    --nesting;
}

void pollInput(Search& search, int mode) {
    refreshElapsed(search);
    if (mode == 2) return;
    if ((lineWaiting() || inputWaiting()) && !control.searchAborted && !control.stopRequested)
        handleInputWhileThinking();
    // A UCI GUI expects "readyok" and "bestmove" within milliseconds, and
    // "go nodes" its limit: such a run polls more often.
    search.nextPoll = protocol.uciMode ? uciNextPoll(search) : search.nodeCount + pollInterval();
}

}  // namespace brennik
