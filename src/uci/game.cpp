// The game behind UCI's "position" lines. A GUI sends the whole game every
// time; when it continues the game on the board (the usual case: the
// engine's own move and the reply added), only the new moves are played, so
// that the history keeps what the engine knows of its own moves (book
// moves, scores) and the hash ages stay. Otherwise the moves that differ are
// taken back, or the game is set up again from its start. The engine's
// move stays on the board after "bestmove" for that reason; a "go" without
// a new "position" takes it back first, since UCI searches the position
// last given. A line with a bad
// FEN or a move that is unreadable or illegal leaves the game as it was.
#include <cstring>

#include "board/attack.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/notation.h"
#include "board/position.h"
#include "board/setup.h"
#include "search/driver.h"
#include "search/hashtable.h"
#include "shell/config.h"
#include "shell/input.h"
#include "shell/newgame.h"
#include "shell/usermove.h"
#include "uci/face.h"

namespace brennik {

namespace {

constexpr int FenFields = 6;
constexpr int FenRoom = 128;  // six fields of a real position are far shorter

// Where the game on the board began.
struct GameStart {
    bool fromFen = false;
    char fen[FenRoom] = "";
    uint8_t sideToMove = White;  // at the start of the game
};

GameStart start;
bool setUpAgain = true;  // the board must be set up from the start before the next moves
int16_t positionPlies = 0;  // the game's length as the last "position" line gave it

// The game as it stood before a "position" line, for a line that fails.
struct Saved {
    Position board;
    GameEntry history[GameHistorySize];
    int16_t fromStartPosition;
    uint8_t hashAge;
} saved;

void save() {
    saved.board = pos;
    std::memcpy(saved.history, gameHistory, sizeof gameHistory);
    saved.fromStartPosition = gameStatus.fromStartPosition;
    saved.hashAge = hashTables.hashAge;
}

void restore() {
    pos = saved.board;
    std::memcpy(gameHistory, saved.history, sizeof gameHistory);
    gameStatus.fromStartPosition = saved.fromStartPosition;
    hashTables.hashAge = saved.hashAge;
}

bool isFile(char c) { return c >= 'a' && c <= 'h'; }
bool isRank(char c) { return c >= '1' && c <= '8'; }

// e2e4 or e7e8q: the only move form UCI has.
bool coordinateText(const char* t) {
    const size_t len = std::strlen(t);
    if (len != 4 && len != 5) return false;
    if (!isFile(t[0]) || !isRank(t[1]) || !isFile(t[2]) || !isRank(t[3])) return false;
    return len == 4 || std::strchr("nbrq", t[4]) != nullptr;
}

// The coordinate text of the game's move at ply.
const char* playedText(int ply) {
    const GameEntry& e = gameHistory[ply];
    moveToText((e.move >> 6) & 63, e.move & 63, e.flags);
    return MoveTexts.form[0];
}

// The side to move follows from the game's start and its length. (The end
// of a search without a legal move hands the move over all the same.)
void settleSideToMove() { pos.sideToMove = uint8_t(start.sideToMove ^ (pos.gameCount & 1)); }

bool setUpStart(bool fromFen, const char* fen) {
    const bool knowledgeOff = (engineOptions.optionBits & OptionKnowledgeOff) != 0;
    if (!fromFen) {
        setStartPosition(knowledgeOff);
        gameStatus.fromStartPosition = 1;
    } else {
        char text[9 + FenRoom] = "setboard ";
        std::strcat(text, fen);
        // The reader sets only the rook squares' castling counters.
        for (auto& n : pos.moveCount) n = 0;
        pos.castled[0] = pos.castled[1] = 0;
        setPieceValues(knowledgeOff);
        setCaptureValues();
        if (!readPosition(text)) return false;
        // A side to move that could capture the king is no position of a game.
        if (isAttacked(pos.pieceList[pos.sideToMove ^ 1][0], pos.sideToMove)) return false;
        pos.gameCount = 0;
        pos.lastIrreversible = 0;
        countKinds();
        pos.kindCount[0][King] = pos.kindCount[1][King] = 1;
        // A set-up position is no game from the start: the book stays closed.
        gameStatus.fromStartPosition = 0;
    }
    driver.gameOver = 0;
    return true;
}

}  // namespace

void uciPieceValuesChanged() {
    setPieceValues((engineOptions.optionBits & OptionKnowledgeOff) != 0);
    setCaptureValues();
    // The board's material sums follow at once, so that it stays consistent
    // even when the next "position" line fails; that line then sets the
    // game up afresh.
    rebuildPosition();
    countKinds();
    pos.kindCount[0][King] = pos.kindCount[1][King] = 1;
    setUpAgain = true;
}

void uciNewGame() {
    newGame();
    start = GameStart{};
    setUpAgain = true;
    positionPlies = 0;
}

void uciBackToPosition() {
    while (pos.gameCount > positionPlies) {
        const int16_t before = pos.gameCount;
        takeBackMove();
        if (pos.gameCount == before) break;
    }
    settleSideToMove();
}

bool findLegalMove(int from, int to, int promotion, Move& out) {
    const int side = pos.sideToMove;
    const int8_t ply = pos.ply;
    pos.ply = 1;
    moveTree.treeStart[1] = 0;
    generateMoves(side);
    pos.ply = ply;
    for (int i = moveTree.treeStart[1]; i < moveTree.treeStart[2]; ++i) {
        const Move m = moveTree.tree[i];
        if (m.from != from || m.to != to) continue;
        const int kind = (m.flags & FlagPromotion) ? int(m.flags & FlagPromoKind) : 0;
        if (kind != promotion) continue;
        makeMove(side, m);
        const bool legal = !isAttacked(pos.pieceList[side][0], side ^ 1);
        unmakeMove(side, m);
        if (!legal) return false;
        out = m;
        return true;
    }
    return false;
}

bool moveFromText(const char* text, int& from, int& to, int& promotion) {
    if (!coordinateText(text)) return false;
    from = (text[1] - '1') * 8 + (text[0] - 'a');
    to = (text[3] - '1') * 8 + (text[2] - 'a');
    static const char Kinds[] = "  nbrq";
    promotion = text[4] ? int(std::strchr(Kinds, text[4]) - Kinds) : 0;
    return true;
}

void uciPosition(const char* line) {
    if (input.discarding) {
        uciSay("info string position: the line is too long");
        return;
    }
    const int count = tokenize(line);
    if (count >= TokenCount) {
        uciSay("info string position: the line is too long");
        return;
    }
    GameStart next;
    int i = 2;
    if (count >= 2 && std::strcmp(tokens[1], "startpos") == 0) {
        next.fromFen = false;
    } else if (count >= 3 && std::strcmp(tokens[1], "fen") == 0) {
        next.fromFen = true;
        size_t used = 0;
        for (; i < count && std::strcmp(tokens[i], "moves") != 0; ++i) {
            const size_t len = std::strlen(tokens[i]);
            if (i - 2 >= FenFields || used + len + 2 > sizeof next.fen) {
                uciSay("info string position: the FEN is too long");
                return;
            }
            if (used) next.fen[used++] = ' ';
            std::memcpy(next.fen + used, tokens[i], len + 1);
            used += len;
        }
    } else {
        uciSay("info string position: expected \"position startpos|fen <FEN> [moves ...]\"");
        return;
    }
    int firstMove = count;
    if (i < count) {
        if (std::strcmp(tokens[i], "moves") != 0) {
            uciSay("info string position: unexpected %s", tokens[i]);
            return;
        }
        firstMove = i + 1;
    }
    const int moves = count - firstMove;
    if (moves > MaxGamePlies) {
        uciSay("info string position: more than %d moves", MaxGamePlies);
        return;
    }
    for (int k = firstMove; k < count; ++k)
        if (!coordinateText(tokens[k])) {
            uciSay("info string position: unreadable move %s", tokens[k]);
            return;
        }

    settleSideToMove();
    save();
    int kept = 0;
    const bool sameStart = !setUpAgain && next.fromFen == start.fromFen && std::strcmp(next.fen, start.fen) == 0;
    if (sameStart) {
        while (kept < pos.gameCount && kept < moves && std::strcmp(playedText(kept + 1), tokens[firstMove + kept]) == 0)
            ++kept;
        while (pos.gameCount > kept) {
            const int16_t before = pos.gameCount;
            takeBackMove();
            if (pos.gameCount == before) break;
        }
    }
    if (pos.gameCount != kept || !sameStart) kept = 0;
    if (kept == 0 && !setUpStart(next.fromFen, next.fen)) {
        restore();
        uciSay("info string position: invalid FEN %s", next.fen);
        return;
    }
    next.sideToMove = kept > 0 ? start.sideToMove : pos.sideToMove;
    for (int k = firstMove + kept; k < count; ++k) {
        // The move is matched as the opponent's moves are; it needs a copy,
        // since the matcher may rewrite its text.
        char text[TokenSize];
        std::strcpy(text, tokens[k]);
        pos.ply = 1;
        if (!enterUserMove(text)) {
            restore();
            uciSay("info string position: illegal move %s", tokens[k]);
            return;
        }
        pos.sideToMove ^= 1;
    }
    pos.ply = 1;
    driver.iterationDepth = 0;
    driver.gameOver = 0;
    start = next;
    setUpAgain = false;
    positionPlies = pos.gameCount;
}

}  // namespace brennik
