// What a UCI GUI hears of a search: "info" lines with the depth, score,
// time, nodes and principal variation of the thinking lines, and
// "bestmove" with the predicted reply.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/attack.h"
#include "board/board.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/notation.h"
#include "board/position.h"
#include "board/score.h"
#include "platform/platform.h"
#include "search/driver.h"
#include "search/hashtable.h"
#include "search/helpers.h"
#include "search/searchstate.h"
#include "search/tablebase.h"
#include "shell/mainsearch.h"
#include "shell/output.h"
#include "shell/polling.h"
#include "uci/face.h"
#include "uci/uci.h"

namespace brennik {

namespace {

constexpr int PvEntries = MaxPly + 1;

// Full moves to the mate the score announces: positive when the engine
// mates, negative when it is mated.
int mateInMoves(int score) {
    const int plies = MateScore - 1 - std::abs(score);  // from the root, ply 1
    const int moves = (plies + 1) / 2;
    return score > 0 ? moves : -moves;
}

// The time since "go" was read, from the real clock: a GUI compares it
// with its own, and it must never run ahead of that.
uint64_t searchMicroseconds() {
    const uint64_t now = microsecondCount();
    return now > uciSearch.startMicros ? now - uciSearch.startMicros : 0;
}

// Per mille of the transposition entries written in this search, from a
// sample of both tables.
int hashfull() {
    constexpr uint32_t Sample = 500;
    if (!hashTables.table[0] || !hashTables.table[1]) return 0;
    const uint32_t n = std::min(Sample, hashTables.mask + 1);
    int used = 0;
    for (int side = 0; side < 2; ++side)
        for (uint32_t i = 0; i < n; ++i) {
            const HashEntry& e = hashEntryAt(side, i);
            if (e.depth != EmptyDepth && e.age == hashTables.hashAge) ++used;
        }
    return int(used * 1000 / (2 * n));
}

// The deepest ply the search has entered, never below the depth shown.
int selectiveDepth(Search& search, int depth) { return std::max<int>(search.searchState.maxPlyReached, depth); }

}  // namespace

void uciInfoText(Search& search, char* line, int size, int score, const uint16_t* pv, const uint16_t* pvFlags,
                 int kind) {
    const uint64_t us = searchMicroseconds();
    const unsigned ms = unsigned(us / 1000);
    // With several threads, the helpers' nodes count too.
    const unsigned long long nodes = 2ull * (search.nodeCount + helperNodes());
    // Under a microsecond nothing can be said of the speed.
    const unsigned long long nps = us > 0 ? nodes * 1000000ull / us : 0;
    // A plain line marks the start of an iteration; its score is the last
    // iteration's, which UCI would read as the new depth's result.
    if (kind == 0 || kind > 7) {
        std::snprintf(line, size_t(size), "info depth %d time %u nodes %llu nps %llu", search.driver.iterationDepth + 2,
                      ms, nodes, nps);
        return;
    }
    uciSearch.scoredInfo = 1;
    char value[32];
    if (std::abs(score) > MateBound)
        std::snprintf(value, sizeof value, "mate %d", mateInMoves(score));
    else
        std::snprintf(value, sizeof value, "cp %d", score);
    // A failed aspiration window reports a bound, not the score.
    const char* bound = kind == 1 ? " upperbound" : (kind == 3 || kind == 4) ? " lowerbound" : "";
    const int depth = search.driver.iterationDepth + 2;
    // With several lines asked for, each says which it is.
    char number[24] = "";
    if (search.driver.lineShown > 0) std::snprintf(number, sizeof number, " multipv %d", int(search.driver.lineShown));
    int n = std::snprintf(line, size_t(size),
                          "info depth %d seldepth %d%s score %s%s time %u nodes %llu nps %llu hashfull %d", depth,
                          selectiveDepth(search, depth), number, value, bound, ms, nodes, nps, hashfull());
    if (n < 0 || n >= size) return;
    if (tablebasePieces() > 0) {
        n += std::snprintf(line + n, size_t(size - n), " tbhits %llu",
                           (unsigned long long)(search.tbHits + helperTablebaseHits()));
        if (n >= size) return;
    }
    if (pv[1] != 0 && n + 4 < size) {
        std::memcpy(line + n, " pv", 4);
        n += 3;
    }
    for (int i = 1; i < PvEntries && pv[i] != 0 && n < size - 8; ++i) {
        search.moveToText((pv[i] >> 6) & 63, pv[i] & 63, pvFlags[i]);
        n += std::snprintf(line + n, size_t(size - n), " %s", search.MoveTexts.form[0]);
    }
}

void uciRootMove(Search& search, const Move& m, int n) {
    if (searchMicroseconds() < 1000000) return;
    search.moveToText(m.from, m.to, m.flags);
    uciSay("info depth %d currmove %s currmovenumber %d", search.driver.iterationDepth + 2, search.MoveTexts.form[0],
           n);
}

bool uciSeeksShorterMate(int score) {
    return uciSearch.mateMoves > 0 && score > MateBound && mateInMoves(score) > uciSearch.mateMoves;
}

namespace {

// A search that ended before its first iteration (a node, depth or time
// limit that leaves no room) has printed no score; a GUI still needs one
// with the move. The preliminary pass's best score serves, else the static
// evaluation.
void reportUnscoredSearch(Search& search, int side, const Move& m) {
    if (uciSearch.scoredInfo) return;
    char line[256];
    if (m.from == m.to) {
        const bool mated = search.isAttacked(search.pos.pieceList[side][0], side ^ 1);
        std::snprintf(line, sizeof line, "info depth 0 score %s", mated ? "mate 0" : "cp 0");
        uciSay("%s", line);
        return;
    }
    const int best = search.driver.passBest;
    const int score = best >= -ScoreLimit && best <= ScoreLimit ? best : search.driver.rootEval;
    uint16_t pv[3] = {0, moveKeyOf(m.from, m.to), 0};
    uint16_t pvFlags[3] = {0, uint16_t(m.flags), 0};
    uciInfoText(search, line, sizeof line, score, pv, pvFlags, 7);
    uciSay("%s", line);
}

}  // namespace

void uciBestMove(Search& search, int side, const Move& m, bool made, bool fromBook) {
    if (!fromBook) reportUnscoredSearch(search, side, m);
    if (m.from == m.to) {
        uciSay("bestmove 0000");
        return;
    }
    char best[8];
    search.moveToText(m.from, m.to, m.flags);
    std::strcpy(best, search.MoveTexts.form[0]);
    if (fromBook) uciSay("info string book move %s", best);
    if (made) logPrintf(side == White ? "White: %s\n" : "Black: %s\n", best);

    // The reply the principal variation predicts, when it is a legal move
    // after this one (the line may come from the tables of another game).
    char ponder[8] = "";
    const PrincipalVariation& pv = search.pvLine;
    if (!fromBook && pv.principalVariation[1] == moveKeyOf(m.from, m.to) && pv.principalVariation[2] != 0) {
        const uint16_t key = pv.principalVariation[2];
        const uint32_t flags = pv.pvFlags[2];
        const int promotion = (flags & FlagPromotion) ? int(flags & FlagPromoKind) : 0;
        const uint8_t sideToMove = search.pos.sideToMove;
        if (!made) search.makeMove(side, m);
        search.pos.sideToMove = uint8_t(side ^ 1);
        Move reply;
        if (findLegalMove((key >> 6) & 63, key & 63, promotion, reply)) {
            search.moveToText(reply.from, reply.to, reply.flags);
            std::strcpy(ponder, search.MoveTexts.form[0]);
        }
        if (!made) search.unmakeMove(side, m);
        search.pos.sideToMove = sideToMove;
    }
    if (ponder[0])
        uciSay("bestmove %s ponder %s", best, ponder);
    else
        uciSay("bestmove %s", best);
}

}  // namespace brennik
