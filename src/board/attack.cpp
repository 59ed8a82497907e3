// Attack test: the incrementally kept pawn-attack counts and the king
// distance first, then the enemy pieces near enough, by their geometry.
#include "board/attack.h"

#include <bit>

#include "board/board.h"
#include "board/position.h"
#include "board/raytables.h"

namespace brennik {

bool Board::isAttacked(int s, int by) const {
    if (pos.pawnAttacks[by][s] != 0) return true;
    if (Distance[s][pos.pieceList[by][0]] == 1) return true;
    // Only the enemy pieces that stand where a knight or a queen would reach
    // s are looked at, by their geometry with s; a lined-up slider's line is
    // walked. Much cheaper than walking every ray from s.
    const std::array<uint8_t, 64>& reach = ReachKinds[s];
    for (uint64_t near = pos.pieceBits[by] & ReachFrom[s]; near != 0; near &= near - 1) {
        const int f = std::countr_zero(near);
        if (!(reach[f] >> pos.piece[f] & 1)) continue;
        // A piece put on the board for a moment (an endgame test) may stand
        // where a listed piece stood: the board's colour decides.
        if (pos.color[f] != by) continue;
        const int step = LineStep[s][f];
        if (step == 0) return true;  // a knight
        int u = s + step;
        while (u != f && pos.color[u] == Empty) u += step;
        if (u == f) return true;
    }
    return false;
}

bool Board::inCheck(int side) const { return isAttacked(pos.pieceList[side][0], side ^ 1); }

}  // namespace brennik
