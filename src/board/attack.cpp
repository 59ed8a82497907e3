// Attack test: sliding rays first (cheap to reject), then knights, then the
// incrementally kept pawn-attack counts and the king distance.
#include "board/attack.h"

#include "board/position.h"
#include "board/raytables.h"

namespace brennik {

namespace {

inline bool slidingAttack(int s, int by, int type, int kindA, int kindB) {
    const uint8_t(&nextSq)[64] = NextSquare[type][s];
    const uint8_t(&nextDir)[64] = NextDirection[type][s];
    int u = nextSq[s];
    while (u != s) {
        if (pos.color[u] == Empty) {
            u = nextSq[u];
        } else {
            if (pos.color[u] == by && (pos.piece[u] == kindA || pos.piece[u] == kindB)) return true;
            u = nextDir[u];
        }
    }
    return false;
}

}  // namespace

bool isAttacked(int s, int by) {
    if (slidingAttack(s, by, RayBishop, Bishop, Queen)) return true;
    if (slidingAttack(s, by, RayRook, Rook, Queen)) return true;
    const uint8_t(&knight)[64] = NextDirection[RayKnight][s];
    for (int u = knight[s]; u != s; u = knight[u])
        if (pos.color[u] == by && pos.piece[u] == Knight) return true;
    if (pos.pawnAttacks[by][s] != 0) return true;
    return Distance[s][pos.pieceList[by][0]] == 1;
}

bool inCheck(int side) { return isAttacked(pos.pieceList[side][0], side ^ 1); }

}  // namespace brennik
