// Run-time changes of the settings brennik.ini gives at start-up. Switching
// a file-backed setting on opens its files first and keeps it off when they
// cannot be had, so that no later write meets a missing file.
#include "shell/settings.h"

#include "shell/mainsearch.h"

#include "board/board.h"

#include <cstdio>

#include "board/movegen.h"
#include "board/position.h"
#include "eval/pawntable.h"
#include "eval/scoretable.h"
#include "platform/platform.h"
#include "game/learning.h"
#include "search/hashtable.h"
#include "shell/config.h"
#include "shell/startup.h"

namespace brennik {

int32_t tableBudgetFor(long long megabytes, const char*& why) {
    why = nullptr;
    if (megabytes < MinTableMegabytes) {
        why = "the smallest the tables take";
        return MinTableMegabytes;
    }
    long long limit = MaxRequestMegabytes;
    const char* reason = sizeof(void*) >= 8 ? "the largest the tables' design allows" : "the largest a 32-bit engine can address";
    const uint64_t machine = physicalMemoryBytes() / 1048576u / 4u * 3u;
    if (machine > 0 && machine < uint64_t(limit)) {
        limit = (long long)(machine < uint64_t(MinTableMegabytes) ? MinTableMegabytes : machine);
        reason = "three quarters of this machine's memory";
    }
    if (megabytes <= limit) return int32_t(megabytes);
    why = reason;
    return int32_t(limit);
}

int32_t resizeSearchTables(int32_t megabytes) {
    const int32_t before = startup.hashMegabytes;
    releaseHashTables();
    releaseScoreTable();
    // Nothing fitted: the old size did before.
    if (!allocateSearchTables(megabytes)) allocateSearchTables(before);
    clearSearchTables();
    mainSearch.clearPawnTable();
    if (engineOptions.learningEnabled) loadLearning();
    return startup.hashMegabytes;
}

bool setBookEnabled(bool on) {
    if (on && (!startup.bookData || !startup.bookIndex)) return false;
    if (on) countBookIndex();
    engineOptions.bookEnabled = uint8_t(on);
    return true;
}

bool setLearningEnabled(bool on) {
    if (on && !startup.learningFile) {
        engineOptions.learningEnabled = 1;
        openLearningFile();
        if (!startup.learningFile || !engineOptions.learningEnabled) {
            engineOptions.learningEnabled = 0;
            return false;
        }
    }
    engineOptions.learningEnabled = uint8_t(on);
    // What the file holds goes into the tables as at the start of a game.
    if (on) loadLearning();
    return true;
}

bool setLogEnabled(bool on) {
    if (on && !startup.logFile) {
        if (!findLogName(startup.logName, sizeof startup.logName) ||
            !(startup.logFile = std::fopen(startup.logName, "w")))
            return false;
    }
    engineOptions.logEnabled = uint8_t(on);
    return true;
}

LevelSetting levelSetting;

namespace {

void applyLevel() {
    mainSearch.driver.level = levelSetting.limited ? strengthForElo(levelSetting.elo) : StrengthLevel{};
}

}  // namespace

void setLevelLimited(bool on) {
    levelSetting.limited = on;
    applyLevel();
}

bool setLevelElo(int elo) {
    const int kept = elo < MinLevelElo ? MinLevelElo : elo > MaxLevelElo ? MaxLevelElo : elo;
    levelSetting.elo = kept;
    applyLevel();
    return kept != elo;
}

void setCombination(bool on) {
    if (on)
        engineOptions.optionBits = uint16_t(engineOptions.optionBits | OptionCombination);
    else
        engineOptions.optionBits = uint16_t(engineOptions.optionBits & ~OptionCombination);
}

void setChessKnowledge(bool on) {
    const bool off = !on;
    if (((engineOptions.optionBits & OptionKnowledgeOff) != 0) == off) return;
    engineOptions.optionBits = uint16_t(off ? engineOptions.optionBits | OptionKnowledgeOff
                                            : engineOptions.optionBits & ~OptionKnowledgeOff);
    setPieceValues(off);
    setCaptureValues();
    mainSearch.rebuildPosition();
    mainSearch.countKinds();
    mainSearch.pos.kindCount[0][King] = mainSearch.pos.kindCount[1][King] = 1;
    clearSearchTables();
    mainSearch.clearPawnTable();
}

}  // namespace brennik
