// Transposition table storage: allocation at start-up and clearing.
#include "search/hashtable.h"

#include <cstddef>
#include <new>

namespace brennik {

HashTables hashTables;

bool allocateHashTables(uint32_t mask) {
    releaseHashTables();
    for (int side = 0; side < 2; ++side) {
        hashTables.table[side] = new (std::nothrow) HashEntry[size_t(mask) + 1];
        if (!hashTables.table[side]) {
            releaseHashTables();
            return false;
        }
    }
    hashTables.mask = mask;
    return true;
}

void releaseHashTables() {
    for (auto& t : hashTables.table) {
        delete[] t;
        t = nullptr;
    }
}

void clearHashTable() {
    for (auto* t : hashTables.table) {
        if (!t) continue;
        for (uint32_t i = 0; i <= hashTables.mask; ++i) t[i] = HashEntry{0, 0, 0, 0, EmptyDepth, 1};
    }
}

void zeroHashAges() {
    for (auto* t : hashTables.table) {
        if (!t) continue;
        for (uint32_t i = 0; i <= hashTables.mask; ++i) t[i].age = 0;
    }
}

}  // namespace brennik
