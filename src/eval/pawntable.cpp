// Pawn-structure table storage of an evaluator.
#include "eval/pawntable.h"

#include <cstddef>

#include "eval/evaluator.h"
#include "platform/platform.h"

namespace brennik {

namespace {

// Allocates, releases and empties the evaluator's pawn table. Allocation drops the old block
// first, then resets all 32768 entries, so a fresh table holds no match. Release must pass the
// byte size that allocation used, hence the shared constant.
constexpr size_t PawnTableBytes = (size_t(PawnTableMask) + 1) * sizeof(PawnEntry);

}  // namespace

bool Evaluator::allocatePawnTable() {
    releasePawnTable();
    PawnTable = static_cast<PawnEntry*>(allocateLargeTable(PawnTableBytes));
    if (!PawnTable) return false;
    for (uint32_t i = 0; i <= PawnTableMask; ++i) PawnTable[i] = PawnEntry{};
    return true;
}

void Evaluator::releasePawnTable() {
    releaseLargeTable(PawnTable, PawnTableBytes);
    PawnTable = nullptr;
}

void Evaluator::clearPawnTable() {
    // The count rises even when no table is allocated.
    ++pawnTableClears;
    if (!PawnTable) return;
    for (uint32_t i = 0; i <= PawnTableMask; ++i) PawnTable[i].key = 0;
}

}  // namespace brennik
