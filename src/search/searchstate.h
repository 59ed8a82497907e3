// The per-ply records of the alpha-beta and quiescence searches, the
// search-wide depth bookkeeping, and the time limits the searches test;
// each search object holds one of each (search/searchobject.h).
// Its functions are members of the search object (search/searchobject.h).
#pragma once

#include <cstdint>

#include "board/position.h"

namespace brennik {

// nodeFlags bits.
constexpr uint16_t InCheck = 0x100;     // the side to move at the ply is in check
constexpr uint16_t PawnPush = 0x80;     // the last move was an advanced, safe pawn push
constexpr uint16_t MateThreat = 0x40;   // a null move showed a mate threat
constexpr uint16_t Threat = 0x20;       // a null move showed a material threat

// Entries per per-ply array. Plies run 1..48 (0 is the entry before the root),
// but a node at ply 48 still copies its path records into ply + 1 before it
// notices the limit, so the arrays carry one spare entry for that write.
constexpr int PlyRecords = MaxPly + 2;

struct SearchState {
    uint16_t nodeFlags[PlyRecords];
    int16_t extensionCount[PlyRecords];
    int8_t captureMark[PlyRecords];       // destination + 1 of a capture made at the ply, 0, or -1
    int8_t checkCount[PlyRecords];
    uint8_t nullCount[PlyRecords];
    uint8_t threatPly[PlyRecords];
    int32_t recaptureExtended[PlyRecords];

    int8_t maxPlyReached;    // deepest ply entered in this search
    int8_t extensionLimit;   // plies below it are extended generously
};

// The limits of the current move (centiseconds) and the fail-low grant that
// lets a troubled root search run on to the hard limit.
struct TimeLimits {
    int32_t Responsetime = 0;
    int32_t hardLimit = 0;
    uint8_t rootFailLow = 0;
};

}  // namespace brennik
