// What the pawn structure tells the rest of the evaluation: the flags of
// each side's pawns per file, the passed-pawn summary, the king shelter
// counts and the files the pawns span.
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

extern PawnStructure pawnStructure;

// The board scans behind frontPawnRank and rearPawnRank, for a file with
// two or more of c's pawns.
int scanFrontPawnRank(int c, int f);
int scanRearPawnRank(int c, int f);

// Rank index of c's most (front) or least (rear) advanced pawn on file f;
// with fewer than two pawns on the file, the rank of the single pawn or 0.
// Inline: asked many times per evaluation, nearly always of a file whose
// kept rank sum answers at once.
inline int frontPawnRank(int c, int f) {
    return mainSearch.pos.pawnsOnFile[c][f] < 2 ? mainSearch.pos.pawnRankSum[c][f] : scanFrontPawnRank(c, f);
}
inline int rearPawnRank(int c, int f) {
    return mainSearch.pos.pawnsOnFile[c][f] < 2 ? mainSearch.pos.pawnRankSum[c][f] : scanRearPawnRank(c, f);
}
// Square of the pawn frontPawnRank finds.
inline int frontPawnSquare(int c, int f) { return frontPawnRank(c, f) * 8 + f; }

// What a pawn gains from advancing, by square: [colour][square].
extern const int8_t PawnAdvanceTable[2][64];

// One side's static structure: fills its flags, shelter counts and file
// range and returns its score. White first, from probePawnStructure only.
int16_t evaluatePawns(int c);

// Fills PawnScore of both sides and the structure above for the current
// pawns, through the pawn table.
void probePawnStructure();

}  // namespace brennik
