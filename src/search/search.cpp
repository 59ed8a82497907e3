// The alpha-beta node: entry tests, the transposition probe, the null move,
// multi-cut, depth-1 razoring and futility, the pre-search, the move loop
// with its reduced searches, and the stores on the way out. Each group of
// decisions is one function; search() runs them in their fixed order.
#include "search/search.h"

#include <bit>

#include "board/attack.h"
#include "board/board.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/raytables.h"
#include "board/searchcontrol.h"
#include "eval/evallinks.h"
#include "eval/evaluate.h"
#include "eval/evaluator.h"
#include "search/driver.h"
#include "search/extensions.h"
#include "search/hashtable.h"
#include "search/ordering.h"
#include "search/prefetch.h"
#include "search/quiesce.h"
#include "search/searchobject.h"
#include "search/searchstate.h"
#include "search/tablebase.h"
#include "search/timealloc.h"

namespace brennik {

void Search::clearSearchStatistics() {
    SearchValues& sv = searchValues;
    sv.nullTried[0] = sv.nullTried[1] = 0;
    sv.nullFailed[0] = sv.nullFailed[1] = 0;
    for (int p = 0; p < PlyRecords; ++p) {
        sv.nullMoves[p] = sv.preSearches[p] = sv.reducedSearches[p] = sv.fullReSearches[p] = 0;
        sv.threatReSearches[p] = sv.singularReSearches[p] = sv.multiCuts[p] = 0;
    }
}

// ---------------------------------------------------------------------------
// Move and null-move helpers

void Search::enterChild(const SearchNode& n, const Move& m, bool countNode) {
    prefetchAfterMove(n.side, m);
    makeMove(n.side, m);
    if (countNode) ++nodeCount;
    searchState.captureMark[n.p] = int8_t((m.flags & FlagCapture) ? m.to + 1 : 0);
    pos.ply = int8_t(n.p + 1);
}

void Search::leaveChild(const SearchNode& n, const Move& m) {
    pos.ply = int8_t(n.p);
    unmakeMove(n.side, m);
}

bool Search::childIllegal(const SearchNode& n) { return isAttacked(pos.pieceList[n.side][0], n.other); }

void Search::makeNullMove(NullMoveUndo& u) {
    const int p = pos.ply;
    searchState.captureMark[p] = 0;
    u.lastIrreversible = pos.lastIrreversible;
    u.epSquare = pos.epSquare;
    u.lastTo = pos.lastTo;
    u.hashMove = hashMove;
    u.hashKey = pos.hashKey;
    u.hashLock = pos.hashLock;
    u.pawnHash = pos.pawnHash;

    GameEntry& e = gameHistory[++pos.gameCount];
    e.move = 0;
    e.flags = 0;
    e.capturedKind = 0;
    e.capturedColor = Empty;
    e.fromBook = 0;
    e.savedHashKey = pos.hashKey;
    e.savedHashLock = pos.hashLock;
    e.savedPawnHash = pos.pawnHash;
    e.savedEpSquare = pos.epSquare;
    e.savedLastIrreversible = pos.lastIrreversible;
    // No repetition is looked for across a pass.
    pos.lastIrreversible = pos.gameCount;
    ++nodeCount;
    pos.ply = int8_t(p + 1);
    pos.epSquare = -1;
    pos.lastTo = -1;
}

void Search::undoNullMove(const NullMoveUndo& u) {
    pos.lastIrreversible = u.lastIrreversible;
    pos.epSquare = u.epSquare;
    pos.hashKey = u.hashKey;
    pos.hashLock = u.hashLock;
    pos.pawnHash = u.pawnHash;
    pos.lastTo = u.lastTo;
    hashMove = u.hashMove;
    pos.ply = int8_t(pos.ply - 1);
    --pos.gameCount;
}

void Search::markRootMoveThreat() {
    // At ply 2 the top game entry is the root move on the board; find its
    // record in the root segment by squares and promotion kind.
    const GameEntry& e = gameHistory[pos.gameCount];
    for (int i = moveTree.treeStart[1]; i < moveTree.treeStart[2]; ++i) {
        Move& m = moveTree.tree[i];
        if (moveKeyOf(m.from, m.to) == e.move && ((m.flags ^ e.flags) & (FlagPromotion | FlagPromoKind)) == 0) {
            m.flags |= FlagThreat;
            return;
        }
    }
}

namespace {

inline bool combinationOn() { return (evalLinks.settings->optionBits & OptionCombination) != 0; }

}  // namespace

inline bool Search::inCheckAt(int p) { return (searchState.nodeFlags[p] & InCheck) != 0; }

inline int Search::segmentFirst(int p) { return moveTree.treeStart[p]; }

inline int Search::segmentLast(int p) { return moveTree.treeStart[p + 1] - 1; }

namespace {

// ---------------------------------------------------------------------------
// Entry tests

}  // namespace

// The poll and the clock. An abort already under way ends every node at
// once, so that unwinding does not search whole subtrees on the way out.
bool Search::mustStop() { return control.searchAborted || pollAndTestClock(); }

// The same position with the same side to move 4, 6, ... plies back since
// the last irreversible move, or a hundred plies without one.
bool Search::repetitionOrFiftyMoves(int G) {
    const int last = pos.lastIrreversible;
    if (G - 3 <= last) return false;
    if (repetitionRule.thirdOccurrence) {
        int earlier = 0;
        for (int i = G - 3; i > last; i -= 2)
            if (gameHistory[i].savedHashKey == pos.hashKey && (i > repetitionRule.rootGameCount || ++earlier == 2))
                return true;
        return G - last > 99;
    }
    for (int i = G - 3; i > last; i -= 2)
        if (gameHistory[i].savedHashKey == pos.hashKey) return true;
    return G - last > 99;
}

// Steps up to the extensions. True with `result` set when the node ends.
bool Search::entryTests(SearchNode& n, int& result) {
    SearchState& ss = searchState;
    const int p = n.p;
    ss.nullCount[p + 1] = ss.nullCount[p - 1];
    ss.threatPly[p + 1] = ss.threatPly[p - 1];
    // The node's own segment is empty until it generates. The null move's
    // reply generates before this node does, and must not start from a
    // segment end left behind by a node under another parent, which can lie
    // inside the segments of the plies above.
    moveTree.treeStart[p + 1] = moveTree.treeStart[p];

    if (mustStop()) {
        result = 0;
        return true;
    }

    ss.extensionCount[p] = 0;
    ss.recaptureExtended[p] = 0;
    ss.nodeFlags[p] = 0;

    if (repetitionOrFiftyMoves(n.G)) {
        result = DrawScore;
        return true;
    }

    ss.checkCount[p] = ss.checkCount[p - 2];

    // After a null move the side to move cannot be in check.
    if (n.nullKind == 0 && isAttacked(pos.pieceList[n.side][0], n.other)) {
        ss.nodeFlags[p] |= InCheck;
        // A check at the first ply of a reduced search sends the parent to
        // the full-depth search instead.
        if (ss.threatPly[p] == p - 1) {
            result = 0;
            return true;
        }
        ++n.D;
        ++ss.extensionCount[p];
        ++ss.checkCount[p];
    }

    n.mb = pos.material[n.side] - pos.material[n.other];
    materialBalance[p] = int16_t(n.mb);

    // Ply 48 is the end of every per-ply record: nothing goes deeper.
    if (p >= MaxPly) {
        result = n.beta;
        return true;
    }
    if (p > ss.maxPlyReached) ss.maxPlyReached = int8_t(p);

    // No line through this node can beat alpha.
    if (n.alpha + p > MatesAtOnce) {
        result = n.mb;
        return true;
    }
    return false;
}

namespace {

// ---------------------------------------------------------------------------
// Transposition probe

}  // namespace

void Search::computeNullReduction(const SearchNode& n) {
    const int S = n.side;
    int r;
    if (combinationOn() && searchValues.firstRootMove == 1) {
        r = 4;
    } else {
        r = (n.D > 8 || (n.D > 5 && pos.lastPiece[S] > 2)) ? 3 : 2;
        if (searchValues.firstRootMove == 1 && (n.p & 1) == 0) ++r;
    }
    searchValues.nullReduction[S] = int8_t(r);
}

// True with `result` set when the node ends here.
bool Search::tableProbe(SearchNode& n, int& result) {
    SearchState& ss = searchState;
    const int p = n.p;
    const int R = searchValues.nullReduction[n.side];
    const HashProbe h = probeHash(n.side, n.D, n.alpha, n.beta);
    n.outcome = HashOutcome::NothingKnown;
    if (!h.found) return false;

    uint16_t threatBit = 0;
    if (h.flags & HashThreat)
        threatBit = Threat;
    else if (h.flags & HashMateThreat)
        threatBit = MateThreat;
    if (threatBit) {
        ss.nodeFlags[p] |= threatBit;
        n.avoidNull = true;
        // Below a reduced search a known threat ends the trial.
        if (ss.threatPly[p] == p - 1 && n.mb > -50) {
            result = n.alpha;
            return true;
        }
    }
    // A search that did not fail high at about the null move's depth says
    // the null move would not either.
    if (!(h.flags & BoundLower) && h.depth >= n.D - R - 1 && h.stored < n.beta) n.avoidNull = true;

    if (h.cutoff) {
        result = h.score;
        return true;
    }
    if (h.shallowCut)
        n.outcome = HashOutcome::ShallowCut;
    else if (hashMove != 0)
        n.outcome = HashOutcome::MoveKnown;
    return false;
}

// The endgame tables, after a capture or pawn move (the only positions
// whose fifty-move count lets the WDL tables answer) and with depth enough
// left: the node ends with their score. True with `result` set then.
bool Search::tablebaseProbe(SearchNode& n, int& result) {
    const int pieces = tablebasePieces();
    if (pieces == 0 || pos.lastIrreversible != pos.gameCount || n.D < tablebaseSettings.probeDepth ||
        std::popcount(pos.occupied) > pieces)
        return false;
    // The move into this node may have left its own king attacked: no
    // position of the tables (Fathom asserts on it).
    if (isAttacked(pos.pieceList[n.other][0], n.side)) return false;
    int wdl = 0;
    if (!probeWdl(pos, n.side, wdl)) return false;
    ++tbHits;
    result = tablebaseScore(wdl, n.p);
    return true;
}

namespace {

// ---------------------------------------------------------------------------
// Null move

}  // namespace

bool Search::nullMoveAllowed(const SearchNode& n) {
    const SearchState& ss = searchState;
    const int p = n.p;
    return n.nullKind == 0 && n.D > 1 && !inCheckAt(p) && !n.avoidNull &&
           (ss.nullCount[p - 1] == 0 || ss.nullCount[p - 1] < ss.nullCount[p - 2]) &&
           (pos.pieceMaterial[n.side] + pos.pieceMaterial[n.other] > 1050 || n.D <= 6) &&
           pos.pieceMaterial[n.side] > 0;
}

// True with `result` set when the node ends here.
bool Search::nullMove(SearchNode& n, int& result) {
    if (!nullMoveAllowed(n)) return false;
    SearchState& ss = searchState;
    const int p = n.p;
    const int R = searchValues.nullReduction[n.side];

    ++searchValues.nullTried[n.side];
    ++searchValues.nullMoves[p];
    // The pass leaves the hash words as they are; only the side's table changes.
    prefetchPosition(n.other, pos.hashKey, pos.pawnHash);
    NullMoveUndo u;
    makeNullMove(u);
    ++ss.nullCount[p + 1];
    int v;
    if (n.D > R + 1)
        v = -search(n.other, n.D - R - 1, -n.beta, -n.alpha, 1, n.noMultiCut);
    else
        v = -quiesce(n.other, 0, -n.beta, -n.alpha);
    --ss.nullCount[p + 1];
    undoNullMove(u);

    if (v >= n.beta) {
        if (control.searchAborted) {
            result = 0;
            return true;
        }
        storeNullFailHigh(n.side, n.D, v);
        result = v;
        return true;
    }

    ++searchValues.nullFailed[n.side];
    if (v < n.mb - 150) {
        // Passing loses: the opponent threatens something.
        n.avoidNull = true;
        if (v < -MateBound) {
            ss.nodeFlags[p] |= MateThreat;
            n.threat = ThreatState::Found;
        } else {
            ss.nodeFlags[p] |= Threat;
        }
        if (ss.threatPly[p] == p - 1 && n.mb > -50) {
            result = n.alpha;
            return true;
        }
        if (p == 2) markRootMoveThreat();
    }
    return false;
}

namespace {

// ---------------------------------------------------------------------------
// Move generation, multi-cut, depth 1, pre-search

}  // namespace

// Generates the moves if not done yet. False when nothing was generated.
bool Search::ensureMoves(SearchNode& n) {
    if (n.movesGenerated) return true;
    generateMoves(n.side);
    n.movesGenerated = true;
    return moveTree.treeStart[n.p + 1] != moveTree.treeStart[n.p];
}

// In check: only legal moves; mate, and the single-reply extension.
// True with `result` set when the node ends here.
bool Search::checkEvasions(SearchNode& n, int& result) {
    SearchState& ss = searchState;
    const int p = n.p;
    generateLegalMoves(n.side);
    n.movesGenerated = true;
    const int count = moveTree.treeStart[p + 1] - moveTree.treeStart[p];
    if (count == 0) {
        result = p - MateScore;
        return true;
    }
    if (count == 1) {
        const Move& m = moveTree.tree[moveTree.treeStart[p]];
        const int x = (m.flags & FlagCapture) ? PieceValue[pos.piece[m.to]] : 0;
        const int limit = ss.extensionLimit;
        if ((p < limit || ((ss.nodeFlags[p - 2] & InCheck) && p < 2 * limit)) && ss.extensionCount[p] < 2 &&
            n.mb + x >= -50) {
            ++n.D;
            ++ss.extensionCount[p];
        }
    }
    n.threat = ThreatState::Done;
    return false;
}

// A table entry from a shallower search says the node fails high: when a
// second move (the hash move counting as one) fails high four plies
// shallower, believe it. True with `result` set when the node ends here.
bool Search::multiCut(SearchNode& n, int& result) {
    SearchState& ss = searchState;
    const int p = n.p;
    if (!(n.D > 2 && n.outcome == HashOutcome::ShallowCut && n.noMultiCut == 0 && ss.nodeFlags[p] == 0 &&
          pos.pieceMaterial[n.side] > 0))
        return false;
    if (!ensureMoves(n)) {
        result = 0;
        return true;
    }
    int cuts = 0;
    const int first = segmentFirst(p), last = segmentLast(p);
    for (int i = first; i <= last; ++i) {
        pickBest(i, last);
        const Move m = moveTree.tree[i];
        if (i == first && m.score == 5000) {
            ++cuts;
            continue;
        }
        enterChild(n, m, true);
        if (childIllegal(n)) {
            moveTree.tree[i].score = -32767;
            leaveChild(n, m);
            continue;
        }
        // Shallow trials count as passes for the null-move rule.
        if (n.D <= 4) ++ss.nullCount[p + 1];
        const int v = -search(n.other, n.D - 4, -n.beta, 1 - n.beta, 0, 1);
        if (n.D <= 4) --ss.nullCount[p + 1];
        leaveChild(n, m);
        moveTree.tree[i].score = int16_t(v);
        if (v >= n.beta) {
            if (cuts > 0) {
                ++searchValues.multiCuts[p];
                result = v;
                return true;
            }
            cuts = 1;
        }
    }
    return false;
}

// Depth 1: razoring and the futility value. True with `result` set when the
// node ends here.
bool Search::depthOne(SearchNode& n, int& result) {
    if (n.D != 1) return false;
    const int e = evaluate(n.side, 0, n.alpha, n.beta);
    if (e >= n.beta && evalState.threatCode < 30) {
        result = e;
        return true;
    }
    if (e < n.beta) {
        int f = e + 60;
        if (pos.pieceMaterial[n.other] < 1000) f += 50;
        if (f < n.alpha) n.futility = f;
    }
    return false;
}

// Nothing known about the node: search the moves three plies shallower until
// one beats alpha, and put it first. True with `result` set when the node
// ends here.
bool Search::preSearch(SearchNode& n, int& result) {
    if (!(n.outcome == HashOutcome::NothingKnown && n.D > 4)) return false;
    const int p = n.p;
    ++searchValues.preSearches[p];
    const int first = segmentFirst(p), last = segmentLast(p);
    for (int i = first; i <= last; ++i) {
        pickBest(i, last);
        const Move m = moveTree.tree[i];
        enterChild(n, m, true);
        if (childIllegal(n)) {
            moveTree.tree[i].score = -32767;
            leaveChild(n, m);
            continue;
        }
        const int v = -search(n.other, n.D - 3, -n.beta, -n.alpha, 0, n.noMultiCut);
        leaveChild(n, m);
        moveTree.tree[i].score = int16_t(v);
        if (v > n.alpha) {
            moveTree.tree[i].score = 5000;
            break;
        }
        if (control.searchAborted) {
            result = 0;
            return true;
        }
    }
    return false;
}

namespace {

// ---------------------------------------------------------------------------
// Move loop

inline bool sameDiagonal(int a, int b) {
    return SquareColor[a] == SquareColor[b] && (DiagonalA8H1[a] == DiagonalA8H1[b] || DiagonalA1H8[a] == DiagonalA1H8[b]);
}
inline bool sameLine(int a, int b) { return rankOf(a) == rankOf(b) || fileOf(a) == fileOf(b); }

}  // namespace

// Futility, before the make: a quiet move whose piece cannot reach the enemy
// king's lines from its destination cannot give check, so it is dropped.
bool Search::cannotCheck(const Move& m, int king) {
    const int u = m.to;
    switch (pos.piece[m.from]) {
        case King: return true;
        case Pawn: return Distance[u][king] > 1;
        case Knight: return Distance[u][king] > 2;
        case Bishop: return !sameDiagonal(u, king);
        case Rook: return !sameLine(u, king);
        case Queen: return !sameLine(u, king) && !sameDiagonal(u, king);
        default: return false;
    }
}

// Makes move i (or drops it by futility) and searches it; v gets the score.
MoveStep Search::searchMove(SearchNode& n, int i, int& v) {
    SearchState& ss = searchState;
    const int p = n.p;
    const Move m = moveTree.tree[i];

    // Futility: a move that can neither win enough material, advance a pawn
    // nor give check is dropped; a possible check is made and tested first.
    const bool futile = n.futility != NoScore &&
                        !(((m.flags & FlagCapture) && PieceValue[pos.piece[m.to]] + n.futility >= n.alpha) ||
                          (m.flags & (FlagPawnAdvance | FlagPromotion)));
    const int king = pos.pieceList[n.other][0];
    if (futile && cannotCheck(m, king)) {
        n.pruned = true;
        return MoveStep::Skipped;
    }
    enterChild(n, m, false);
    if (childIllegal(n)) {
        moveTree.tree[i].score = int16_t(p - MateScore);
        leaveChild(n, m);
        return MoveStep::Skipped;
    }
    if (futile && !isAttacked(king, n.side)) {
        leaveChild(n, m);
        n.pruned = true;
        return MoveStep::Skipped;
    }

    // Later moves are tried two plies shallower first, unless a reduced
    // search by this side is already under way further up the path.
    if (n.best != NoScore && n.D > 2 && !inCheckAt(p) && !(m.flags & FlagPawnAdvance) &&
        (ss.threatPly[p + 1] == 0 || ss.threatPly[p + 1] < ss.threatPly[p])) {
        ++searchValues.reducedSearches[p];
        ss.threatPly[p + 1] = uint8_t(p);
        v = -search(n.other, n.D - 3, -n.beta, 15 - n.alpha, 0, n.noMultiCut);
        ss.threatPly[p + 1] = ss.threatPly[p - 1];
        if (v > n.alpha - 15 || inCheckAt(p + 1)) {
            ++searchValues.fullReSearches[p];
            v = -search(n.other, n.D - 1, -n.beta, -n.alpha, 0, n.noMultiCut);
        }
    } else {
        v = -search(n.other, n.D - 1, -n.beta, -n.alpha, 0, n.noMultiCut);
    }
    moveTree.tree[i].score = int16_t(v);
    leaveChild(n, m);
    return MoveStep::Searched;
}

void Search::rememberGoodMove(const SearchNode& n, const Move& m) {
    if (m.flags & FlagCapture) return;
    updateKillers(n.p, m);
    updateHistory(n.side, m, n.D);
}

// The main loop and the returns after it.
int Search::moveLoop(SearchNode& n) {
    const int p = n.p;
    n.alpha0 = n.alpha;
    n.best = NoScore;
    const int first = segmentFirst(p), last = segmentLast(p);
    n.bestIndex = first;
    // From the second move on the node is likely to search them all: the
    // next move is picked before this one is searched, so that its child's
    // entries arrive during this move's subtree. The child works above the
    // segment, so the pick is the one the next turn would make, unless the
    // re-search tests below reorder the segment.
    bool picked = false;
    for (int i = first; i <= last; ++i) {
        if (!picked) pickBest(i, last);
        picked = false;
        if (i > first && i < last) {
            pickBest(i + 1, last);
            prefetchAfterMove(n.side, moveTree.tree[i + 1]);
            picked = true;
        }
        ++nodeCount;
        int v;
        if (searchMove(n, i, v) == MoveStep::Skipped) continue;

        if (v > n.alpha) {
            picked = false;
            const NodeExit exit = reSearchTests(n, i, v);
            if (exit == NodeExit::ReturnZero) return 0;
            if (exit == NodeExit::ReturnAlpha) return n.alpha;
        }
        if (control.searchAborted) return 0;

        if (v > n.best) {
            n.best = v;
            n.bestIndex = i;
            if (v > n.alpha) {
                if (v >= n.beta) {
                    const Move& m = moveTree.tree[i];
                    rememberGoodMove(n, m);
                    storeHash(n.side, v, n.D, moveKeyOf(m.from, m.to), n.avoidNull, BoundLower);
                    return v;
                }
                n.alpha = v;
            }
        }
    }

    if (n.best == NoScore) {
        if (inCheckAt(p)) return p - MateScore;
        if (n.pruned) return n.futility;
        return DrawScore;  // stalemate
    }
    if (n.alpha > n.alpha0) {
        const Move& m = moveTree.tree[n.bestIndex];
        rememberGoodMove(n, m);
        storeHash(n.side, n.best, n.D, moveKeyOf(m.from, m.to), n.avoidNull, n.pruned ? BoundLower : BoundExact);
        return n.best;
    }
    storeHash(n.side, n.best, n.D, 0, n.avoidNull, BoundUpper);
    return n.best;
}

int Search::searchNode(SearchNode& n) {
    int result = 0;
    if (entryTests(n, result)) return result;
    if (entryExtensions(n)) return DrawScore;  // perpetual check
    if (n.D <= 0) return quiesce(n.side, 0, n.alpha, n.beta);

    computeNullReduction(n);
    if (tableProbe(n, result)) return result;
    if (tablebaseProbe(n, result)) return result;
    if (nullMove(n, result)) return result;
    // The table's move is usually searched first: its child's entries are
    // asked for now, to arrive while the moves are generated and ordered.
    if (hashMove != 0) prefetchAfterMove(n.side, Move{int8_t(hashMove >> 6), int8_t(hashMove & 63), 0, 0});

    if (inCheckAt(n.p)) {
        if (checkEvasions(n, result)) return result;
    } else {
        if (multiCut(n, result)) return result;
        if (depthOne(n, result)) return result;
        if (!ensureMoves(n)) return 0;
    }
    if (preSearch(n, result)) return result;
    return moveLoop(n);
}

int16_t Search::search(int side, int depth, int alpha, int beta, int nullKind, int noMultiCut) {
    SearchNode n;
    n.side = side;
    n.other = side ^ 1;
    n.p = pos.ply;
    n.G = pos.gameCount;
    n.D = depth;
    n.alpha = alpha;
    n.beta = beta;
    n.alpha0 = alpha;
    n.nullKind = nullKind;
    n.noMultiCut = noMultiCut;
    n.mb = 0;
    n.futility = NoScore;
    n.best = NoScore;
    n.bestIndex = 0;
    n.outcome = HashOutcome::NothingKnown;
    n.threat = ThreatState::Allowed;
    n.avoidNull = false;
    n.queenApproach = false;
    n.pruned = false;
    n.movesGenerated = false;
    return int16_t(searchNode(n));
}

}  // namespace brennik
