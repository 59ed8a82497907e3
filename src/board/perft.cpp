// Perft over the engine's own generator, make/unmake and attack test; in
// checked builds the position is verified after every make and unmake. The
// bulk form counts the last ply's legal moves from pins and attacked squares
// instead of playing them.
#include "board/perft.h"

#include "board/attack.h"
#include "board/board.h"
#include "board/invariants.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/position.h"
#include "board/raytables.h"

namespace brennik {

// Plays m and tells whether side's king is safe afterwards; a no-op for the
// position.
bool Board::legalAfterMaking(int side, const Move& m) {
    makeMove(side, m);
    const bool legal = !isAttacked(pos.pieceList[side][0], side ^ 1);
    unmakeMove(side, m);
    return legal;
}

// The legal moves of the generator, each tried on the board: used where
// the quick count below does not apply (side in check).
int Board::countByMaking(int side) {
    generateMoves(side);
    int count = 0;
    for (int i = moveTree.treeStart[pos.ply]; i < moveTree.treeStart[pos.ply + 1]; ++i)
        if (legalAfterMaking(side, moveTree.tree[i])) ++count;
    return count;
}

namespace {

constexpr bool onLastRank(int s) { return s < 8 || s >= 56; }

}  // namespace

// Marks in pinStep each piece of side pinned to its king by a slider: the
// step from the king towards the pinner.
void Board::findPins(int side, int king, int8_t (&pinStep)[64]) const {
    const int xside = side ^ 1;
    const std::array<uint8_t, 64>& reach = ReachKinds[king];
    for (int i = 1; i <= pos.lastPiece[xside]; ++i) {
        const int f = pos.pieceList[xside][i];
        const int k = pos.piece[f];
        if (k == Knight || !(reach[f] >> k & 1)) continue;
        const int step = LineStep[king][f];
        int u = king + step;
        while (pos.color[u] == Empty) u += step;
        if (u == f || pos.color[u] != side) continue;
        int v = u + step;
        while (pos.color[v] == Empty) v += step;
        if (v == f) pinStep[u] = int8_t(step);
    }
}

int Board::countLegalMoves(int side) {
    const int xside = side ^ 1;
    const int king = pos.pieceList[side][0];
    if (isAttacked(king, xside)) return countByMaking(side);

    // Out of check, only the king's own moves, pinned pieces and en passant
    // can leave the king attacked. A pinned piece keeps the squares that lie
    // in its pin's direction from the king.
    int8_t pinStep[64] = {};
    findPins(side, king, pinStep);
    auto allowed = [&](int from, int to) { return pinStep[from] == 0 || LineStep[king][to] == pinStep[from]; };

    int count = 0;
    for (int i = pos.lastPiece[side]; i >= 1; --i) {
        const int from = pos.pieceList[side][i];
        const uint8_t(&nextSq)[64] = NextSquare[pos.piece[from]][from];
        const uint8_t(&nextDir)[64] = NextDirection[pos.piece[from]][from];
        int u = nextSq[from];
        while (u != from) {
            if (pos.color[u] == Empty) {
                count += allowed(from, u);
                u = nextSq[u];
            } else {
                count += pos.color[u] == xside && allowed(from, u);
                u = nextDir[u];
            }
        }
    }

    const int t = RayType[side][Pawn];
    for (int i = pos.lastPawn[side]; i >= 1; --i) {
        const int from = pos.pawnList[side][i];
        auto add = [&](int to) {
            if (allowed(from, to)) count += onLastRank(to) ? 4 : 1;
        };
        const int p1 = NextSquare[t][from][from];
        if (pos.color[p1] == Empty) {
            add(p1);
            const int p2 = NextSquare[t][from][p1];
            if (pos.color[p2] == Empty) add(p2);
        }
        const int c1 = NextDirection[t][from][from];
        if (pos.color[c1] == xside) add(c1);
        const int c2 = NextDirection[t][from][c1];
        if (pos.color[c2] == xside) add(c2);
    }

    // The king leaves its square for the attack tests, so that it does not
    // shelter itself from a slider behind it.
    {
        const uint8_t(&nextSq)[64] = NextSquare[King][king];
        const int8_t kingColor = pos.color[king];
        pos.color[king] = Empty;
        for (int u = nextSq[king]; u != king; u = nextSq[u])
            if (pos.color[u] == Empty || pos.color[u] == xside) count += !isAttacked(u, xside);
        pos.color[king] = kingColor;
    }

    // Castling and en passant are rare: tried on the board.
    if (pos.castled[side] == 0) {
        int targets[2];
        castlingTargets(side, king, targets);
        for (int to : targets)
            if (castle(side, king, to, 0) && legalAfterMaking(side, Move{int8_t(king), int8_t(to), 0, FlagCastle}))
                ++count;
    }
    if (pos.epSquare > 0) {
        const int ep = pos.epSquare;
        for (int a : {int(EpAttackerA[ep]), int(EpAttackerB[ep])})
            if (enPassantPossible(side, a) && legalAfterMaking(side, Move{int8_t(a), int8_t(ep), 0, FlagEnPassant}))
                ++count;
    }
    return count;
}

template <bool Bulk>
uint64_t Board::perftTree(int side, int depth) {
    if (depth == 0) return 1;
    if (Bulk && depth == 1) return uint64_t(countLegalMoves(side));
    generateMoves(side);
    int first = moveTree.treeStart[pos.ply];
    int last = moveTree.treeStart[pos.ply + 1];
    uint64_t nodes = 0;
    for (int i = first; i < last; ++i) {
        const Move m = moveTree.tree[i];
        makeMove(side, m);
        BRENNIK_CHECK_POSITION(*this, "perft make");
        if (!isAttacked(pos.pieceList[side][0], side ^ 1)) {
            ++pos.ply;
            nodes += perftTree<Bulk>(side ^ 1, depth - 1);
            --pos.ply;
        }
        unmakeMove(side, m);
        BRENNIK_CHECK_POSITION(*this, "perft unmake");
    }
    return nodes;
}

uint64_t Board::perft(int side, int depth) { return perftTree<false>(side, depth); }
uint64_t Board::perftBulk(int side, int depth) { return perftTree<true>(side, depth); }

}  // namespace brennik
