// The instance of the protocol flags, and the links that give the layers
// below the shell what they need of it: the move texts the "fritz" switch;
// the search the input poller, the output, the flags and clocks, the book,
// the end of the move and the UCI face; the game services the book's and
// learning's switches and files and the announcement of the move. They are made here, with the flags
// every part of the session uses, so that no program that has a session
// can leave them out.
#include "shell/protocol.h"

#include "board/notation.h"
#include "game/book.h"
#include "game/gameend.h"
#include "game/gamelinks.h"
#include "search/searchlinks.h"
#include "shell/clocks.h"
#include "shell/config.h"
#include "shell/output.h"
#include "shell/polling.h"
#include "shell/startup.h"
#include "shell/usermove.h"
#include "uci/uci.h"

namespace brennik {

ProtocolFlags protocol;

namespace {

bool linkSession() {
    fritzLettersSwitch = &protocol.fritzMode;
    SearchLinks& l = searchLinks;
    l.pollInput = pollInput;
    l.printThinkingLine = printThinkingLine;
    l.logPrintf = logPrintf;
    l.analyzeMode = &protocol.analyzeMode;
    l.fritzMode = &protocol.fritzMode;
    l.uciMode = &protocol.uciMode;
    l.logEnabled = &engineOptions.logEnabled;
    l.ponderMove = &protocol.ponderMove;
    l.thinkingPrinted = &thinking.thinkingPrinted;
    l.clocks = &timeControl;
    l.clearBookCandidates = clearBookCandidates;
    l.bookGateOpen = bookGateOpen;
    l.consultBookMove = consultBookMove;
    l.bookChoice = bookChoice;
    l.finishMove = finishMove;
    l.uciKeepSearchMoves = uciKeepSearchMoves;
    l.uciRootMove = uciRootMove;
    l.uciSeeksShorterMate = uciSeeksShorterMate;
    l.uciAwaitRelease = uciAwaitRelease;

    GameLinks& g = gameLinks;
    g.bookEnabled = &engineOptions.bookEnabled;
    g.bookIndex = &startup.bookIndex;
    g.bookData = &startup.bookData;
    g.bookIndexCount = &startup.bookIndexCount;
    g.fromStartPosition = &gameStatus.fromStartPosition;
    g.learningEnabled = &engineOptions.learningEnabled;
    g.learningFile = &startup.learningFile;
    g.announceMove = announceMove;
    g.uciBestMove = uciBestMove;
    return true;
}

[[maybe_unused]] const bool sessionLinked = linkSession();

}  // namespace

}  // namespace brennik
