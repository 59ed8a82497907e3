// The UCI options: the settings of brennik.ini offered to the GUI, with the
// file's values as defaults. "setoption" changes them for this run only;
// the file is never written. A value outside an option's range (but for Hash
// and UCI_Elo, which are clamped and said so), a word that is no boolean or
// an unknown name is answered with "info string" and changes nothing.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "eval/pawntable.h"
#include "eval/scoretable.h"
#include "game/learning.h"
#include "search/driver.h"
#include "search/helpers.h"
#include "search/hashtable.h"
#include "shell/config.h"
#include "shell/input.h"
#include "shell/mainsearch.h"
#include "shell/output.h"
#include "shell/protocol.h"
#include "shell/settings.h"
#include "shell/startup.h"
#include "uci/face.h"
#include "version.h"

namespace brennik {

namespace {

enum class Kind { Spin, Check, Button };

enum class Id {
    Hash,
    ClearHash,
    Ponder,
    OwnBook,
    Learning,
    Log,
    Selectivity,
    Combination,
    Knowledge,
    MoveOverhead,
    AnalyseMode,
    MultiPv,
    Threads,
    Chess960,
    LimitStrength,
    Elo
};

struct OptionSpec {
    const char* name;
    Id id;
    Kind kind;
    int min, max;
};

constexpr int MinHashMegabytes = MinTableMegabytes;
constexpr int MaxHashMegabytes = MaxRequestMegabytes;

constexpr OptionSpec Options[] = {
    {"Hash", Id::Hash, Kind::Spin, MinHashMegabytes, MaxHashMegabytes},
    {"Clear Hash", Id::ClearHash, Kind::Button, 0, 0},
    {"Ponder", Id::Ponder, Kind::Check, 0, 1},
    {"OwnBook", Id::OwnBook, Kind::Check, 0, 1},
    {"Learning", Id::Learning, Kind::Check, 0, 1},
    {"Log", Id::Log, Kind::Check, 0, 1},
    {"Selectivity", Id::Selectivity, Kind::Spin, 0, 4},
    {"Combination", Id::Combination, Kind::Check, 0, 1},
    {"Chess Knowledge", Id::Knowledge, Kind::Check, 0, 1},
    {"Move Overhead", Id::MoveOverhead, Kind::Spin, 0, 5000},
    {"UCI_AnalyseMode", Id::AnalyseMode, Kind::Check, 0, 1},
    {"MultiPV", Id::MultiPv, Kind::Spin, 1, MaxLines},
    {"Threads", Id::Threads, Kind::Spin, 1, MaxThreads},
    {"UCI_Chess960", Id::Chess960, Kind::Check, 0, 1},
    {"UCI_LimitStrength", Id::LimitStrength, Kind::Check, 0, 1},
    {"UCI_Elo", Id::Elo, Kind::Spin, MinLevelElo, MaxLevelElo},
};

// The engine reads only the letters CA and RI from the SELECTIVITY line,
// never its digit: the level is kept for the GUI's sake and changes nothing.
int selectivity = 1;
int pendingHash = 0;  // megabytes to allocate at the next "isready" or "go"; 0 for none
// The GUI says it analyses rather than plays; the search is the same.
int analyseMode = 0;

int valueOf(Id id) {
    switch (id) {
    case Id::Hash: return pendingHash ? pendingHash : startup.hashMegabytes;
    case Id::Ponder: return protocol.ponderEnabled;
    case Id::OwnBook: return engineOptions.bookEnabled;
    case Id::Learning: return engineOptions.learningEnabled;
    case Id::Log: return engineOptions.logEnabled;
    case Id::Selectivity: return selectivity;
    case Id::Combination: return (engineOptions.optionBits & OptionCombination) != 0;
    case Id::Knowledge: return (engineOptions.optionBits & OptionKnowledgeOff) == 0;
    case Id::MoveOverhead: return uciMoveOverhead;
    case Id::AnalyseMode: return analyseMode;
    case Id::MultiPv: return mainSearch.driver.multiPv;
    case Id::Threads: return searchThreads();
    case Id::Chess960: return uciChess960;
    case Id::LimitStrength: return levelSetting.limited;
    case Id::Elo: return levelSetting.elo;
    case Id::ClearHash: break;
    }
    return 0;
}

void clearTables() {
    clearSearchTables();
    mainSearch.clearPawnTable();
}

bool setBook(int on) {
    if (setBookEnabled(on)) return true;
    uciSay("info string OwnBook: the book files BRbook.dat and BRbook.ind are missing");
    return false;
}

bool setLearning(int on) {
    if (setLearningEnabled(on)) return true;
    uciSay("info string Learning: BRENNIK.LRN cannot be written");
    return false;
}

bool setLog(int on) {
    if (setLogEnabled(on)) return true;
    uciSay("info string Log: no log file can be created");
    return false;
}

void setBit(uint16_t bit, bool on) {
    if (on)
        engineOptions.optionBits = uint16_t(engineOptions.optionBits | bit);
    else
        engineOptions.optionBits = uint16_t(engineOptions.optionBits & ~bit);
}

// Applies a value already checked against the option's kind and range.
void apply(Id id, int v) {
    switch (id) {
    case Id::Hash:
        pendingHash = v == startup.hashMegabytes ? 0 : v;
        break;
    case Id::ClearHash:
        clearTables();
        break;
    case Id::Ponder:
        protocol.ponderEnabled = uint8_t(v);
        break;
    case Id::OwnBook:
        setBook(v);
        break;
    case Id::Learning:
        setLearning(v);
        break;
    case Id::Log:
        setLog(v);
        break;
    case Id::Selectivity:
        selectivity = v;
        break;
    case Id::Combination:
        setBit(OptionCombination, v != 0);
        break;
    case Id::Knowledge:
        if (valueOf(Id::Knowledge) == v) break;
        // The piece values change with it, and cached scores are stale.
        setBit(OptionKnowledgeOff, v == 0);
        uciPieceValuesChanged();
        clearTables();
        break;
    case Id::MoveOverhead:
        uciMoveOverhead = v;
        break;
    case Id::AnalyseMode:
        analyseMode = v;
        break;
    case Id::MultiPv:
        mainSearch.driver.multiPv = uint8_t(v);
        break;
    case Id::Threads:
        setSearchThreads(v);
        break;
    case Id::Chess960:
        if (uciChess960 != v) uciRulesChanged();
        uciChess960 = v;
        break;
    case Id::LimitStrength:
        setLevelLimited(v != 0);
        break;
    case Id::Elo:
        setLevelElo(v);
        break;
    }
}

// A whole decimal number, cut to [lo, hi] (clamped tells whether it was),
// or false for a text that is no number.
bool readNumber(const char* text, int lo, int hi, int& out, bool& clamped) {
    if (!*text) return false;
    long v = 0;
    for (const char* p = text; *p; ++p) {
        if (*p < '0' || *p > '9') return false;
        if (v <= hi) v = v * 10 + (*p - '0');
    }
    clamped = v < lo || v > hi;
    out = int(v < lo ? lo : v > hi ? hi : v);
    return true;
}

}  // namespace

bool sameWord(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b) {
        char x = *a >= 'A' && *a <= 'Z' ? char(*a + 32) : *a;
        char y = *b >= 'A' && *b <= 'Z' ? char(*b + 32) : *b;
        if (x != y) return false;
    }
    return *a == *b;
}

