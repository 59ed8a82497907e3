// Attack test: the incrementally kept pawn-attack counts and the king
// distance first, then each enemy piece by its geometry with the board.
#include "board/attack.h"

#include "board/position.h"
#include "board/raytables.h"

namespace brennik {

bool isAttacked(int s, int by) {
    if (pos.pawnAttacks[by][s] != 0) return true;
    if (Distance[s][pos.pieceList[by][0]] == 1) return true;
    // Going through the few enemy pieces and walking only the line of one
    // that is lined up with s is much cheaper than walking every ray from s.
    const std::array<uint8_t, 64>& reach = ReachKinds[s];
    const int8_t* list = pos.pieceList[by];
    for (int i = pos.lastPiece[by]; i >= 1; --i) {
        const int f = list[i];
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

bool inCheck(int side) { return isAttacked(pos.pieceList[side][0], side ^ 1); }

}  // namespace brennik
