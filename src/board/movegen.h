// The move flags and the capture values of the four move generators; the
// generators themselves are members of the board (board/board.h).
#pragma once

#include <cstdint>

#include "board/board.h"
#include "board/position.h"

namespace brennik {

// MoveFlags: the 32-bit flags of a Move and of a GameEntry.
constexpr uint32_t FlagPromoKind = 0x07;    // kind of the promoted piece, with FlagPromotion
constexpr uint32_t FlagPromotion = 0x08;
constexpr uint32_t FlagCastle = 0x10;
constexpr uint32_t FlagEnPassant = 0x20;
constexpr uint32_t FlagQuiet = 0x40;
constexpr uint32_t FlagPawnAdvance = 0x80;  // pawn move to its 6th or 7th rank
constexpr uint32_t FlagCheck = 0x100;
constexpr uint32_t FlagCapture = 0x200;
constexpr uint32_t FlagGameEnd = 0x400;
constexpr uint32_t FlagThreat = 0x2000;

constexpr uint32_t PromoQueen = FlagPromotion | uint32_t(Queen);    // 13
constexpr uint32_t PromoKnight = FlagPromotion | uint32_t(Knight);  // 10
constexpr uint32_t PromoBishop = FlagPromotion | uint32_t(Bishop);  // 11
constexpr uint32_t PromoRook = FlagPromotion | uint32_t(Rook);      // 12

// Victim values for ordering captures; the bishop counts as a knight.
extern int16_t CaptureValue[7];
void setCaptureValues();

}  // namespace brennik
