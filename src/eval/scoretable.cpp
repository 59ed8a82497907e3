// Score cache storage: allocation at start-up and clearing.
#include "eval/scoretable.h"

#include <new>

namespace brennik {

ScoreCache scoreCache;

bool allocateScoreTable(uint32_t count) {
    releaseScoreTable();
    if (count < 1) count = 1;
    scoreCache.entries = new (std::nothrow) ScoreEntry[count];
    if (!scoreCache.entries) return false;
    scoreCache.count = count;
    return true;
}

void releaseScoreTable() {
    delete[] scoreCache.entries;
    scoreCache.entries = nullptr;
}

void clearScoreTable() {
    if (!scoreCache.entries) return;
    for (uint32_t i = 0; i < scoreCache.count; ++i) {
        scoreCache.entries[i].scoreKey = 0xFF;
        scoreCache.entries[i].threatCode = 0;
    }
}

}  // namespace brennik
