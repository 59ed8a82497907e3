// The pieces' attack maps and the counters filled while judging attacked
// material: hanging pieces, weak pawns, pawns on dark squares, and the
// squares around each king.
#pragma once

#include <cstdint>

namespace brennik {

// AttackWord kind bits; the low byte counts the attackers.
constexpr uint16_t ControlPawn = 0x2000;
constexpr uint16_t ControlKnight = 0x1000;
constexpr uint16_t ControlBishop = 0x0800;
constexpr uint16_t ControlRook = 0x0400;
constexpr uint16_t ControlQueen = 0x0200;
constexpr uint16_t ControlKing = 0x0100;

struct AttackMaps {
    uint16_t AttackMap[2][64];   // the pieces' attacks (kings included, pawns never)
    int8_t KingZone[2][9];       // squares next to each king, from index 1
    uint8_t KingZoneCount[2];
    uint8_t HangingCount[2];
    uint8_t WeakPawnCount[2];
    uint8_t DarkPawnCount[2];
};

extern AttackMaps attackMaps;

// Clears both maps, then adds the kings' attacks and fills KingZone.
void resetAttackMaps();
// Adds the attacks of side's knights, bishops, rooks and queens, with their
// mobility, pins, discoveries and batteries, and the side's ControlScore.
void buildAttackMap(int side);
// Loose-piece value (<= 0) of side's piece of the given kind on square s;
// counts it in HangingCount when it hangs.
int16_t looseValue(int side, int s, int kind);
// The dynamic terms of side's pawns against the attack maps (middlegame).
void dynamicPawnTerms(int side);

}  // namespace brennik
