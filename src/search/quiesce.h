// The quiescence search at the horizon of the alpha-beta search.
#pragma once

#include <cstdint>

namespace brennik {

// Resolves captures (and, in some positions, checks) for side at the current
// ply; every evasion when side is in check. qdepth is 0 at the first
// quiescence ply. Returns 0 when the search was aborted (searchAborted set).
int16_t quiesce(int side, int qdepth, int alpha, int beta);

}  // namespace brennik
