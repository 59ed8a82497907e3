// What the pawn structure tells the rest of the evaluation: the flags of
// each side's pawns per file, the passed-pawn summary, the king shelter
// counts and the files the pawns span.
#pragma once

#include <cstdint>

namespace brennik {

// PawnFileFlags bits.
constexpr uint16_t PawnDoubled = 0x0001;
constexpr uint16_t PawnIsolated = 0x0002;
constexpr uint16_t PawnBackward = 0x0004;
constexpr uint16_t PawnPassed = 0x0008;
constexpr uint16_t PawnBlocked = 0x0010;

struct PawnStructure {
    uint16_t PawnFileFlags[2][8];  // [colour][file a..h]
    uint8_t PassedPawnFlags;       // bit 0: white has a passed pawn, bit 1: black
    int8_t PawnFileRange[2][2];    // lowest and highest file with a pawn, -1 when none
    uint8_t KingShelter[2][2];     // [colour][0 queen wing, 1 king wing]
};

extern PawnStructure pawnStructure;

// Fills PawnScore of both sides and the structure above for the current
// pawns, through the pawn table.
void probePawnStructure();

}  // namespace brennik
