// What the pawn structure tells the rest of the evaluation: the flags of
// each side's pawns per file, the passed-pawn summary, the king shelter
// counts and the files the pawns span.
// Its functions are members of the evaluator (eval/evaluator.h).
#pragma once

#include <cstdint>

#include "board/board.h"
#include "board/position.h"

namespace brennik {

// PawnFileFlags bits.
constexpr uint16_t PawnDoubled = 0x0001;
constexpr uint16_t PawnIsolated = 0x0002;
constexpr uint16_t PawnBackward = 0x0004;
constexpr uint16_t PawnPassed = 0x0008;
constexpr uint16_t PawnBlocked = 0x0010;
constexpr uint16_t PawnBackwardTwice = 0x0020;  // backward, the critical square attacked twice
constexpr uint16_t PawnLever = 0x0040;
constexpr uint16_t PawnUnprotected = 0x0080;
constexpr uint16_t PawnUnsupported = 0x0100;
constexpr uint16_t PawnFreePath = 0x0200;
constexpr uint16_t PawnWeakAdvance = 0x0400;
constexpr uint16_t PawnDuo = 0x0800;
constexpr uint16_t PawnDominated = 0x1000;

struct PawnStructure {
    uint16_t PawnFileFlags[2][8];  // [colour][file a..h]
    uint8_t PassedPawnFlags;       // bit 0: white has a passed pawn, bit 1: black
    int8_t PawnFileRange[2][2];    // lowest and highest file with a pawn, -1 when none
    uint8_t KingShelter[2][2];     // [colour][0 queen wing, 1 king wing]
};

// What a pawn gains from advancing, by square: [colour][square].
extern const int8_t PawnAdvanceTable[2][64];

}  // namespace brennik
