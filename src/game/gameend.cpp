// Finishing the engine's move: mate, stalemate and draw recognition, the
// move itself, resignation and draw offers, result lines and statistics.
#include "game/gameend.h"

#include "board/board.h"

#include <cstdio>

#include "board/attack.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/notation.h"
#include "board/score.h"
#include "board/searchcontrol.h"
#include "game/gamelinks.h"
#include "game/learning.h"
#include "search/driver.h"
#include "search/hashtable.h"
#include "search/searchlinks.h"
#include "search/searchobject.h"
#include "search/timealloc.h"

namespace brennik {

namespace {

// Result lines, resignation and draw offers. A UCI GUI adjudicates the game
// itself and hears none of them.
void say(const char* text) {
    if (*searchLinks.uciMode) return;
    std::fputs(text, stdout);
    // Stdout may be a buffered pipe to the interface, so the line is pushed out at once.
    std::fflush(stdout);
}

// Called after the move is made, with s from side's view. It needs a running clock, a searched
// move, a score of -800 or worse and depth 7, or depth 9 while side still has a queen.
bool shouldResign(Search& search, int side, int s, bool fromBook) {
    const TimeControl& tc = *searchLinks.clocks;
    const int other = side ^ 1;
    if (tc.clockInUse != 1 || search.driver.iterationDepth < 7 || s > -800 || fromBook) return false;
    if (search.pos.kindCount[side][Queen] != 0 && search.driver.iterationDepth < 9) return false;
    if (*searchLinks.fritzMode) return tc.TimeC[side] > 5;
    // Resigns only if the opponent has time enough to win: more than 40 left, or over 15 more than
    // side. With 30 against 10 it resigns (15 > 10), with 30 against 20 it does not.
    return tc.TimeC[other] > 40 || tc.TimeC[other] - 15 > tc.TimeC[side];
}

// Judges the position after the move. m is taken by reference because bare kings set FlagGameEnd
// here, which finishMove reads afterwards to end the game.
void resultLines(Search& search, int side, Move& m, int s) {
    const TimeControl& tc = *searchLinks.clocks;
    const int other = side ^ 1;
    if (!*searchLinks.fritzMode && search.pos.material[White] == search.pos.material[Black] &&
        search.pos.lastPawn[White] == 0 && search.pos.lastPawn[Black] == 0 && s == 0 &&
        (tc.TimeC[other] > 60 || tc.TimeC[other] > tc.TimeC[side]))
        say("offer draw\n");
    // Mate is tested first, so it takes precedence over the draw texts. Unlike those, its line is
    // also sent in fritzMode.
    if (s == MatesAtOnce) {
        say(side == White ? "1-0 {White mates}\n" : "0-1 {Black mates}\n");
        searchLinks.logPrintf("Checkmate!\n");
    } else if (search.pos.lastPiece[White] == 0 && search.pos.lastPiece[Black] == 0 &&
               search.pos.lastPawn[White] == 0 && search.pos.lastPawn[Black] == 0) {
        m.flags |= FlagGameEnd;
        if (!*searchLinks.fritzMode) say("1/2-1/2 {Insufficient material}\n");
        searchLinks.logPrintf("Insufficient material !!!\n");
    } else if (m.flags & FlagGameEnd) {
        // The flag does not say why the game ended, so the distance to the last irreversible move
        // picks the text: gameCount 120 and lastIrreversible 20 give 100, which is above 99.
        if (search.pos.gameCount - search.pos.lastIrreversible > 99) {
            if (!*searchLinks.fritzMode) say("1/2-1/2 {Draw by 50 move rule}\n");
            searchLinks.logPrintf("Draw by 50 move rule !!!\n");
        } else {
            if (!*searchLinks.fritzMode) say("1/2-1/2 {Draw by repetition}\n");
            searchLinks.logPrintf("Draw by repetition!!!\n");
        }
    }
}

}  // namespace

// Works on its own copy of the move, whose flags collect the reasons for ending the game on the
// way down. Board, game history and clock change only past the early return for a stopped ponder
// search.
void finishMove(Search& search, int side, Move m, bool fromBook) {
    const int other = side ^ 1;
    const int s = m.score;
    PrincipalVariation& pv = search.pvLine;
    control.searchAborted = 1;

    if (*searchLinks.uciMode && control.pondering) {
        // A UCI ponder or infinite search that was stopped: the GUI hears the
        // best move so far, but the game does not go on with it.
        if (search.driver.rootMoveCount == 0) m.from = m.to = 0;
        gameLinks.uciBestMove(search, side, m, false, fromBook);
        // The depth is cleared on this way out too, as at the normal end.
        search.driver.iterationDepth = 0;
        return;
    }

    // The mate score means that the move about to be played ends the game, so gameOver is set
    // before it is made.
    if (s == MatesAtOnce) {
        search.driver.gameOver = 1;
    } else if (s == IllegalScore) {
        // No legal move exists: an attacked king means side is mated, otherwise it is stalemate.
        if (search.isAttacked(search.pos.pieceList[side][0], other))
            search.driver.gameOver = 1;
        else
            m.flags |= FlagGameEnd;  // stalemate
    } else if (search.pos.gameCount == MaxGamePlies) {
        m.flags |= FlagGameEnd;
    }

    if (fromBook) {
        searchLinks.pollInput(search, 2);
    } else {
        *searchLinks.ponderMove = pv.principalVariation[1] != 0 ? pv.principalVariation[2] : 0;
        if ((m.flags & FlagPromotion) || *searchLinks.fritzMode) *searchLinks.ponderMove = 0;
    }

    if (search.driver.rootMoveCount == 0) {
        // Nothing to play. A mated engine stays silent: the GUI has seen the
        // mating move.
        if (m.flags & FlagGameEnd) {
            say("1/2-1/2 {Stalemate}\n");
            searchLinks.logPrintf("Stalemate !!!\n");
        }
        if (*searchLinks.uciMode) gameLinks.uciBestMove(search, side, Move{0, 0, 0, 0}, false, false);
    } else {
        // Must come before makeMove, because the learning record takes the lock, key and gameCount
        // of the position that was searched, not of the one the move leads to.
        writeLearning(search, side, m, s, search.driver.passBest);
        search.makeMove(side, m);
        searchLinks.printThinkingLine(search, s, pv.principalVariation, pv.pvFlags, 7);
        // If the first call printed nothing, fritzMode still gets one line: the forcing value is
        // set and the call repeated.
        if (*searchLinks.thinkingPrinted == 0 && *searchLinks.fritzMode) {
            *searchLinks.thinkingPrinted = ForceThinkingLine;
            searchLinks.printThinkingLine(search, s, pv.principalVariation, pv.pvFlags, 7);
        }
        search.moveToText(m.from, m.to, m.flags);
        if (*searchLinks.uciMode)
            gameLinks.uciBestMove(search, side, m, true, fromBook);
        else
            gameLinks.announceMove(search, m.from, m.to);
        if (shouldResign(search, side, s, fromBook)) {
            say("resign\n");
            searchLinks.logPrintf("Brennik resigns\n");
        }
        if (*searchLinks.logEnabled) {
            uint32_t nodes = search.nodeCount;
            int32_t el = control.elapsed;
            // Elapsed time is in centiseconds and is cut to whole seconds: 250 becomes 2, so
            // 100000 nodes show as 50000 per second. Below one second the plain node count stands,
            // which avoids dividing by zero.
            unsigned long nps = el >= 100 ? nodes / uint32_t(el / 100) : nodes;
            searchLinks.logPrintf("Elapsed time: %ld centiseconds, nodes: %9lu (nps: %6lu)\n", long(el), (unsigned long)nodes,
                      nps);
        }
        resultLines(search, side, m, s);
    }

    if (search.driver.gameOver) *searchLinks.ponderMove = 0;
    // Recorded after the move, at the gameCount then current. writeLearning later reads the score
    // of the preceding entry from this history.
    GameEntry& e = search.gameHistory[search.pos.gameCount];
    e.time = control.elapsed;
    e.score = int16_t(s);
    e.nodes = int32_t(search.nodeCount);
    e.depth = int8_t(search.driver.iterationDepth);
    e.fromBook = fromBook ? 1 : 0;

    if (searchLinks.clocks->clockInUse == 1) clockStep(side);

    // Cleared only now, since writeLearning, shouldResign and the history entry above all read the
    // depth reached.
    search.driver.iterationDepth = 0;
    // Tested again after the move, because resultLines may have set the flag and the game may just
    // have reached its length limit. The turn is not passed on in that case.
    if ((m.flags & FlagGameEnd) || search.pos.gameCount == MaxGamePlies) {
        search.driver.gameOver = 1;
        return;
    }
    search.pos.sideToMove = uint8_t(other);
}

}  // namespace brennik
