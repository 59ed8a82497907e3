// The settings a GUI may change for the rest of the run, shared by the
// xboard shell and the UCI face: the table budget, the book, learning and
// the game log, the playing level. brennik.ini is never written by them.
#pragma once

#include <cstdint>

#include "search/strength.h"

namespace brennik {

// The range of HASHSIZE in brennik.ini, in megabytes.
constexpr int32_t MinTableMegabytes = 2;
constexpr int32_t MaxTableMegabytes = 384;

// The largest budget a GUI may ask for (UCI's Hash, xboard's memory). The
// tables' design indexes at most 2^31 transposition entries a side and 2^32
// score slots: 80 GB. A 32-bit program cannot address more than 2 to 4 GB in
// all, and needs its tables in whole blocks within that: 1 GB there.
constexpr int32_t MaxRequestMegabytes = sizeof(void*) >= 8 ? 81920 : 1024;

// What a GUI's budget becomes on this machine: at least MinTableMegabytes,
// at most MaxRequestMegabytes and three quarters of the physical memory (the
// tables are written through at every new game, so that memory must really
// be there, beside the system and the GUI). Sets why to a short reason when
// the budget was cut, else to null.
int32_t tableBudgetFor(long long megabytes, const char*& why);

// Gives the transposition and score tables a new budget (within the range
// above); when nothing fits, the old size is taken again. The tables come
// back empty, with the learned positions loaded into them as at the start of
// a game. Answers the budget in use afterwards.
int32_t resizeSearchTables(int32_t megabytes);

// Each answers false, changing nothing, when the setting cannot be switched
// on: the book files are missing, BRENNIK.LRN cannot be written, no log
// name is free or the log cannot be created.
bool setBookEnabled(bool on);
bool setLearningEnabled(bool on);
bool setLogEnabled(bool on);

// COMBINATION; takes effect with the next search.
void setCombination(bool on);

// The playing level, UCI_LimitStrength and UCI_Elo in both protocols: full
// strength while it is off; set during a search, it holds from the next one.
// setLevelElo clamps to the range of search/strength.h and answers whether
// it had to.
struct LevelSetting {
    bool limited = false;
    int elo = DefaultLevelElo;
};
extern LevelSetting levelSetting;
void setLevelLimited(bool on);
bool setLevelElo(int elo);

// CHESS KNOWLEDGE: the piece values change with it, the board's material
// sums are computed again and the cached scores, now stale, are dropped.
void setChessKnowledge(bool on);

}  // namespace brennik
