// Prefetching the table entries a position is about to probe: the
// transposition entry, the score cache slot and the pawn-table entry are
// usually cache misses, and asking for them before the move is made lets the
// make, the legality test and the node's entry work run while they arrive.
// A prefetch is only a hint: it changes no table and no result.
#pragma once

#include <cstddef>
#include <cstdint>

#include "board/board.h"
#include "board/hashwords.h"
#include "board/position.h"
#include "eval/evaluator.h"
#include "eval/pawntable.h"
#include "eval/scoretable.h"
#include "search/hashtable.h"

namespace brennik {

// A call whose only effect is a prefetch has no visible effect to GCC, which
// drops it unless the body is inlined into the caller first.
#if defined(__GNUC__)
#define BRENNIK_PREFETCH_INLINE inline __attribute__((always_inline))
#else
#define BRENNIK_PREFETCH_INLINE inline
#endif

// Both ends of an entry, as one may straddle two cache lines.
template <typename Entry>
BRENNIK_PREFETCH_INLINE void prefetchEntry(const Entry* e) {
#if defined(__GNUC__)
    __builtin_prefetch(e);
    __builtin_prefetch(reinterpret_cast<const char*>(e) + sizeof(Entry) - 1);
#else
    (void)e;
#endif
}

// The entries of the position with hash key `key` and pawn hash `pawnHash`,
// side to move `side`.
BRENNIK_PREFETCH_INLINE void prefetchPosition(int side, uint32_t key, uint32_t pawnHash) {
    if (hashTables.table[side]) prefetchEntry(&hashEntryAt(side, key & hashTables.mask));
    if (scoreCache.entries) prefetchEntry(&scoreEntryAt(scoreSlot(key)));
    if (mainSearch.PawnTable) prefetchEntry(mainSearch.PawnTable + (pawnHash & PawnTableMask));
}

// Before side makes m: the entries of the position after it. The words of a
// piece move and a capture are XORed in as the make does; castling, en
// passant and promotion words are left out, so for those rare moves the
// guess misses and costs only the useless prefetch.
BRENNIK_PREFETCH_INLINE void prefetchAfterMove(int side, const Move& m) {
    const int xside = side ^ 1;
    const int k = mainSearch.pos.piece[m.from], v = mainSearch.pos.piece[m.to];  // v is None (zero words) on an empty square
    const uint32_t key =
        mainSearch.pos.hashKey ^ hashKeyWord(side, k, m.from) ^ hashKeyWord(side, k, m.to) ^ hashKeyWord(xside, v, m.to);
    uint32_t pawnHash = mainSearch.pos.pawnHash;
    if (k == Pawn) pawnHash ^= hashLockWord(side, Pawn, m.from) ^ hashLockWord(side, Pawn, m.to);
    if (v == Pawn) pawnHash ^= hashLockWord(xside, Pawn, m.to);
    prefetchPosition(xside, key, pawnHash);
}

}  // namespace brennik
