// "go": the clocks and limits a UCI GUI gives, fed to the engine's own time
// allocation as the xboard clock commands feed it, then the search. A clock
// game plays on the allocation for the remaining time (and moves to go, with
// the increment to the centisecond); "movetime" is one period of that many
// milliseconds for this move; "depth", "nodes", "mate" and "infinite"
// search without a clock. "go mate n" ends once a mate in at most n moves is
// proven, or at any other limit of the line; a bare "go mate" is no limit.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "board/board.h"
#include "board/movegen.h"
#include "board/position.h"
#include "platform/platform.h"
#include "search/driver.h"
#include "shell/clocks.h"
#include "shell/input.h"
#include "shell/mainsearch.h"
#include "shell/output.h"
#include "shell/polling.h"
#include "shell/protocol.h"
#include "uci/face.h"
#include "uci/uci.h"

namespace brennik {

int uciMoveOverhead = DefaultMoveOverhead;

namespace {

// The numbers of one "go" line; -1 where the line gave none.
struct GoRequest {
    int64_t time[2] = {-1, -1};  // wtime, btime (milliseconds)
    int64_t increment[2] = {0, 0};
    int64_t movesToGo = -1;
    int64_t moveTime = -1;
    int64_t depth = -1;
    int64_t nodes = -1;
    int64_t mate = -1;
    bool infinite = false;
    bool ponder = false;
};

// Millisecond values far beyond any game are cut to a day, so that the
// centiseconds fit the clock record.
constexpr int64_t MaxMilliseconds = 86400000;

// A decimal number, negative allowed (a GUI may report a clock below zero);
// false for anything else.
bool readNumber(const char* text, int64_t& out) {
    const char* p = text;
    bool negative = *p == '-';
    if (negative) ++p;
    if (!*p) return false;
    int64_t v = 0;
    for (; *p; ++p) {
        if (*p < '0' || *p > '9') return false;
        if (v < int64_t(1) << 40) v = v * 10 + (*p - '0');
    }
    out = negative ? -v : v;
    return true;
}

int64_t clampTo(int64_t v, int64_t lo, int64_t hi) { return v < lo ? lo : v > hi ? hi : v; }

// The moves after "searchmoves", up to the next word that is no move.
int readSearchMoves(int i, int count) {
    for (; i < count; ++i) {
        int from, to, promotion;
        if (!moveFromText(tokens[i], from, to, promotion)) break;
        Move m;
        if (!findLegalMove(from, to, promotion, m)) {
            uciSay("info string go: searchmoves %s is no legal move here", tokens[i]);
            continue;
        }
        if (uciSearch.searchMoveCount >= int(sizeof uciSearch.searchMoves / sizeof uciSearch.searchMoves[0])) continue;
        uciSearch.searchMoves[uciSearch.searchMoveCount] = moveKeyOf(from, to);
        uciSearch.searchMovePromotion[uciSearch.searchMoveCount] = uint8_t(promotion);
        ++uciSearch.searchMoveCount;
    }
    return i;
}

GoRequest readGo(int count) {
    GoRequest g;
    struct Field {
        const char* word;
        int64_t* value;
    } fields[] = {
        {"wtime", &g.time[White]},       {"btime", &g.time[Black]},    {"winc", &g.increment[White]},
        {"binc", &g.increment[Black]},   {"movestogo", &g.movesToGo}, {"movetime", &g.moveTime},
        {"depth", &g.depth},             {"nodes", &g.nodes},          {"mate", &g.mate},
    };
    for (int i = 1; i < count;) {
        const char* word = tokens[i];
        if (std::strcmp(word, "infinite") == 0) {
            g.infinite = true;
            ++i;
            continue;
        }
        if (std::strcmp(word, "ponder") == 0) {
            g.ponder = true;
            ++i;
            continue;
        }
        if (std::strcmp(word, "searchmoves") == 0) {
            i = readSearchMoves(i + 1, count);
            continue;
        }
        Field* field = nullptr;
        for (Field& f : fields)
            if (std::strcmp(word, f.word) == 0) field = &f;
        if (!field) {
            uciSay("info string go: %s is not understood", word);
            ++i;
            continue;
        }
        int64_t v;
        if (i + 1 >= count || !readNumber(tokens[i + 1], v)) {
            uciSay("info string go: %s needs a number", word);
            ++i;
            continue;
        }
        *field->value = v;
        i += 2;
    }
    return g;
}

int32_t centiseconds(int64_t ms) { return int32_t(clampTo(ms, 0, MaxMilliseconds) / 10); }

// The time the engine may spend of a clock or a move time: what the GUI and
// the network lose on the way is kept back.
int64_t usable(int64_t ms) { return ms - uciMoveOverhead; }

// The clock record as the xboard commands would have set it.
void setClocks(const GoRequest& g, int side) {
    TimeControl& tc = timeControl;
    const int other = side ^ 1;
    tc.Bedienerzeit = 0;
    tc.incrementFraction = 0;
    tc.movesPerControl = 1;
    tc.movesToGo[0] = tc.movesToGo[1] = 0;
    if (g.moveTime >= 0) {
        // One move in one period: the allotment is the whole period.
        tc.timeControlMode = OneMovePerPeriod;
        tc.clockInUse = 1;
        tc.movesToGo[side] = 1;
        tc.engineClock = tc.opponentClock = std::max<int32_t>(1, centiseconds(usable(g.moveTime)));
    } else if (g.time[side] >= 0 || g.time[other] >= 0) {
        // A GUI that gives only the other side's clock gets it for both.
        tc.clockInUse = 1;
        tc.engineClock = std::max<int32_t>(1, centiseconds(usable(g.time[side] >= 0 ? g.time[side] : g.time[other])));
        tc.opponentClock = g.time[other] >= 0 ? centiseconds(g.time[other]) : tc.engineClock;
        const int64_t inc = clampTo(g.increment[side], 0, MaxMilliseconds);
        tc.Bedienerzeit = int32_t(inc / 1000);
        tc.incrementFraction = int32_t(inc % 1000 / 10);
        if (g.movesToGo > 0) {
            tc.timeControlMode = Conventional;
            tc.movesPerControl = int16_t(clampTo(g.movesToGo, 1, 1000));
            tc.movesToGo[side] = tc.movesPerControl;
        } else {
            tc.timeControlMode = SuddenDeath;
            tc.movesPerControl = 50;
        }
    } else {
        tc.timeControlMode = FixedDepth;
        tc.clockInUse = 0;
        tc.TimeC[0] = tc.TimeC[1] = 0;
        tc.engineClock = tc.opponentClock = 0;
    }
    control.elapsed = 0;
}

}  // namespace

void uciGo(const char* line) {
    const uint64_t goReadAt = microsecondCount();
    uciApplyPendingOptions();
    uciBackToPosition();
    uciSearch = UciSearch{};
    const int count = tokenize(line);
    const GoRequest g = readGo(count);
    if (uciPositionRefused()) {
        // Nothing to search. An infinite or ponder search still answers
        // only when released.
        uciSay("info string go: no position to search, the last position line was refused");
        if (g.infinite || g.ponder) {
            uciSearch.ponder = g.ponder;
            control.pondering = 1;
            uciAwaitRelease();
            control.pondering = 0;
        }
        uciSay("bestmove 0000");
        return;
    }
    const int side = mainSearch.pos.sideToMove;
    setClocks(g, side);
    // The info lines show the iteration plus two as the depth; "go depth"
    // counts the same way. Depth 0 to 3 all end after the first iteration,
    // and "go mate 0" asks for no more.
    mainSearch.driver.maxDepth = uint8_t(g.depth >= 0 ? clampTo(g.depth - 2, 1, 48) : g.mate == 0 ? 1 : 48);
    uciSearch.nodeLimit = g.nodes >= 0 ? uint32_t(clampTo(g.nodes, 1, 4000000000LL)) : 0;
    uciSearch.mateMoves = int16_t(g.mate > 0 ? clampTo(g.mate, 1, 1000) : 0);
    const bool limited = g.moveTime >= 0 || g.time[White] >= 0 || g.time[Black] >= 0 || g.depth >= 0 ||
                         g.nodes >= 0 || g.mate >= 0;
    uciSearch.infinite = g.infinite || (!limited && !g.ponder);
    uciSearch.ponder = g.ponder;

    mainSearch.pos.ply = 1;
    mainSearch.driver.iterationDepth = 0;
    protocol.forceMode = 0;
    uciSearch.startMicros = goReadAt;
    if (uciSearch.infinite && !g.ponder) {
        // Analysis: no clock, no book, no move played.
        protocol.analyzeMode = 1;
        mainSearch.selectMove(side, ModeThink);
        protocol.analyzeMode = 0;
    } else {
        mainSearch.selectMove(side, g.ponder ? ModePonder : ModeThink);
    }
    mainSearch.pos.ply = 1;
}

}  // namespace brennik