void uciIdentify() {
    uciSay("id name Brennik %s", BrennikVersion);
    uciSay("id author the Brennik developers");
    for (const OptionSpec& o : Options) {
        switch (o.kind) {
        case Kind::Spin:
            uciSay("option name %s type spin default %d min %d max %d", o.name, valueOf(o.id), o.min, o.max);
            break;
        case Kind::Check:
            uciSay("option name %s type check default %s", o.name, valueOf(o.id) ? "true" : "false");
            break;
        case Kind::Button:
            uciSay("option name %s type button", o.name);
            break;
        }
    }
    uciTablebaseOptions();
    uciSay("uciok");
}

void uciSetOption(const char* line) {
    const int count = tokenize(line);
    if (count < 3 || std::strcmp(tokens[1], "name") != 0) {
        uciSay("info string setoption: expected \"setoption name <id> [value <x>]\"");
        return;
    }
    // The name runs up to the word "value"; names have up to two words.
    char name[2 * TokenSize + 1] = "";
    int i = 2;
    for (; i < count && std::strcmp(tokens[i], "value") != 0; ++i) {
        if (i > 3) {
            uciSay("info string setoption: unknown option");
            return;
        }
        if (i > 2) std::strcat(name, " ");
        std::strcat(name, tokens[i]);
    }
    const OptionSpec* entry = nullptr;
    for (const OptionSpec& o : Options)
        if (sameWord(o.name, name)) entry = &o;
    if (!entry && uciTablebaseSetOption(name, line)) return;
    if (!entry) {
        uciSay("info string setoption: unknown option %s", name);
        return;
    }
    const bool hasValue = i < count;
    const char* value = hasValue && i + 1 < count ? tokens[i + 1] : "";
    if (entry->kind == Kind::Button) {
        apply(entry->id, 0);
        return;
    }
    if (!hasValue || i + 2 != count) {
        uciSay("info string setoption: %s needs one value", entry->name);
        return;
    }
    int v = 0;
    if (entry->kind == Kind::Check) {
        if (sameWord(value, "true"))
            v = 1;
        else if (!sameWord(value, "false")) {
            uciSay("info string setoption: %s takes true or false, not %s", entry->name, value);
            return;
        }
    } else {
        bool clamped = false;
        const bool number = readNumber(value, entry->min, entry->max, v, clamped);
        if (number && clamped && entry->id == Id::Hash) {
            // GUIs offer sizes of their own; the nearest one the engine
            // takes serves.
            uciSay("info string setoption: Hash takes %d to %d MB, %s is set to %d", entry->min, entry->max, value, v);
        } else if (number && clamped && entry->id == Id::Elo) {
            uciSay("info string setoption: UCI_Elo takes %d to %d, %s is set to %d", entry->min, entry->max, value, v);
        } else if (!number || clamped) {
            uciSay("info string setoption: %s takes a whole number from %d to %d, not %s", entry->name, entry->min,
                   entry->max, value);
            return;
        }
    }
    apply(entry->id, v);
}

void uciApplyPendingOptions() {
    if (pendingHash == 0) return;
    const char* why = nullptr;
    const int32_t wanted = tableBudgetFor(pendingHash, why);
    if (why)
        uciSay("info string Hash: %d MB is more than %s, the tables get %d MB", int(pendingHash), why, int(wanted));
    pendingHash = 0;
    resizeSearchTables(wanted);
    if (startup.hashMegabytes != wanted)
        uciSay("info string Hash: %d MB did not fit, the tables have %d MB", int(wanted), int(startup.hashMegabytes));
}

}  // namespace brennik
