// The game behind UCI's "position" lines. A GUI sends the whole game every
// time; when it continues the game on the board (the usual case: the
// engine's own move and the reply added), only the new moves are played, so
// that the history keeps what the engine knows of its own moves (book
// moves, scores) and the hash ages stay. Otherwise the moves that differ are
// taken back, or the game is set up again from its start. The engine's
// move stays on the board after "bestmove" for that reason; a "go" without
// a new "position" takes it back first, since UCI searches the position
// last given.
//
// A line that cannot be taken in full never leaves an older game behind:
// the start and the moves up to the first one that is unreadable or illegal
// are taken, and "info string" names that move; a start that is no usable
// position (a bad FEN, no "startpos" or "fen") leaves nothing to search, and
// "go" answers "bestmove 0000" until the next good line.
//
// A game longer than the history holds keeps what the search looks at: the
// positions since the last capture or pawn move (no earlier one can come
// again) and the fifty-move count. When the history fills, the entries
// before the last irreversible move are dropped; without one for a long
// stretch, the latest positions are kept, enough that the count stays past
// the fifty-move limit.
#include <cstring>

#include "board/attack.h"
#include "board/board.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/notation.h"
#include "board/position.h"
#include "board/setup.h"
#include "search/driver.h"
#include "search/hashtable.h"
#include "shell/config.h"
#include "shell/input.h"
#include "shell/mainsearch.h"
#include "shell/newgame.h"
#include "shell/output.h"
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
int16_t positionPlies = 0;  // the history's length as the last "position" line left it
int32_t droppedPlies = 0;   // plies of the game no longer in the history
bool positionRefused = false;  // the last line named no usable start: nothing to search

// The history fills at this many plies; above it stay the engine's move, a
// ponder move and the plies of a search.
constexpr int HistoryFull = MaxGamePlies - 40;
// Without an irreversible move for longer than this, only the latest
// plies stay: more than the fifty-move limit, so that the count stays past it.
constexpr int KeptPlies = 200;

// Makes room in a full history (see the file's head).
void dropOldHistory() {
    const int G = mainSearch.pos.gameCount;
    const int last = mainSearch.pos.lastIrreversible;
    // The entry at the last irreversible move becomes entry 1.
    const int drop = G - last <= KeptPlies ? last - 1 : G - KeptPlies;
    if (drop <= 0) return;
    std::memmove(&mainSearch.gameHistory[1], &mainSearch.gameHistory[1 + drop], size_t(G - drop) * sizeof(GameEntry));
    for (int i = 1; i <= G - drop; ++i) {
        int16_t& mark = mainSearch.gameHistory[i].savedLastIrreversible;
        mark = int16_t(mark > drop ? mark - drop : 0);
    }
    mainSearch.pos.gameCount = int16_t(G - drop);
    mainSearch.pos.lastIrreversible = int16_t(last > drop ? last - drop : 0);
    droppedPlies += drop;
    // Deep in a long game the book has nothing to say.
    gameStatus.fromStartPosition = 0;
}

// The game as it stood before a "position" line, for a line that fails.
struct Saved {
    Position board;
    GameEntry history[GameHistorySize];
    int16_t fromStartPosition;
    uint8_t hashAge;
} saved;

void save() {
    saved.board = mainSearch.pos;
    std::memcpy(saved.history, mainSearch.gameHistory, sizeof mainSearch.gameHistory);
    saved.fromStartPosition = gameStatus.fromStartPosition;
    saved.hashAge = hashTables.hashAge;
}

void restore() {
    mainSearch.pos = saved.board;
    std::memcpy(mainSearch.gameHistory, saved.history, sizeof mainSearch.gameHistory);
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
    const GameEntry& e = mainSearch.gameHistory[ply];
    mainSearch.moveToText((e.move >> 6) & 63, e.move & 63, e.flags);
    return mainSearch.MoveTexts.form[0];
}

// The side to move follows from the game's start and its length. (The end
// of a search without a legal move hands the move over all the same.)
void settleSideToMove() {
    mainSearch.pos.sideToMove = uint8_t(start.sideToMove ^ ((droppedPlies + mainSearch.pos.gameCount) & 1));
}

