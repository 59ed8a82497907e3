// Leaf counts of the legal move tree, the standard check of the generators
// and of make/unmake.
#pragma once

#include <cstdint>

namespace brennik {

// Counts the leaves `depth` plies below the current position for side to
// move, starting at the current ply. Every move is made and taken back.
uint64_t perft(int side, int depth);

// The same count, but the last ply's legal moves are counted without making
// them (bulk counting): the fast form for the tool.
uint64_t perftBulk(int side, int depth);

// The number of legal moves of side, each promotion counted once per piece:
// exactly the moves of generateMoves whose maker's king is safe afterwards.
int countLegalMoves(int side);

}  // namespace brennik
