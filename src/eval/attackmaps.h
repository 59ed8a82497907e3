// The pieces' attack maps and the counters filled while judging attacked
// material: hanging pieces, weak pawns, pawns on dark squares, and the
// squares around each king.
// Its functions that read the position are members of the evaluator
// (eval/evaluator.h).
#pragma once

#include <cstdint>

#include "board/board.h"
#include "board/position.h"

namespace brennik {

// AttackWord kind bits; the low byte counts the attackers.
constexpr uint16_t ControlPawn = 0x2000;
constexpr uint16_t ControlKnight = 0x1000;
constexpr uint16_t ControlBishop = 0x0800;
constexpr uint16_t ControlRook = 0x0400;
constexpr uint16_t ControlQueen = 0x0200;
constexpr uint16_t ControlKing = 0x0100;
// The bit of each kind, indexed by PieceKind (none first). Adding an
// attacker is word = (word + 1) | bit; as the cheaper kinds own the higher
// bits, two words compared as signed 16-bit numbers compare first the
// cheapest kind that attacks, then the counts: word > ControlBishop means a
// knight or bishop attacks.
extern const uint16_t PieceControlBit[7];

// How many pieces an attack word counts.
inline int attackerCount(uint16_t word) { return word & 0xFF; }

struct AttackMaps {
    uint16_t AttackMap[2][64];   // the pieces' attacks (kings included, pawns never)
    int8_t KingZone[2][9];       // squares next to each king, from index 1
    uint8_t KingZoneCount[2];
    uint8_t HangingCount[2];
    uint8_t WeakPawnCount[2];
    uint8_t DarkPawnCount[2];
    int8_t SideToMove;           // the side the evaluation is for; set by the driver
    // Per square, for the piece standing there; 0 on empty squares.
    // 0, the kind pinned against (1..6), or an x-ray by an attacker at least
    // as valuable as the piece behind: 0x4000 | square behind << 8 | attacker kind.
    int16_t PinInfo[64];
    int16_t DiscoveryInfo[64];  // kind of the enemy slider looking at it through one of its own pieces
    int16_t BatteryInfo[64];    // AttackWord-style count of sliders supporting through a partner
    uint8_t PieceMobility[64];
};

}  // namespace brennik
