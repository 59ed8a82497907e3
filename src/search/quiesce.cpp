// The quiescence search: stand pat, then captures, promotions and (in sharp
// positions) safe checks until the position is quiet; every evasion when the
// side to move is in check.
#include "search/quiesce.h"

#include "board/attack.h"
#include "board/board.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/position.h"
#include "board/raytables.h"
#include "board/score.h"
#include "board/searchcontrol.h"
#include "eval/evaluate.h"
#include "eval/evaluator.h"
#include "search/driver.h"
#include "search/hashtable.h"
#include "search/ordering.h"
#include "search/prefetch.h"
#include "search/searchobject.h"
#include "search/searchstate.h"
#include "search/timealloc.h"

namespace brennik {

namespace {

inline bool sameDiagonal(int a, int b) {
    return SquareColor[a] == SquareColor[b] && (DiagonalA8H1[a] == DiagonalA8H1[b] || DiagonalA1H8[a] == DiagonalA1H8[b]);
}

inline bool sameLine(int a, int b) { return rankOf(a) == rankOf(b) || fileOf(a) == fileOf(b); }

}  // namespace

// After the make: could the piece now on u give check to the king on k at
// all, cheaply judged by geometry, and is it safe from enemy pawns there?
bool Search::checkingCandidate(int u, int k, int xside) {
    if (pos.pawnAttacks[xside][u] != 0) return false;
    switch (pos.piece[u]) {
        case Knight: return Distance[u][k] <= 2;
        case Bishop: return sameDiagonal(u, k);
        case Rook: return sameLine(u, k);
        case Queen: return sameLine(u, k) || sameDiagonal(u, k);
        default: return false;  // pawns and kings
    }
}

// After the make: the move checks, and the checking piece is defended or
// not attacked.
bool Search::safeCheck(int u, int k, int side, int xside) {
    return isAttacked(k, side) && (isAttacked(u, side) || !isAttacked(u, xside));
}

// A capture not worth searching: it cannot lift the stand-pat score to
// alpha, or it puts a piece worth more than the victim where an enemy pawn
// takes it.
inline bool Search::futileCapture(const Move& m, int standPat, int margin, int alpha, int xside) {
    const int v = PieceValue[pos.piece[m.to]];
    if (standPat + v + margin < alpha && !(m.flags & FlagPromotion)) return true;
    return pos.pawnAttacks[xside][m.to] != 0 && PieceValue[pos.piece[m.from]] > v + 100;
}

int16_t Search::quiesce(int side, int qdepth, int alpha, int beta) {
    SearchState& ss = searchState;
    const int xside = side ^ 1;
    const int p = pos.ply;

    if (pollAndTestClock()) return 0;

    ss.nullCount[p + 1] = ss.nullCount[p - 1];
    ss.extensionCount[p] = 0;
    ss.threatPly[p + 1] = ss.threatPly[p - 1];

    // Ply 48 is the end of every per-ply record: no node there goes deeper,
    // whatever maxPlyReached says.
    if (p >= MaxPly) return int16_t(beta);
    if (p > ss.maxPlyReached) ss.maxPlyReached = int8_t(p);

    ss.nodeFlags[p] = 0;
    hashMove = 0;

    int16_t tableScore;
    if (probeQuiesce(side, alpha, beta, tableScore)) return tableScore;

    const bool inCheck = isAttacked(pos.pieceList[side][0], xside);
    if (inCheck) ss.nodeFlags[p] |= InCheck;

    moveTree.treeStart[p + 1] = moveTree.treeStart[p];

    const int Q = PieceValue[Queen];
    int margin = pos.pieceMaterial[side] + pos.pieceMaterial[xside] <= Q ? 700 : 120;

    int standPat, best;
    bool searched;
    bool withChecks = false;
    if (inCheck) {
        standPat = evaluate(side, 1, alpha, beta);
        generateMoves(side);
        if (moveTree.treeStart[p + 1] == moveTree.treeStart[p]) return int16_t(p - MateScore);
        best = NoScore;
        searched = false;
        margin = 200;
    } else {
        standPat = evaluate(side, -qdepth, alpha, beta);
        if (standPat > alpha) {
            if (standPat >= beta) return int16_t(standPat);
            alpha = standPat;
        }
        const int tc = evalState.threatCode;
        const bool afterNullMove = qdepth == 0 && ss.nullCount[p] != 0 && ss.nullCount[p] != ss.nullCount[p - 2] &&
                                   pos.pieceMaterial[side] > PieceValue[Bishop] + Q;
        withChecks = p < ss.extensionLimit &&
                     ((ss.nodeFlags[p - 1] & InCheck) || tc >= 40 || tc <= -40 || afterNullMove) &&
                     pos.pieceMaterial[side] > Q && pos.kindCount[side][Queen] != 0;
        if (withChecks)
            generateCapturesAndChecks(side);
        else
            generateCaptures(side);
        if (moveTree.treeStart[p + 1] == moveTree.treeStart[p]) return int16_t(standPat);
        // The captures are few: ask for all their children's entries at once,
        // so that the misses overlap instead of following one another. A
        // capture the pruning below passes over now is passed over for good
        // (alpha only rises), and its entries would only crowd the others.
        for (int i = moveTree.treeStart[p]; i < moveTree.treeStart[p + 1]; ++i) {
            const Move& m = moveTree.tree[i];
            if (withChecks || !futileCapture(m, standPat, margin, alpha, xside)) prefetchAfterMove(side, m);
        }
        best = standPat;
        searched = true;  // the stand-pat value stands as the result
    }

    const int alpha0 = alpha;
    const int last = moveTree.treeStart[p + 1] - 1;
    int bestIndex = -1;
    for (int i = moveTree.treeStart[p]; i <= last; ++i) {
        pickBest(i, last);
        const Move m = moveTree.tree[i];

        if (!withChecks && (!inCheck || (searched && best > -MateBound)) &&
            futileCapture(m, standPat, margin, alpha, xside))
            continue;

        if (inCheck) prefetchAfterMove(side, m);
        makeMove(side, m);
        ++nodeCount;
        if (isAttacked(pos.pieceList[side][0], xside)) {
            moveTree.tree[i].score = int16_t(p - MateScore);
            unmakeMove(side, m);
            continue;
        }

        if (withChecks) {
            bool worthIt;
            if ((m.flags & FlagCapture) &&
                PieceValue[gameHistory[pos.gameCount].capturedKind] + standPat + margin >= alpha) {
                worthIt = true;
            } else if (m.flags & FlagPromotion) {
                worthIt = true;
            } else {
                const int k = pos.pieceList[xside][0];
                worthIt = (!(m.flags & FlagCapture) || checkingCandidate(m.to, k, xside)) &&
                          safeCheck(m.to, k, side, xside);
            }
            if (!worthIt) {
                moveTree.tree[i].score = int16_t(alpha);
                unmakeMove(side, m);
                continue;
            }
        }

        pos.ply = int8_t(p + 1);
        const int score = -quiesce(xside, qdepth + 1, -beta, -alpha);
        pos.ply = int8_t(p);
        moveTree.tree[i].score = int16_t(score);
        unmakeMove(side, m);
        if (control.searchAborted) return 0;
        searched = true;

        if (score > best) {
            if (score > alpha) {
                if (score >= beta) {
                    storeHash(side, score, -qdepth, moveKeyOf(m.from, m.to), false, BoundLower);
                    return int16_t(score);
                }
                alpha = score;
            }
            best = score;
            bestIndex = i;
        }
    }

    if (!searched) return int16_t(p - MateScore);
    if (alpha != alpha0) {
        const Move& b = moveTree.tree[bestIndex];
        storeHash(side, best, -qdepth, moveKeyOf(b.from, b.to), false, BoundLower);
    }
    return int16_t(best);
}

}  // namespace brennik
