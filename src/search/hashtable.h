// The two transposition tables (one per side to move), their age counter and
// the principal variation read back from them.
#pragma once

#include <cstdint>

namespace brennik {

// Bound codes in the low bits of HashEntry::flags, threat bits above them.
constexpr uint8_t BoundExact = 1;
constexpr uint8_t BoundLower = 2;
constexpr uint8_t BoundUpper = 4;
constexpr uint8_t HashThreat = 0x20;
constexpr uint8_t HashMateThreat = 0x40;
constexpr int8_t EmptyDepth = -64;

struct HashEntry {
    uint32_t lock;
    uint16_t move;
    int16_t score;
    uint8_t flags;
    int8_t depth;
    uint8_t age;
};

struct HashTables {
    HashEntry* table[2] = {nullptr, nullptr};  // [side to move]
    uint32_t mask = 131071;                    // entries per side minus 1
    uint8_t hashAge = 0;
};

extern HashTables hashTables;

// Allocates both tables with mask + 1 entries each; on failure releases what
// it got and answers false.
bool allocateHashTables(uint32_t mask);
void releaseHashTables();
// Every entry empty: lock 0, move 0, score 0, flags 0, depth -64, age 1.
void clearHashTable();
// Sets the age of every entry of both tables to 0.
void zeroHashAges();

}  // namespace brennik
