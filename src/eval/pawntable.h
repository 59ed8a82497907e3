// The pawn-structure table, keyed by the pawn hash word; each evaluator
// allocates its own (eval/evaluator.h).
// Its functions are members of the evaluator (eval/evaluator.h).
#pragma once

#include <cstdint>

namespace brennik {

struct PawnEntry {
    int16_t whiteScore;
    int16_t blackScore;
    uint8_t passedFlags;
    uint32_t key;  // pawnHash of the structure; 0 = empty
    uint16_t whiteFiles[8];
    uint16_t blackFiles[8];
    uint8_t whiteKingWing;
    uint8_t whiteQueenWing;
    uint8_t blackKingWing;
    uint8_t blackQueenWing;
};

constexpr uint32_t PawnTableMask = 0x7FFF;

// Probes and hits since start-up, for the tools' figures.
struct PawnTableStats {
    uint64_t probes;
    uint64_t hits;
};

}  // namespace brennik
