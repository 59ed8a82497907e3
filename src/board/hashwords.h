// The fixed table of key and lock words from which every position's hash
// words are XORed together. Book and learning files depend on it bit for bit.
#pragma once

#include <cstdint>

namespace brennik {

struct HashWordPair {
    uint32_t key;
    uint32_t lock;
};

// [colour][kind][square]; kind 0 stays zero.
extern HashWordPair HashWords[2][7][64];

void buildHashWords();

inline uint32_t hashKeyWord(int c, int k, int s) { return HashWords[c][k][s].key; }
inline uint32_t hashLockWord(int c, int k, int s) { return HashWords[c][k][s].lock; }

}  // namespace brennik
