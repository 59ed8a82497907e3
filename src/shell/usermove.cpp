// The opponent's moves and take-back. A typed move is recognised by writing
// every generated move in all its forms and comparing texts.
#include "shell/usermove.h"

#include "shell/mainsearch.h"

#include "board/board.h"

#include <cctype>
#include <cstring>

#include "board/attack.h"
#include "board/invariants.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/notation.h"
#include "board/position.h"
#include "search/driver.h"
#include "search/hashtable.h"
#include "shell/clocks.h"
#include "shell/output.h"
#include "shell/protocol.h"

namespace brennik {

GameStatus gameStatus;

int enterUserMove(char* text) {
    // The history has room for a full game and the search plies above it.
    if (mainSearch.pos.gameCount >= MaxGamePlies) return 0;
    // An empty text would equal the empty fourth form of every pawn move.
    if (text[0] == '\0') return 0;
    for (int p = 0; p <= 3; ++p) mainSearch.moveTree.treeStart[p] = 0;
    if (protocol.fritzMode && std::strlen(text) > 4 && std::strchr("nbrq", text[4]))
        text[4] = char(std::toupper(static_cast<unsigned char>(text[4])));

    int side = mainSearch.pos.sideToMove;
    ++mainSearch.pos.ply;
    mainSearch.generateMoves(side);
    --mainSearch.pos.ply;
    int first = mainSearch.moveTree.treeStart[mainSearch.pos.ply + 1];
    int last = mainSearch.moveTree.treeStart[mainSearch.pos.ply + 2];
    const Move* found = nullptr;
    for (int i = first; i < last && !found; ++i) {
        const Move& m = mainSearch.moveTree.tree[i];
        mainSearch.moveToText(m.from, m.to, m.flags);
        for (const auto& form : mainSearch.MoveTexts.form)
            if (std::strcmp(text, form) == 0) {
                found = &m;
                break;
            }
    }
    if (!found) return 0;

    Move m = *found;
    mainSearch.makeMove(side, m);
    mainSearch.pos.ply = 0;
    if (mainSearch.isAttacked(mainSearch.pos.pieceList[side][0], side ^ 1)) {
        mainSearch.unmakeMove(side, m);
        return 0;
    }
    BRENNIK_CHECK_POSITION(mainSearch, "user move");
    mainSearch.moveToText(m.from, m.to, 0);
    logPrintf(side == White ? "White: %s\n" : "Black: %s\n", mainSearch.MoveTexts.form[0]);
    // The counter stops at 251; the driver's age step starts it again.
    hashTables.hashAge = hashTables.hashAge >= 250 ? 251 : uint8_t(hashTables.hashAge + 1);
    return 1;
}

void takeBackMove() {
    if (mainSearch.pos.gameCount <= 0) return;
    const GameEntry& e = mainSearch.gameHistory[mainSearch.pos.gameCount];
    int from = (e.move >> 6) & 63;
    int to = e.move & 63;
    int side = mainSearch.colorOfMover(from, to, e.flags);
    // Only a move that stands on the board can be taken back.
    if (side != White && side != Black) return;
    Move m{int8_t(from), int8_t(to), 0, e.flags};
    mainSearch.unmakeMove(side, m);
    BRENNIK_CHECK_POSITION(mainSearch, "take-back");
    TimeControl& tc = timeControl;
    if (tc.clockInUse == 1 && tc.movesPerControl > 1) {
        int mover = mainSearch.pos.color[from];
        if (mover == White || mover == Black) ++tc.movesToGo[mover];
    }
    mainSearch.driver.gameOver = 0;
    mainSearch.pos.sideToMove ^= 1;
    mainSearch.driver.iterationDepth = 0;
}

void removeCastlingRight(const char* token) {
    if (std::strcmp(token, "-w00") == 0) mainSearch.pos.moveCount[7] = 1;
    else if (std::strcmp(token, "-w000") == 0) mainSearch.pos.moveCount[0] = 1;
    else if (std::strcmp(token, "-b00") == 0) mainSearch.pos.moveCount[63] = 1;
    else if (std::strcmp(token, "-b000") == 0) mainSearch.pos.moveCount[56] = 1;
}

int epSquareFromText(const char* token) {
    char file = token[0];
    char rank = file ? token[1] : '\0';
    if (file < 'a' || file > 'h' || (rank != '3' && rank != '6')) return -1;
    return (rank - '1') * 8 + (file - 'a');
}

}  // namespace brennik
