// Pawn-structure table storage.
#include "eval/pawntable.h"

#include <new>

namespace brennik {

PawnEntry* PawnTable = nullptr;
PawnTableStats pawnTableStats;

bool allocatePawnTable() {
    releasePawnTable();
    PawnTable = new (std::nothrow) PawnEntry[PawnTableMask + 1]();
    return PawnTable != nullptr;
}

void releasePawnTable() {
    delete[] PawnTable;
    PawnTable = nullptr;
}

void clearPawnTable() {
    if (!PawnTable) return;
    for (uint32_t i = 0; i <= PawnTableMask; ++i) PawnTable[i].key = 0;
}

}  // namespace brennik
