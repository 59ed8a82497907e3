// The two transposition tables (one per side to move), their age counter and
// the principal variation read back from them.
// The probes, the stores and the PV walk are members of the search object
// (search/searchobject.h); allocating and clearing the tables are not, as
// every search shares them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "board/position.h"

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
    // Bytes from one entry of a table to the next: the entries of the two
    // sides and the score cache may be interleaved (see allocateSharedTables).
    uint32_t stride = sizeof(HashEntry);
    bool shared = false;  // one block holds both tables and the score cache
    uint8_t hashAge = 0;
    uint32_t filledEntries = 0;  // entries the learning load wrote since the last clear
};

extern HashTables hashTables;

// The entry of side's table at index i, whatever the layout.
inline HashEntry& hashEntryAt(int side, uint32_t i) {
    return *reinterpret_cast<HashEntry*>(reinterpret_cast<char*>(hashTables.table[side]) +
                                         size_t(i) * hashTables.stride);
}

// Allocates both tables with mask + 1 entries each; on failure releases what
// it got and answers false.
bool allocateHashTables(uint32_t mask);
void releaseHashTables();
// When the score cache has exactly one slot per index, as every budget of a
// power of two megabytes gives, both tables and the cache go into one block
// of 32-byte records, the three entries of an index side by side: a
// position's transposition entry and its score slot then share a cache line
// and a page. Sizes, contents and replacement are those of the separate
// tables; on failure nothing is allocated.
bool allocateSharedTables(uint32_t mask);
// Every entry empty: lock 0, move 0, score 0, flags 0, depth -64, age 1;
// no entry filled.
void clearHashTable();
// clearHashTable and clearScoreTable in one pass over a shared block.
void clearSearchTables();
// Sets the age of every entry of both tables to 0.
void zeroHashAges();

// What a probe of the alpha-beta search learned. Without a matching lock only
// `found` (false) is meaningful; hashMove is then 0.
struct HashProbe {
    bool found;        // the entry's lock matched hashLock
    bool cutoff;       // `score` may be returned by the node
    bool shallowCut;   // shallower than asked, not an upper bound, score at least beta
    int16_t score;     // the cutoff score, mate scores moved to this ply
    uint8_t flags;     // the entry's bound code and threat bits
    int16_t stored;    // the entry's score as stored
    int8_t depth;      // the entry's depth
};

// The driver's age step at the start of a search: past 250 every entry's age
// becomes 0 and the counter starts again at 1.
void advanceHashAge();

// The expected line, read back from the tables after each root decision.
struct PrincipalVariation {
    uint16_t principalVariation[MaxPly + 1];  // moveKeys from entry 1; ends at the first 0
    uint16_t pvFlags[MaxPly + 1];             // low 16 bits of each move's flags
    uint32_t pvLocks[MaxPly + 1];             // hashLock before each move
    int16_t rootScore;                        // score of the root move just searched
};

}  // namespace brennik
