// Score cache storage: allocation at start-up and clearing.
#include "eval/scoretable.h"

#include "board/board.h"
#include "board/position.h"
#include "eval/evaluator.h"
#include "platform/platform.h"

namespace brennik {

// Keeps the one score cache, which either owns its block or borrows slots inside another owner's
// block. The shared flag decides whether a release frees memory or only detaches. The count and
// its reciprocal change together, because scoreSlot needs both to agree.
ScoreCache scoreCache;

bool allocateScoreTable(uint32_t count) {
    releaseScoreTable();
    // slotReciprocal and the slot computation both divide by the count, so zero becomes one.
    if (count < 1) count = 1;
    scoreCache.entries = static_cast<ScoreEntry*>(allocateLargeTable(size_t(count) * sizeof(ScoreEntry)));
    if (!scoreCache.entries) return false;
    scoreCache.count = count;
    scoreCache.reciprocal = slotReciprocal(count);
    return true;
}

void releaseScoreTable() {
    if (scoreCache.shared) {
        detachScoreTable();
        return;
    }
    if (scoreCache.entries) releaseLargeTable(scoreCache.entries, size_t(scoreCache.count) * sizeof(ScoreEntry));
    scoreCache.entries = nullptr;
}

void attachScoreTable(ScoreEntry* first, uint32_t count, uint32_t stride) {
    releaseScoreTable();
    scoreCache.entries = first;
    scoreCache.count = count;
    scoreCache.reciprocal = slotReciprocal(count);
    scoreCache.stride = stride;
    scoreCache.shared = true;
}

void detachScoreTable() {
    scoreCache.entries = nullptr;
    // The next block may be an own one, whose entries lie back to back.
    scoreCache.stride = sizeof(ScoreEntry);
    scoreCache.shared = false;
}

void clearScoreTable() {
    if (!scoreCache.entries) return;
    for (uint32_t i = 0; i < scoreCache.count; ++i) {
        ScoreEntry& e = scoreEntryAt(i);
        e.scoreKey = 0xFF;
        e.threatCode = 0;
    }
}

// N need not be a power of two: the slot is the key modulo N.
inline ScoreEntry& Evaluator::slotOf() { return scoreEntryAt(scoreSlot(pos.hashKey)); }

bool Evaluator::probeScore(uint8_t key, int16_t& score, int8_t& threatCode) {
    const ScoreEntry& e = slotOf();
    // Different positions can share a slot, so the lock must match too. On a miss the output
    // arguments stay untouched.
    if (e.scoreKey != key || e.lock != pos.hashLock) return false;
    score = e.score;
    threatCode = e.threatCode;
    return true;
}

// Overwrites whatever the slot held, without comparing the two entries.
void Evaluator::storeScore(uint8_t key, int16_t score, int8_t threatCode) {
    ScoreEntry& e = slotOf();
    e.lock = pos.hashLock;
    e.score = score;
    e.scoreKey = key;
    e.threatCode = threatCode;
}

}  // namespace brennik