bool setUpStart(bool fromFen, const char* fen) {
    const bool knowledgeOff = (engineOptions.optionBits & OptionKnowledgeOff) != 0;
    if (!fromFen) {
        mainSearch.setStartPosition(knowledgeOff);
        mainSearch.setCastlingRules(uciChess960 != 0);
        gameStatus.fromStartPosition = 1;
    } else {
        char text[9 + FenRoom] = "setboard ";
        std::strcat(text, fen);
        // The reader sets only the rook squares' castling counters.
        for (auto& n : mainSearch.pos.moveCount) n = 0;
        mainSearch.pos.castled[0] = mainSearch.pos.castled[1] = 0;
        setPieceValues(knowledgeOff);
        setCaptureValues();
        if (!mainSearch.readPosition(text, uciChess960 ? CastlingRules::Chess960 : CastlingRules::Standard))
            return false;
        // A side to move that could capture the king is no position of a game.
        if (mainSearch.isAttacked(mainSearch.pos.pieceList[mainSearch.pos.sideToMove ^ 1][0],
                                  mainSearch.pos.sideToMove))
            return false;
        mainSearch.pos.gameCount = 0;
        mainSearch.pos.lastIrreversible = 0;
        mainSearch.countKinds();
        mainSearch.pos.kindCount[0][King] = mainSearch.pos.kindCount[1][King] = 1;
        // A set-up position is no game from the start: the book stays closed.
        gameStatus.fromStartPosition = 0;
    }
    mainSearch.driver.gameOver = 0;
    if (uciChess960) logPrintf("Chess960 start: %s\n", mainSearch.fenText().c_str());
    return true;
}

}  // namespace

void uciPieceValuesChanged() {
    setPieceValues((engineOptions.optionBits & OptionKnowledgeOff) != 0);
    setCaptureValues();
    // The board's material sums follow at once, so that it stays consistent
    // even when the next "position" line fails; that line then sets the
    // game up afresh.
    mainSearch.rebuildPosition();
    mainSearch.countKinds();
    mainSearch.pos.kindCount[0][King] = mainSearch.pos.kindCount[1][King] = 1;
    setUpAgain = true;
}

int uciChess960 = 0;

void uciRulesChanged() { setUpAgain = true; }

void uciForgetGame() {
    start = GameStart{};
    setUpAgain = true;
    positionPlies = 0;
    droppedPlies = 0;
    positionRefused = false;
}

void uciNewGame() {
    newGame();
    // What learning put in the tables is standard chess.
    if (uciChess960) clearSearchTables();
    start = GameStart{};
    setUpAgain = true;
    positionPlies = 0;
    droppedPlies = 0;
    positionRefused = false;
}

void uciBackToPosition() {
    while (mainSearch.pos.gameCount > positionPlies) {
        const int16_t before = mainSearch.pos.gameCount;
        takeBackMove();
        if (mainSearch.pos.gameCount == before) break;
    }
    settleSideToMove();
}

