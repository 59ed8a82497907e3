// Leaf counts of the legal move tree, the standard check of the generators
// and of make/unmake.
#pragma once

#include <cstdint>

namespace brennik {

// Counts the leaves `depth` plies below the current position for side to
// move, starting at the current ply.
uint64_t perft(int side, int depth);

}  // namespace brennik
