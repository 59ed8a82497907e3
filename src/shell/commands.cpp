// The command loop and its table of protocol words, tried in a fixed order;
// a line that is no command is taken as the opponent's move.
#include "shell/commands.h"

#include "shell/mainsearch.h"


#include "board/board.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/attack.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/notation.h"
#include "board/position.h"
#include "eval/pawntable.h"
#include "eval/scoretable.h"
#include "search/driver.h"
#include "search/hashtable.h"
#include "shell/clocks.h"
#include "shell/config.h"
#include "shell/input.h"
#include "shell/newgame.h"
#include "shell/output.h"
#include "shell/protocol.h"
#include "shell/protocol2.h"
#include "shell/settings.h"
#include "shell/usermove.h"
#include "uci/uci.h"

namespace brennik {

namespace {

char line[LineSize];

// What the cycle does after a command.
enum class After { Next, Read, End };

bool is(const char* word) { return std::strcmp(line, word) == 0; }
bool startsWith(const char* word) { return std::strncmp(line, word, std::strlen(word)) == 0; }

void analysisSearch() {
    mainSearch.driver.iterationDepth = 0;
    mainSearch.selectMove(mainSearch.pos.sideToMove, ModeThink);
}

void printHint(uint16_t key) {
    const int from = (key >> 6) & 63, to = key & 63;
    // Only a castling has the king move onto its own rook.
    const bool castling = mainSearch.pos.piece[from] == King && mainSearch.pos.color[to] == mainSearch.pos.color[from];
    mainSearch.moveToText(from, to, castling ? FlagCastle : 0);
    xboardCastlingText(mainSearch, castling ? FlagCastle : 0);
    std::printf("Hint: %s\n", mainSearch.MoveTexts.form[0]);
    std::fflush(stdout);
}

// Plays the predicted reply and ponders on it. True when the opponent played
// it (the driver has then answered and the cycle is over).
bool ponderOnPrediction() {
    uint16_t key = protocol.ponderMove;
    int from = (key >> 6) & 63, to = key & 63;
    int side = mainSearch.pos.sideToMove;
    if (mainSearch.pos.piece[from] == Pawn && (rankOf(to) == 0 || rankOf(to) == 7)) return false;
    // The predicted move goes into the history above the game's last ply.
    if (mainSearch.pos.gameCount >= MaxGamePlies) return false;
    mainSearch.pos.ply = 2;
    mainSearch.generateMoves(side);
    mainSearch.pos.ply = 1;
    const Move* found = nullptr;
    for (int i = mainSearch.moveTree.treeStart[2]; i < mainSearch.moveTree.treeStart[3]; ++i) {
        const Move& m = mainSearch.moveTree.tree[i];
        if (m.from == from && m.to == to) {
            found = &m;
            break;
        }
    }
    if (!found) return false;
    Move m = *found;
    // A "ponder" argument may name a move that leaves the king in check.
    mainSearch.makeMove(side, m);
    bool legal = !mainSearch.isAttacked(mainSearch.pos.pieceList[side][0], side ^ 1);
    mainSearch.unmakeMove(side, m);
    if (!legal) return false;
    printHint(protocol.ponderMove);
    protocol.ponderHit = 0;
    mainSearch.makeMove(side, m);
    const int16_t predictedAt = mainSearch.pos.gameCount;
    mainSearch.driver.iterationDepth = 0;
    mainSearch.selectMove(side ^ 1, ModePonder);
    if (protocol.ponderHit) return true;
    // A hit can be cancelled again (in fritz mode, by a "?" waiting behind
    // it) after the search has already become the real one and played its
    // reply: the predicted move is then no longer the top of the game, and
    // taking it back would unmake the reply instead.
    if (mainSearch.pos.gameCount != predictedAt) return true;
    mainSearch.unmakeMove(side, m);
    // The search handed the move to the engine's side; without a hit the
    // opponent is still to move, and its real move comes next.
    mainSearch.pos.sideToMove = uint8_t(side);
    return false;
}

// The ponder argument; a text that names no squares leaves ponderMove alone.
void setPonderMove(const char* token) {
    int key = moveKeyFromText(token);
    if (key >= 0) protocol.ponderMove = uint16_t(key);
}

void setEpSquare(const char* token) {
    mainSearch.pos.epSquare = int8_t(epSquareFromText(token));
    logPrintf("EP-Feld: %d\n", int(mainSearch.pos.epSquare));
}

// The command table. Answers false when the line is no command.
bool runCommand(After& after) {
    after = After::Next;
    if (secondGenerationCommand(line)) return true;
    tokenize(line);
    if (startsWith("level")) {
        levelCommand(tokens[1], tokens[2], tokens[3]);
        if (protocol.xboardVersion >= 2) levelIncrementCentiseconds(tokens[3]);
    } else if (startsWith("st")) {
        stCommand(tokens[1]);
    } else if (startsWith("sd")) {
        sdCommand(tokens[1]);
    } else if (startsWith("time")) {
        timeCommand(tokens[1], mainSearch.pos.sideToMove);
    } else if (startsWith("otim")) {
        otimCommand(tokens[1], mainSearch.pos.sideToMove ^ 1);
    } else if (is("post") || is("nopost")) {
    } else if (is("quit")) {
        protocol.quitRequested = 1;
    } else if (is("fritz")) {
        protocol.fritzMode = 1;
    } else if (is("reset")) {
        clearSearchTables();
        mainSearch.clearPawnTable();
    } else if (startsWith("ponder")) {
        setPonderMove(tokens[1]);
        logPrintf("%s\n", line);
        after = After::End;
    } else if (startsWith("castle")) {
        removeCastlingRight(tokens[1]);
    } else if (startsWith("ep")) {
        setEpSquare(tokens[1]);
    } else if (is("exit")) {
        protocol.analyzeMode = 0;
        after = After::Read;
    } else if (is("analyze")) {
        protocol.analyzeMode = 1;
        logPrintf("%s\n", line);
        after = After::End;
    } else if (is("pb")) {
        protocol.ponderEnabled ^= 1;
    } else if (is("xboard") || is("?")) {
    } else if (is("easy")) {
        protocol.ponderEnabled = 0;
    } else if (is("hard")) {
        protocol.ponderEnabled = 1;
    } else if (is("edit")) {
        editPosition();
    } else if (is("go")) {
        protocol.forceMode = 0;
        protocol.analyzeMode = 0;
        mainSearch.driver.iterationDepth = 0;
        logPrintf("%s\n", line);
        mainSearch.selectMove(mainSearch.pos.sideToMove, ModeThink);
        after = After::Read;
    } else if (is("force")) {
        protocol.forceMode = 1;
    } else if (startsWith("wild")) {
        if (std::atoi(tokens[1]) != 7 || !mainSearch.readPosition("setboard 4k3/5ppp/8/8/8/8/PPP5/3K4 w")) return false;
        // The history of the old game does not belong to this board.
        mainSearch.pos.gameCount = 0;
        mainSearch.pos.lastIrreversible = 0;
        gameStatus.fromStartPosition = 0;
        mainSearch.countKinds();
        mainSearch.pos.kindCount[0][King] = mainSearch.pos.kindCount[1][King] = 1;
    } else if (is("new")) {
        newGame();
        xboardSession.nodeRate = -1;
    } else if (is("hint")) {
        if (protocol.ponderMove != 0) printHint(protocol.ponderMove);
    } else if (is("white") || is("black")) {
        mainSearch.pos.sideToMove = is("white") ? White : Black;
        protocol.forceMode = 0;
        protocol.analyzeMode = 0;
        mainSearch.driver.iterationDepth = 0;
        after = After::Read;
    } else if (is("undo") && mainSearch.pos.gameCount > 0) {
        takeBackMove();
    } else if (is("remove") && mainSearch.pos.gameCount > 1) {
        takeBackMove();
        takeBackMove();
    } else if (is("bk")) {
        mainSearch.pos.ply = 1;
        mainSearch.driver.iterationDepth = 0;
        mainSearch.selectMove(mainSearch.pos.sideToMove, ModeBook);
        std::fflush(stdout);
    } else if (is("random")) {
    } else {
        return false;
    }
    return true;
}

// A line that is no command: the opponent's move. Answers the cycle's end.
bool userMove(After& after) {
    mainSearch.pos.ply = 1;
    mainSearch.driver.iterationDepth = 0;
    int accepted = enterUserMove(line);
    if (!accepted) refuseLine(line);
    if (protocol.analyzeMode) {
        if (accepted) {
            mainSearch.pos.sideToMove ^= 1;
            return true;
        }
        after = After::Next;
        return false;
    }
    if (!accepted) {
        after = After::Read;
        return false;
    }
    mainSearch.pos.sideToMove ^= 1;
    if (!protocol.forceMode) {
        mainSearch.driver.iterationDepth = 0;
        mainSearch.selectMove(mainSearch.pos.sideToMove, ModeThink);
    }
    return true;
}

}  // namespace

int moveKeyFromText(const char* t) {
    size_t len = std::strlen(t);
    if (len >= 5 && t[4] == 'o') return 1026;
    if (t[0] == 'o') return 1030;
    if (len < 4) return -1;
    if (t[0] < 'a' || t[0] > 'h' || t[2] < 'a' || t[2] > 'h') return -1;
    if (t[1] < '1' || t[1] > '8' || t[3] < '1' || t[3] > '8') return -1;
    return (t[1] - '1') * 512 + (t[3] - '1') * 8 + (t[0] - 'a') * 64 + (t[2] - 'a');
}

void commandCycle() {
    mainSearch.pos.ply = 1;
    protocol.quitRequested = 0;
    // The engine's move of the last cycle is out: the pings that came during
    // its search are answered now, before the next search begins.
    answerHeldPings();

    // A level thinks only on its own move: its budget is per move, and the
    // opponent's time would make it no stronger, only busier. Under "nps"
    // xboard would charge the nodes of a ponder search to the engine's own
    // clock, so that it does not ponder either.
    if (protocol.ponderMove != 0 && protocol.ponderEnabled && !protocol.forceMode && !levelSetting.limited &&
        xboardSession.nodeRate < 0) {
        if (protocol.analyzeMode)
            analysisSearch();
        else if (ponderOnPrediction())
            return;
    } else if (protocol.analyzeMode) {
        analysisSearch();
    }

    for (;;) {
        answerHeldPings();
        if (protocol.quitRequested) return;
        if (!readCommandLine(line)) {
            // The GUI has closed our input: end as on "quit".
            protocol.quitRequested = 1;
            return;
        }
        if (line[0] == '\0') continue;
        logPrintf("%s\n", line);
        if (!protocol.firstLineRead && line[std::strspn(line, " \t")] != '\0') {
            // The first line with a word chooses the protocol for the whole run.
            protocol.firstLineRead = 1;
            if (isUciGreeting(line)) {
                protocol.uciMode = 1;
                uciLoop();
                protocol.quitRequested = 1;
                return;
            }
        }
        After after;
        if (!runCommand(after) && userMove(after)) return;
        if (after == After::End) return;
        if (after == After::Next && protocol.analyzeMode && !protocol.quitRequested) analysisSearch();
    }
}

}  // namespace brennik
