// The evaluation's score cache, sized at start-up from the memory budget.
// Its probe and store are members of the evaluator (eval/evaluator.h);
// allocating and clearing it are not, as every evaluator shares it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace brennik {

struct ScoreEntry {
    uint32_t lock;
    int16_t score;
    uint8_t scoreKey;   // side to move and castling bits; 0xFF marks an empty entry
    int8_t threatCode;
};

// 2^64 / n rounded up (0 for n = 1), for the remainder without a division.
constexpr uint64_t slotReciprocal(uint32_t n) { return UINT64_MAX / n + 1; }

struct ScoreCache {
    ScoreEntry* entries = nullptr;
    uint32_t count = 100000;  // N, not necessarily a power of two
    uint64_t reciprocal = slotReciprocal(100000);
    uint32_t stride = sizeof(ScoreEntry);  // bytes from one slot to the next
    bool shared = false;                    // the slots lie in the transposition tables' block
};

extern ScoreCache scoreCache;

inline ScoreEntry& scoreEntryAt(uint32_t slot) {
    return *reinterpret_cast<ScoreEntry*>(reinterpret_cast<char*>(scoreCache.entries) + size_t(slot) * scoreCache.stride);
}

// The slot of a hash key: key modulo N. A division takes tens of cycles on
// the way to a probe that is usually a cache miss already; two multiplies
// give the same remainder for every 32-bit key and N (Lemire's method).
inline uint32_t scoreSlot(uint32_t key) {
#if defined(__SIZEOF_INT128__)
    const uint64_t low = scoreCache.reciprocal * key;
    return uint32_t((static_cast<unsigned __int128>(low) * scoreCache.count) >> 64);
#else
    return key % scoreCache.count;
#endif
}

bool allocateScoreTable(uint32_t count);
void releaseScoreTable();
// The cache in `count` slots of another owner's block, `stride` bytes apart
// from `first`; the owner releases the block and detaches the cache.
void attachScoreTable(ScoreEntry* first, uint32_t count, uint32_t stride);
void detachScoreTable();
void clearScoreTable();

}  // namespace brennik
