// Thinking lines, the move announcement and the game log file. Under UCI
// the thinking lines pass the same filters and are then written as "info".
#include "shell/output.h"

#include "shell/mainsearch.h"

#include "board/board.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/movegen.h"
#include "board/notation.h"
#include "board/position.h"
#include "board/score.h"
#include "search/driver.h"
#include "search/helpers.h"
#include "shell/config.h"
#include "shell/polling.h"
#include "shell/protocol.h"
#include "shell/protocol2.h"
#include "shell/startup.h"
#include "uci/uci.h"

namespace brennik {

// Text meant for the GUI goes to standard output and is flushed at once, and logPrintf copies part
// of it to the log. printThinkingLine and announceMove share the search's MoveTexts: writing an
// expected line overwrites form[0] move by move, so a move's texts must be made after the last
// thinking line and before its announcement.
ThinkingOutput thinking;

namespace {

constexpr int PvEntries = 49;
constexpr int FritzMateShift = 22767;
constexpr int XboardLineRoom = 512;

// Several lines under xboard: its engine output sorts the lines of one depth
// by score and starts afresh at a shallower one, so each line goes out once,
// when its iteration has finished (the driver's report), and none of the
// progress within an iteration, which would stand beside them as repeats.
// The move's last line follows only when it is none of them: an iteration
// cut short found another move.
bool severalLinesOnce(Search& search, const uint16_t* pv, int kind) {
    if (search.driver.reportingLines) {
        if (search.driver.lineShown == 1) {
            thinking.reportedBest = pv[1];
            thinking.reportedIn = search.driver.searchNumber;
        }
        return true;
    }
    return kind == 7 && (thinking.reportedIn != search.driver.searchNumber || thinking.reportedBest != pv[1]);
}

}  // namespace

void logPrintf(const char* format, ...) {
    if (!engineOptions.logEnabled || !startup.logFile) return;
    va_list args;
    va_start(args, format);
    std::vfprintf(startup.logFile, format, args);
    va_end(args);
    std::fflush(startup.logFile);
}

void printThinkingLine(Search& search, int score, const uint16_t* pv, const uint16_t* pvFlags, int kind) {
    std::fflush(stdout);
    bool plain = kind == 0 || kind > 7;
    bool mate = std::abs(score) > MateBound;
    // Under "nps" xboard charges the engine's clock by the nodes of its
    // thinking output: the line that goes with the move is never left out.
    const bool charged = kind == 7 && !protocol.uciMode && xboardSession.nodeRate >= 0;
    if (thinking.thinkingPrinted != ForceThinkingLine && !charged) {
        // A UCI GUI wants the score of every iteration, the shallow ones
        // too; the preliminary pass's scores are no iteration's.
        if (search.driver.iterationDepth < (protocol.uciMode ? 2 : 4) && std::abs(score) < MateBound) return;
        if (startup.cmdlineSearch && plain) return;
        if (score == NoScore) return;
    }
    if (!protocol.uciMode && search.driver.lineShown > 0 && thinking.thinkingPrinted != ForceThinkingLine &&
        !severalLinesOnce(search, pv, kind))
        return;
    thinking.thinkingPrinted = 1;

    char line[768];
    if (protocol.uciMode) {
        uciInfoText(search, line, sizeof line, score, pv, pvFlags, kind);
    } else {
        if (protocol.fritzMode && mate) score += score > 0 ? FritzMateShift : -FritzMateShift;
        int n = std::snprintf(line, XboardLineRoom, "%d %d %u %u ", search.driver.iterationDepth + 2, score,
                              unsigned(control.elapsed), unsigned(2u * uint32_t(search.nodeCount + helperNodes())));
        for (int i = 1; i < PvEntries && pv[i] != 0 && n < XboardLineRoom - 8; ++i) {
            search.moveToText((pv[i] >> 6) & 63, pv[i] & 63, pvFlags[i]);
            xboardCastlingText(search, pvFlags[i]);
            n += std::snprintf(line + n, XboardLineRoom - size_t(n), "%s ", search.MoveTexts.form[0]);
        }
    }
    std::printf("%s\n", line);
    std::fflush(stdout);
    if (!plain && (search.driver.iterationDepth > 3 || mate)) logPrintf("%s\n", line);
}

void xboardCastlingText(Search& search, uint32_t flags) {
    if (search.pos.chess960 && (flags & FlagCastle)) std::strcpy(search.MoveTexts.form[0], search.MoveTexts.form[3]);
}

void announceMove(Search& search, int from, int to) {
    const uint32_t flags = search.gameHistory[search.pos.gameCount].flags;
    xboardCastlingText(search, flags);
    // The second generation's own form, which every GUI reads; the first
    // generation's GUIs know the numbered one.
    if (protocol.xboardVersion >= 2)
        std::printf("move %s\n", search.MoveTexts.form[0]);
    else
        std::printf("%d. ... %s\n", int(search.pos.gameCount), search.MoveTexts.form[0]);
    std::fflush(stdout);
    logPrintf(search.colorOfMover(from & 63, to & 63, flags) == White ? "White: %s\n" : "Black: %s\n",
              search.MoveTexts.form[0]);
}

}  // namespace brennik
