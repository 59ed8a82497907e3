// The second xboard protocol generation. "protover 2" is answered at once
// with the feature lines, so that the GUI need not wait out its timeout;
// the features keep the GUI on the commands the first generation already
// has (coordinate moves without a prefix, "white" and "black", "time" and
// "otim", edit mode replaced by setboard) and add ping, memory and the
// options. Values a GUI sends are checked here: a number out of range is
// clamped or refused with "tellusererror", a bad FEN leaves the board alone.
#include "shell/protocol2.h"

#include "shell/mainsearch.h"


#include "board/board.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board/attack.h"
#include "board/notation.h"
#include "board/position.h"
#include "eval/pawntable.h"
#include "search/driver.h"
#include "search/hashtable.h"
#include "search/helpers.h"
#include "shell/config.h"
#include "shell/input.h"
#include "shell/output.h"
#include "shell/polling.h"
#include "shell/protocol.h"
#include "shell/settings.h"
#include "shell/startup.h"
#include "shell/tablebases.h"
#include "search/tablebase.h"
#include "shell/usermove.h"
#include "version.h"

namespace brennik {

XboardSession xboardSession;

namespace {

constexpr int32_t MaxCores = 1024;

bool is(const char* token, const char* word) { return std::strcmp(token, word) == 0; }

void say(const char* format, ...) __attribute__((format(printf, 1, 2)));
void say(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::putchar('\n');
    std::fflush(stdout);
}

// A whole decimal number with an optional sign; values beyond the int32
// range are held at its ends. False when the text is no such number.
bool wholeNumber(const char* text, long long& out) {
    if (!*text) return false;
    char* end = nullptr;
    long long v = std::strtoll(text, &end, 10);
    if (*end != '\0' || end == text) return false;
    if (v > 2147483647LL) v = 2147483647LL;
    if (v < -2147483647LL) v = -2147483647LL;
    out = v;
    return true;
}

// ---- the options offered in the GUI's engine settings ----

enum class OptionKind { Check, Spin };

struct XboardOption {
    const char* name;
    OptionKind kind;
    int min, max;
    int (*value)();
    // Answers the reason when the value cannot be taken, or null.
    const char* (*set)(int);
};

const XboardOption Options[] = {
    {"Book", OptionKind::Check, 0, 1, [] { return int(engineOptions.bookEnabled); },
     [](int v) -> const char* {
         return setBookEnabled(v) ? nullptr : "the book files BRbook.dat and BRbook.ind are missing";
     }},
    {"Learning", OptionKind::Check, 0, 1, [] { return int(engineOptions.learningEnabled); },
     [](int v) -> const char* { return setLearningEnabled(v) ? nullptr : "BRENNIK.LRN cannot be written"; }},
    {"Game log", OptionKind::Check, 0, 1, [] { return int(engineOptions.logEnabled); },
     [](int v) -> const char* { return setLogEnabled(v) ? nullptr : "no log file can be created"; }},
    {"Combination", OptionKind::Check, 0, 1, [] { return int((engineOptions.optionBits & OptionCombination) != 0); },
     [](int v) -> const char* {
         setCombination(v);
         return nullptr;
     }},
    {"Chess knowledge", OptionKind::Check, 0, 1,
     [] { return int((engineOptions.optionBits & OptionKnowledgeOff) == 0); },
     [](int v) -> const char* {
         setChessKnowledge(v);
         return nullptr;
     }},
    // The level is kept for the GUI's sake: the search reads only the
    // letters of the SELECTIVITY line.
    {"Selectivity", OptionKind::Spin, 0, 4, [] { return int(engineOptions.selectivityLevel); },
     [](int v) -> const char* {
         engineOptions.selectivityLevel = uint8_t(v);
         return nullptr;
     }},
    // Several best lines, printed as thinking lines one after another at the
    // end of each iteration.
    {"MultiPV", OptionKind::Spin, 1, MaxLines, [] { return int(mainSearch.driver.multiPv); },
     [](int v) -> const char* {
         mainSearch.driver.multiPv = uint8_t(v);
         return nullptr;
     }},
    // The playing level, under the names UCI GUIs know (an Elo outside the
    // range is clamped, see optionCommand).
    {"UCI_LimitStrength", OptionKind::Check, 0, 1, [] { return int(levelSetting.limited); },
     [](int v) -> const char* {
         setLevelLimited(v != 0);
         return nullptr;
     }},
    {"UCI_Elo", OptionKind::Spin, MinLevelElo, MaxLevelElo, [] { return levelSetting.elo; },
     [](int v) -> const char* {
         setLevelElo(v);
         return nullptr;
     }},
};

void announceFeatures() {
    say("feature myname=\"Brennik %s\" ping=1 setboard=1 usermove=0 san=0 time=1 draw=0", BrennikVersion);
    say("feature sigint=0 sigterm=0 reuse=1 analyze=1 colors=1 variants=\"normal,fischerandom\" memory=1 smp=1");
    say("feature nps=1");
    for (const XboardOption& o : Options) {
        if (o.kind == OptionKind::Check)
            say("feature option=\"%s -check %d\"", o.name, o.value());
        else
            say("feature option=\"%s -spin %d %d %d\"", o.name, o.value(), o.min, o.max);
    }
    if (tablebasesBuiltIn()) say("feature egt=\"syzygy\"");
    say("feature done=1");
}

// "option NAME=VALUE": the name is everything before the first "=".
void optionCommand(const char* line) {
    const char* text = line + 6;
    while (*text == ' ') ++text;
    const char* eq = std::strchr(text, '=');
    size_t nameLength = eq ? size_t(eq - text) : std::strlen(text);
    while (nameLength > 0 && text[nameLength - 1] == ' ') --nameLength;
    const XboardOption* option = nullptr;
    for (const XboardOption& o : Options)
        if (std::strlen(o.name) == nameLength && std::strncmp(o.name, text, nameLength) == 0) option = &o;
    if (!option) {
        say("tellusererror Brennik has no option %.*s", int(nameLength > 40 ? 40 : nameLength), text);
        return;
    }
    const char* value = eq ? eq + 1 : "";
    while (*value == ' ') ++value;
    char number[TokenSize];
    size_t n = std::strcspn(value, " ");
    if (n >= sizeof number) n = sizeof number - 1;
    std::memcpy(number, value, n);
    number[n] = '\0';
    long long v = 0;
    const bool whole = wholeNumber(number, v);
    if (whole && std::strcmp(option->name, "UCI_Elo") == 0 && (v < option->min || v > option->max)) {
        const long long wanted = v;
        v = v < option->min ? option->min : option->max;
        say("telluser UCI_Elo takes %d to %d, %lld is set to %lld", option->min, option->max, wanted, v);
    }
    if (!whole || v < option->min || v > option->max) {
        say("tellusererror %s takes a whole number from %d to %d", option->name, option->min, option->max);
        return;
    }
    if (const char* why = option->set(int(v))) say("tellusererror %s: %s", option->name, why);
}

// ---- memory and cores ----

void memoryCommand(const char* text) {
    long long v = 0;
    if (!wholeNumber(text, v) || v <= 0) {
        say("tellusererror memory: the table size must be a positive number of megabytes");
        return;
    }
    const char* why = nullptr;
    const int32_t wanted = tableBudgetFor(v, why);
    // xboard repeats its budget before every game; only a change costs a
    // new allocation and empty tables.
    if (wanted == xboardSession.memory || (xboardSession.memory == 0 && wanted == startup.hashMegabytes)) {
        xboardSession.memory = wanted;
        return;
    }
    xboardSession.memory = wanted;
    // Below the smallest size the tables simply take that; a cut from
    // above is worth telling, as the user asked for more.
    if (why && wanted > MinTableMegabytes)
        say("telluser Brennik: memory %lld MB is more than %s; the tables get %d MB", v, why, int(wanted));
    if (resizeSearchTables(wanted) < wanted)
        say("telluser Brennik: %d MB did not fit; the tables have %d MB", int(wanted), int(startup.hashMegabytes));
}

void coresCommand(const char* text) {
    long long v = 0;
    if (!wholeNumber(text, v) || v <= 0) {
        say("tellusererror cores: the number of cores must be positive");
        return;
    }
    xboardSession.cores = int32_t(v > MaxCores ? MaxCores : v);
    // The search takes as many threads as it can of those offered; a change
    // during a search holds from the next one on.
    setSearchThreads(int(xboardSession.cores > MaxThreads ? MaxThreads : xboardSession.cores));
}

// "nps N": time counted in nodes from now until "new"; 0 counts the
// processor time instead of the wall clock.
void npsCommand(const char* text) {
    long long v = 0;
    if (!wholeNumber(text, v) || v < 0) {
        say("tellusererror nps: the node rate must be a whole number from 0 on");
        return;
    }
    xboardSession.nodeRate = int32_t(v);
}

// ---- setboard ----

// Material a game can reach: at most eight pawns a side, and no more pieces
// beyond the initial set than pawns have gone missing by promotion. A board
// beyond that would overflow the material sums.
bool reachableMaterial() {
    for (int c = White; c <= Black; ++c) {
        int count[7] = {0, 0, 0, 0, 0, 0, 0};
        for (int s = 0; s < 64; ++s)
            if (mainSearch.pos.color[s] == c) ++count[mainSearch.pos.piece[s]];
        static const int Initial[7] = {0, 8, 2, 2, 2, 1, 1};
        int promoted = 0;
        for (int k = Knight; k <= Queen; ++k)
            if (count[k] > Initial[k]) promoted += count[k] - Initial[k];
        if (count[Pawn] > 8 || count[Pawn] + promoted > 8) return false;
    }
    return true;
}

// The en-passant square of a FEN stands only when the pawn that skipped it
// stands in front of it and the squares it crossed are empty; otherwise the
// field is taken as "-", since a capture there would take no pawn.
void checkEpSquare() {
    int ep = mainSearch.pos.epSquare;
    if (ep <= 0) return;
    const int mover = mainSearch.pos.sideToMove;
    const int wantedRank = mover == White ? 5 : 2;
    const int pawnSquare = mover == White ? ep - 8 : ep + 8;
    const int originSquare = mover == White ? ep + 8 : ep - 8;
    if (rankOf(ep) != wantedRank || mainSearch.pos.color[ep] != Empty || mainSearch.pos.color[originSquare] != Empty ||
        mainSearch.pos.piece[pawnSquare] != Pawn || mainSearch.pos.color[pawnSquare] != (mover ^ 1))
        mainSearch.pos.epSquare = -1;
}

// "setboard FEN": the position as edit mode would leave it, with the side to
// move, the castling rights and the en-passant square of the FEN.
void setboardCommand(int count) {
    char text[9 + 6 * TokenSize + 8] = "setboard ";
    size_t used = 9;
    for (int i = 1; i < count && i <= 6; ++i) {
        size_t len = std::strlen(tokens[i]);
        if (i > 1) text[used++] = ' ';
        std::memcpy(text + used, tokens[i], len);
        used += len;
    }
    text[used] = '\0';
    const Position before = mainSearch.pos;
    // The reader sets only the rook squares' castling counters.
    for (auto& n : mainSearch.pos.moveCount) n = 0;
    mainSearch.pos.castled[0] = mainSearch.pos.castled[1] = 0;
    const CastlingRules rules = mainSearch.pos.chess960 ? CastlingRules::Chess960 : CastlingRules::Standard;
    bool good =
        !input.discarding && mainSearch.readPosition(text, rules) && reachableMaterial() &&
        // A side to move that could capture the king is no game position.
        !mainSearch.isAttacked(mainSearch.pos.pieceList[mainSearch.pos.sideToMove ^ 1][0], mainSearch.pos.sideToMove);
    if (!good) {
        mainSearch.pos = before;
        say("tellusererror Illegal position");
        return;
    }
    checkEpSquare();
    mainSearch.pos.gameCount = 0;
    mainSearch.pos.lastIrreversible = 1;
    mainSearch.driver.iterationDepth = 0;
    mainSearch.driver.gameOver = 0;
    mainSearch.countKinds();
    mainSearch.pos.kindCount[0][King] = mainSearch.pos.kindCount[1][King] = 1;
    // A set-up position is no game from the start: the book stays closed.
    gameStatus.fromStartPosition = 0;
    clearSearchTables();
    mainSearch.clearPawnTable();
    if (mainSearch.pos.chess960) logPrintf("Chess960 start: %s\n", mainSearch.fenText().c_str());
}

// "variant fischerandom" (after "new"): Chess960 from the standard start,
// position 518, until setboard gives the game's own; castling is read and
// written as O-O and O-O-O, and the book and learning keep out. The next
// "new" is standard chess again.
void variantCommand(const char* name) {
    if (!is(name, "fischerandom") && !is(name, "normal")) return;
    mainSearch.setCastlingRules(is(name, "fischerandom"));
    if (!mainSearch.pos.chess960) return;
    // What learning put in the tables is standard chess.
    clearSearchTables();
    logPrintf("Chess960 start: %s\n", mainSearch.fenText().c_str());
}

// ---- endgame tables ----

void sayComment(const std::string& line) { say("# %s", line.c_str()); }

// "egtpath syzygy PATH": the path is the rest of the line; other kinds of
// tables are not read here.
void egtpathCommand(const char* line) {
    const char* at = std::strstr(line, "egtpath");
    at += 7;
    while (*at == ' ') ++at;
    if (std::strncmp(at, "syzygy", 6) != 0 || (at[6] != ' ' && at[6] != '\0')) return;
    setTablebasePath(at + 6, sayComment);
}

// ---- ping ----

constexpr int HeldPingRoom = 16;
long heldPings[HeldPingRoom];
int heldPingCount = 0;

void pong(long n) { say("pong %ld", n); }

long pingNumber() { return std::atol(tokens[1]); }

// Words a GUI of the second generation may send that change nothing here:
// about the opponent and the game, or answers to the feature lines.
bool informational(const char* word) {
    static const char* const Words[] = {"accepted", "rejected", "computer", "name",    "rating", "ics",
                                        "draw",     "playother", "exclude", "include", "variant",
                                        "egtpath",  "pause",    "resume",   "lift",    "put",    "hover"};
    for (const char* w : Words)
        if (is(word, w)) return true;
    return false;
}

}  // namespace

bool secondGenerationCommand(const char* line) {
    const int count = tokenize(line);
    if (count == 0) return false;
    const char* word = tokens[0];
    if (is(word, "protover")) {
        if (std::atoi(tokens[1]) < 2) return false;
        protocol.xboardVersion = 2;
        announceFeatures();
        return true;
    }
    if (protocol.xboardVersion < 2) return false;
    if (is(word, "ping")) {
        pong(pingNumber());
    } else if (is(word, "setboard")) {
        setboardCommand(count);
    } else if (is(word, "memory")) {
        memoryCommand(tokens[1]);
    } else if (is(word, "cores")) {
        coresCommand(tokens[1]);
    } else if (is(word, "option")) {
        optionCommand(line);
    } else if (is(word, "variant")) {
        variantCommand(tokens[1]);
    } else if (is(word, "egtpath") && tablebasesBuiltIn()) {
        egtpathCommand(line);
    } else if (is(word, "nps")) {
        npsCommand(tokens[1]);
    } else if (is(word, "result") || informational(word)) {
    } else {
        return false;
    }
    return true;
}

DuringSearch secondGenerationWhileSearching() {
    if (protocol.xboardVersion < 2) return DuringSearch::Other;
    const char* word = tokens[0];
    if (is(word, "ping")) {
        if (control.pondering || protocol.analyzeMode) {
            pong(pingNumber());
        } else if (heldPingCount < HeldPingRoom) {
            heldPings[heldPingCount++] = pingNumber();
        } else {
            // The GUI waits for its latest ping alone.
            heldPings[HeldPingRoom - 1] = pingNumber();
        }
        return DuringSearch::Done;
    }
    if (is(word, "egtpath") && tablebasesBuiltIn()) return DuringSearch::ForTheLoop;
    if (informational(word)) return DuringSearch::Done;
    if (is(word, "cores")) {
        coresCommand(tokens[1]);
        return DuringSearch::Done;
    }
    if (is(word, "result")) return DuringSearch::Stop;
    if (is(word, "setboard") || is(word, "memory") || is(word, "option") || is(word, "nps"))
        return DuringSearch::ForTheLoop;
    return DuringSearch::Other;
}

namespace {

bool squareAt(const char* t) { return t[0] >= 'a' && t[0] <= 'h' && t[1] >= '1' && t[1] <= '8'; }

// The move texts a GUI or a user may type: coordinates (e2e4, e7e8q),
// castling in any of its spellings, and the short algebraic forms with a
// destination square (Nf3, exd5, Qh4+, e8=Q).
bool shapedLikeMove(const char* t) {
    for (const char* castle : {"o-o", "o-o-o", "0-0", "0-0-0", "O-O", "O-O-O"})
        if (is(t, castle)) return true;
    size_t n = std::strlen(t);
    if (n >= 4 && n <= 5 && squareAt(t) && squareAt(t + 2) && (n == 4 || std::strchr("qrbnQRBN", t[4]))) return true;
    // Short algebraic: an optional piece letter (English or German), an
    // optional origin file and rank, an optional capture, the destination,
    // an optional promotion and check sign.
    size_t i = 0;
    if (t[0] != '\0' && std::strchr("KQRBNSLTD", t[0])) ++i;
    size_t body = i;
    while (i < n && ((t[i] >= 'a' && t[i] <= 'h') || (t[i] >= '1' && t[i] <= '8') || t[i] == 'x')) ++i;
    size_t end = i;
    if (end - body < 2 || !squareAt(t + end - 2)) return false;
    if (i < n && t[i] == '=') ++i;
    if (i < n && std::strchr("QRBNSqrbn", t[i])) ++i;
    while (i < n && (t[i] == '+' || t[i] == '#')) ++i;
    return i == n;
}

}  // namespace

void refuseLine(const char* line) {
    if (protocol.xboardVersion < 2 || tokens[0][0] == '\0') return;
    const char* word = tokens[0];
    // Commands of the loop that found nothing to do: nothing to take back,
    // no analysis to report on.
    if (is(word, "undo") || is(word, "remove") || is(word, ".")) return;
    // The text without the blanks around it: "e2e5 " is a refused move too.
    while (*line == ' ' || *line == '\t') ++line;
    char text[TokenSize];
    size_t n = std::strlen(line);
    while (n > 0 && (line[n - 1] == ' ' || line[n - 1] == '\t')) --n;
    if (n >= sizeof text) n = sizeof text - 1;
    std::memcpy(text, line, n);
    text[n] = '\0';
    if (shapedLikeMove(text)) {
        if (mainSearch.pos.gameCount >= MaxGamePlies)
            say("Illegal move (the game is too long): %s", text);
        else
            say("Illegal move: %s", text);
    } else {
        say("Error (unknown command): %.80s", word);
    }
}

void answerHeldPings() {
    for (int i = 0; i < heldPingCount; ++i) pong(heldPings[i]);
    heldPingCount = 0;
}

}  // namespace brennik