bool findLegalMove(int from, int to, int promotion, Move& out) {
    const int side = mainSearch.pos.sideToMove;
    const int8_t ply = mainSearch.pos.ply;
    mainSearch.pos.ply = 1;
    mainSearch.moveTree.treeStart[1] = 0;
    mainSearch.generateMoves(side);
    mainSearch.pos.ply = ply;
    for (int i = mainSearch.moveTree.treeStart[1]; i < mainSearch.moveTree.treeStart[2]; ++i) {
        const Move m = mainSearch.moveTree.tree[i];
        if (m.from != from || m.to != to) continue;
        const int kind = (m.flags & FlagPromotion) ? int(m.flags & FlagPromoKind) : 0;
        if (kind != promotion) continue;
        mainSearch.makeMove(side, m);
        const bool legal = !mainSearch.isAttacked(mainSearch.pos.pieceList[side][0], side ^ 1);
        mainSearch.unmakeMove(side, m);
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

namespace {

// The words of a line one after another, however long the line; a word
// longer than the room is cut and marked.
struct Words {
    explicit Words(const char* line) : p(line) {}
    const char* p;
    char word[TokenSize] = "";
    bool cut = false;

    bool next() {
        while (*p == ' ') ++p;
        if (!*p) return false;
        size_t len = 0;
        cut = false;
        for (; *p && *p != ' '; ++p) {
            if (len + 1 < sizeof word)
                word[len++] = *p;
            else
                cut = true;
        }
        word[len] = '\0';
        return true;
    }
};

// The start of a line: "startpos" or "fen" and up to six fields. Leaves the
// first word after it in w (empty when the line ends). False, with the
// reason said, when the line names no usable start.
bool readStart(Words& w, GameStart& next, bool& more) {
    if (!w.next() || (std::strcmp(w.word, "startpos") != 0 && std::strcmp(w.word, "fen") != 0)) {
        uciSay("info string position: expected \"position startpos|fen <FEN> [moves ...]\"");
        return false;
    }
    next.fromFen = std::strcmp(w.word, "fen") == 0;
    more = w.next();
    if (!next.fromFen) return true;
    size_t used = 0;
    int fields = 0;
    for (; more && std::strcmp(w.word, "moves") != 0; more = w.next()) {
        const size_t len = std::strlen(w.word);
        if (++fields > FenFields || w.cut || used + len + 2 > sizeof next.fen) {
            uciSay("info string position: the FEN is too long");
            return false;
        }
        if (used) next.fen[used++] = ' ';
        std::memcpy(next.fen + used, w.word, len + 1);
        used += len;
    }
    if (fields == 0) {
        uciSay("info string position: the FEN is missing");
        return false;
    }
    return true;
}

}  // namespace

bool uciPositionRefused() { return positionRefused; }

void uciPosition(const char* line, bool cut) {
    Words w(line);
    w.next();  // "position"
    GameStart next;
    bool more = false;
    settleSideToMove();
    save();
    if (!readStart(w, next, more)) {
        restore();
        positionRefused = true;
        setUpAgain = true;
        return;
    }
    if (more && std::strcmp(w.word, "moves") != 0) {
        uciSay("info string position: unexpected %s; the game is taken without the rest of the line", w.word);
        more = false;
    } else if (more) {
        more = w.next();
    }

    // The moves the line shares with the game on the board stay played.
    int kept = 0;
    const bool sameStart = !setUpAgain && droppedPlies == 0 && next.fromFen == start.fromFen &&
                           std::strcmp(next.fen, start.fen) == 0;
    if (sameStart) {
        while (more && kept < mainSearch.pos.gameCount && std::strcmp(playedText(kept + 1), w.word) == 0) {
            ++kept;
            more = w.next();
        }
        while (mainSearch.pos.gameCount > kept) {
            const int16_t before = mainSearch.pos.gameCount;
            takeBackMove();
            if (mainSearch.pos.gameCount == before) break;
        }
    }
    // A game set up again from its start is no new game for the hash ages:
    // they advance by the plies beyond what the last line gave.
    const uint8_t age = hashTables.hashAge;
    const int32_t known = droppedPlies + positionPlies;
    if (mainSearch.pos.gameCount != kept || !sameStart) {
        kept = 0;
        if (!setUpStart(next.fromFen, next.fen)) {
            restore();
            uciSay("info string position: invalid FEN %s", next.fen);
            positionRefused = true;
            setUpAgain = true;
            return;
        }
        droppedPlies = 0;
    }
    next.sideToMove = kept > 0 ? start.sideToMove : mainSearch.pos.sideToMove;
    int32_t plies = droppedPlies + mainSearch.pos.gameCount;
    const bool replayed = kept == 0;
    for (; more; more = w.next()) {
        if (mainSearch.pos.gameCount >= HistoryFull) dropOldHistory();
        // The move is matched as the opponent's moves are; it needs a copy,
        // since the matcher may rewrite its text.
        char text[TokenSize];
        std::strcpy(text, w.word);
        mainSearch.pos.ply = 1;
        if (w.cut || !coordinateText(text) || !enterUserMove(text)) {
            uciSay("info string position: illegal move %s (ply %ld); the game is taken up to the move before it",
                   w.word, long(plies + 1));
            break;
        }
        mainSearch.pos.sideToMove ^= 1;
        ++plies;
    }
    if (!more && cut)
        uciSay("info string position: the line is too long; the game is taken up to ply %ld", long(plies));
    if (replayed) {
        const int32_t grown = plies > known ? plies - known : 0;
        hashTables.hashAge = uint8_t(age + grown >= 251 ? 251 : age + grown);
    }
    mainSearch.pos.ply = 1;
    mainSearch.driver.iterationDepth = 0;
    mainSearch.driver.gameOver = 0;
    start = next;
    setUpAgain = false;
    positionRefused = false;
    positionPlies = mainSearch.pos.gameCount;
}

}  // namespace brennik
