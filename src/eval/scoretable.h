// The evaluation's score cache, sized at start-up from the memory budget.
#pragma once

#include <cstdint>

namespace brennik {

struct ScoreEntry {
    uint32_t lock;
    int16_t score;
    uint8_t scoreKey;   // side to move and castling bits; 0xFF marks an empty entry
    int8_t threatCode;
};

struct ScoreCache {
    ScoreEntry* entries = nullptr;
    uint32_t count = 100000;  // N, not necessarily a power of two
};

extern ScoreCache scoreCache;

bool allocateScoreTable(uint32_t count);
void releaseScoreTable();
void clearScoreTable();

// Looks up the current position under key (side bit and castling bits).
// True on a hit, with the cached score and threat code.
bool probeScore(uint8_t key, int16_t& score, int8_t& threatCode);
// Writes the current position's finished evaluation, replacing whatever
// holds its slot.
void storeScore(uint8_t key, int16_t score, int8_t threatCode);

}  // namespace brennik
