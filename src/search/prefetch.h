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

}  // namespace brennik
