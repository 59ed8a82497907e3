// The four move generators. Each appends to the move tree segment of the
// current ply and scores every move as it is produced.
#pragma once

#include <cstdint>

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

// The move to try first at the current node, 0 for none.
extern uint16_t hashMove;

void generateMoves(int side);
void generateLegalMoves(int side);
void generateCaptures(int side);
void generateCapturesAndChecks(int side);

// Whether the en-passant capture onto epSquare from square a is one that
// makeMove can carry out for side: the target empty, a pawn of side on a and
// the double-stepped enemy pawn beside it. Guards against a bogus square
// from a position text or the "ep" command.
bool enPassantPossible(int side, int a);

}  // namespace brennik
