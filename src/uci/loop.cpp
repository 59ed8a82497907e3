// The UCI conversation: the command loop between searches, the lines that
// arrive while a search runs, and the wait of an infinite or ponder search
// for "stop" or "ponderhit" before it may answer.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "board/board.h"
#include "board/movegen.h"
#include "search/driver.h"
#include "search/helpers.h"
#include "shell/input.h"
#include "shell/mainsearch.h"
#include "shell/output.h"
#include "shell/polling.h"
#include "shell/protocol.h"
#include "uci/face.h"
#include "uci/uci.h"

namespace brennik {

UciSearch uciSearch;

namespace {

// Polls of a UCI search come this many nodes apart: "readyok" and the
// answer to "stop" are due within milliseconds, and "go nodes" should end
// near its limit. A look at the input costs a system call; at this interval
// that is far below a per mille of the search.
constexpr uint32_t UciPollInterval = 4096;

bool is(const char* word) { return std::strcmp(tokens[0], word) == 0; }

// Any run of blanks and tabs separates words in UCI; the tokenizer splits at
// blanks only, so the other white space becomes blanks first.
void blanksForTabs(char* line) {
    for (char* p = line; *p; ++p)
        if (*p == '\t' || *p == '\v' || *p == '\f' || *p == '\r') *p = ' ';
}

// A line may be far longer than the input buffer: a "position" line of a
// long game. It is read here in the buffer's pieces. Beyond this room (a
// game of some 200,000 plies) the rest is dropped and the line counts as cut.
constexpr size_t LongLineSize = size_t(1) << 20;
char longLine[LongLineSize];

// A line taken during a search to be handled after it, with whether more of
// it is still to come from the input.
struct PendingLine {
    char text[LineSize];
    bool waiting = false;
    bool continues = false;
} pending;

// Appends a piece to the line; false when it no longer fits.
bool append(char* line, size_t& length, const char* piece) {
    const size_t n = std::strlen(piece);
    if (length + n + 1 > LongLineSize) return false;
    std::memcpy(line + length, piece, n + 1);
    length += n;
    return true;
}

// The next whole line into longLine; cut tells whether it had to be
// shortened. False at the end of input with nothing read.
bool readWholeLine(bool& cut) {
    static char piece[LineSize];
    size_t length = 0;
    longLine[0] = '\0';
    cut = false;
    bool continues;
    if (pending.waiting) {
        pending.waiting = false;
        append(longLine, length, pending.text);
        continues = pending.continues;
    } else {
        if (!readCommandLine(piece)) return false;
        append(longLine, length, piece);
        continues = input.discarding != 0;
    }
    // The input layer cuts a line at its buffer's size and would drop the
    // rest; here the rest is read on as the line's continuation.
    while (continues) {
        input.discarding = 0;
        if (!readCommandLine(piece)) break;
        continues = input.discarding != 0;
        if (!cut && !append(longLine, length, piece)) {
            cut = true;
            // The word the room ended in is not taken in part.
            char* last = std::strrchr(longLine, ' ');
            if (last) *last = '\0';
        }
    }
    return true;
}

// A line that belongs between searches arrived during one (a GUI must
// send "stop" first): the search ends as if stopped, and the line is read
// again once "bestmove" has gone out, with its rest when it was cut.
void stopForLine(const char* line) {
    control.stopRequested = 1;
    uciSearch.released = 1;
    std::strncpy(pending.text, line, sizeof pending.text - 1);
    pending.text[sizeof pending.text - 1] = '\0';
    pending.waiting = true;
    pending.continues = input.discarding != 0;
    input.discarding = 0;
}

}  // namespace

void uciSay(const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::printf("%s\n", text);
    std::fflush(stdout);
    logPrintf("%s\n", text);
}

bool isUciGreeting(const char* line) {
    const char* p = line + std::strspn(line, " \t\r");
    if (std::strncmp(p, "uci", 3) != 0) return false;
    p += 3;
    return p[std::strspn(p, " \t\r")] == '\0';
}

void uciLoop() {
    // The commands but "position" read only the start of a line, as the
    // tokenizer takes it.
    static char line[LineSize];
    uciForgetGame();
    pending = PendingLine{};
    uciMoveOverhead = DefaultMoveOverhead;
    uciIdentify();
    while (!protocol.quitRequested) {
        bool cut;
        if (!readWholeLine(cut)) return;  // the GUI has gone
        blanksForTabs(longLine);
        std::strncpy(line, longLine, sizeof line - 1);
        line[sizeof line - 1] = '\0';
        const int count = tokenize(line);
        if (count == 0) continue;
        logPrintf("%s\n", longLine);
        if (is("uci")) {
            uciIdentify();
        } else if (is("isready")) {
            uciApplyPendingOptions();
            uciSay("readyok");
        } else if (is("ucinewgame")) {
            uciNewGame();
        } else if (is("position")) {
            uciPosition(longLine, cut);
        } else if (is("go")) {
            uciGo(line);
        } else if (is("setoption")) {
            uciSetOption(line);
        } else if (is("quit")) {
            protocol.quitRequested = 1;
        } else if (is("stop") || is("ponderhit") || is("debug") || is("register")) {
            // Nothing runs that could stop; debug output and registration
            // do not exist here.
        } else {
            uciSay("info string unknown command %s", tokens[0]);
        }
    }
}

bool uciLineWhileSearching(char* line) {
    logPrintf("IR: %s\n", line);
    blanksForTabs(line);
    if (tokenize(line) == 0) return true;
    if (is("isready")) {
        uciSay("readyok");
        return true;
    }
    if (is("stop")) {
        control.stopRequested = 1;
        uciSearch.released = 1;
        return false;
    }
    if (is("ponderhit")) {
        if (uciSearch.ponder && control.pondering) {
            uciSearch.ponder = 0;
            ponderHit();
        }
        return true;
    }
    if (is("quit")) {
        protocol.quitRequested = 1;
        control.stopRequested = 1;
        uciSearch.released = 1;
        return false;
    }
    if (is("debug") || is("uci")) return true;
    if (is("position") || is("go") || is("ucinewgame") || is("setoption") || is("register")) {
        stopForLine(line);
        return false;
    }
    uciSay("info string unknown command %s", tokens[0]);
    return true;
}

void uciAwaitRelease() {
    static char line[LineSize];
    while (control.pondering && !uciSearch.released) {
        if (!readCommandLine(line)) {
            protocol.quitRequested = 1;
            return;
        }
        uciLineWhileSearching(line);
    }
}

uint32_t uciNextPoll(Search& search) {
    uint32_t next = search.nodeCount + UciPollInterval;
    if (uciSearch.nodeLimit != 0) {
        // The limit counts nodes as the info lines show them: twice the
        // counter, with the helpers' nodes.
        const uint64_t counted = 2ull * (search.nodeCount + helperNodes());
        if (counted >= uciSearch.nodeLimit) {
            control.stopRequested = 1;
        } else {
            const uint64_t left = (uciSearch.nodeLimit - counted + 1) / 2;
            if (left < UciPollInterval) next = search.nodeCount + uint32_t(left);
        }
    }
    return next;
}

int uciKeepSearchMoves(Move* tree, int first, int end) {
    if (uciSearch.searchMoveCount == 0) return end;
    int kept = first;
    for (int i = first; i < end; ++i) {
        const Move& m = tree[i];
        const int kind = (m.flags & FlagPromotion) ? int(m.flags & FlagPromoKind) : 0;
        for (int k = 0; k < uciSearch.searchMoveCount; ++k)
            if (uciSearch.searchMoves[k] == moveKeyOf(m.from, m.to) && uciSearch.searchMovePromotion[k] == kind) {
                tree[kept++] = m;
                break;
            }
    }
    return kept > first ? kept : end;
}

}  // namespace brennik
