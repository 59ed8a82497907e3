// Extensions granted at a node's entry, the perpetual-check draw, and the
// threat and singular re-searches of a move that raised alpha.
#include "search/extensions.h"

#include "board/attack.h"
#include "board/board.h"
#include "board/movegen.h"
#include "board/raytables.h"
#include "board/score.h"
#include "board/searchcontrol.h"
#include "eval/evallinks.h"
#include "eval/evaluate.h"
#include "eval/evaluator.h"
#include "search/driver.h"
#include "search/ordering.h"
#include "search/quiesce.h"
#include "search/searchobject.h"
#include "search/searchstate.h"

namespace brennik {

namespace {

// Fixed material thresholds: the configured pawn, knight and rook values,
// whatever the piece-value table holds in this game.
constexpr int PawnUnit = 100;
constexpr int KnightUnit = 315;
constexpr int RookUnit = 525;
constexpr int QueenUnit = 1000;

inline int absolute(int v) { return v < 0 ? -v : v; }
inline bool combinationOn() { return (evalLinks.settings->optionBits & OptionCombination) != 0; }

}  // namespace

inline bool Search::checkedAtPly(int p) { return p >= 0 && (searchState.nodeFlags[p] & InCheck) != 0; }

namespace {

inline int moveFrom(uint16_t key) { return key >> 6; }
inline int moveTo(uint16_t key) { return key & 63; }

}  // namespace

inline void Search::extend(SearchNode& n) {
    ++n.D;
    ++searchState.extensionCount[n.p];
}

inline void Search::extendRecapture(SearchNode& n) {
    extend(n);
    searchState.recaptureExtended[n.p] = 1;
}

inline int Search::threshold(int p) { return searchValues.rootThreshold[p & 1]; }

Captures Search::capturesOf(const SearchNode& n) {
    return {PieceValue[gameHistory[n.G].capturedKind], PieceValue[gameHistory[n.G - 1].capturedKind]};
}

// E1: exchanges, below extensionLimit.
void Search::exchangeExtension(SearchNode& n, const Captures& c) {
    const SearchState& ss = searchState;
    const int p = n.p, S = n.side, O = n.other;
    const int mark = ss.captureMark[p - 1];
    if (mark == ss.captureMark[p - 2]) {
        // O recaptured on the square where S had just captured.
        if (ss.recaptureExtended[p - 1] == 0) {
            const int square = mark - 1;
            const bool evenTrade = absolute(c.vLast - c.vPrev) < 20 && n.mb <= 50;
            const bool nearKing = Distance[square][pos.pieceList[O][0]] <= 2 && pos.kindCount[S][Queen] > 0 &&
                                  !checkedAtPly(p - 1) && pos.lastPiece[S] > 2 && n.mb <= 50;
            const bool lostMaterial = c.vLast > c.vPrev + 20 && (c.vPrev > PawnUnit || c.vLast <= RookUnit) &&
                                      pos.material[S] + 40 < pos.material[O] && p <= driver.iterationDepth;
            if (evenTrade || nearKing || lostMaterial) extendRecapture(n);
        }
        if (ss.recaptureExtended[p] == 0 && p > 4 && mark == ss.captureMark[p - 4] &&
            absolute(c.vLast - PieceValue[gameHistory[n.G - 3].capturedKind]) < 20 && ss.recaptureExtended[p - 2] == 0 &&
            n.mb <= 50)
            extendRecapture(n);
    } else if (ss.captureMark[p - 2] != 0) {
        // Two captures in a row on different squares.
        if (absolute(c.vLast - c.vPrev) < 20 && c.vLast > PawnUnit && n.mb <= 50 && ss.recaptureExtended[p - 1] == 0)
            extendRecapture(n);
    }
}

// E3: O's queen came within two squares of S's king where S cannot take it.
void Search::queenApproachExtension(SearchNode& n) {
    const int u = pos.lastTo;
    if (searchState.extensionCount[n.p] == 0 && u >= 0 && pos.piece[u] == Queen &&
        Distance[u][pos.pieceList[n.side][0]] <= 2 && !isAttacked(u, n.side)) {
        extend(n);
        n.queenApproach = true;
    }
}

void Search::generousExtensions(SearchNode& n) {
    const SearchState& ss = searchState;
    const int p = n.p;
    const GameEntry& last = gameHistory[n.G];
    const Captures c = capturesOf(n);

    if (ss.captureMark[p - 1] != 0 && ss.extensionCount[p - 1] < 2) {
        exchangeExtension(n, c);
        // E2: the last piece has just left the board.
        if (pos.pieceMaterial[n.side] == 0 && pos.pieceMaterial[n.other] == 0 && c.vLast >= KnightUnit && n.mb <= 150)
            extend(n);
    }

    queenApproachExtension(n);

    // E4: a pawn on its 6th or 7th rank.
    if ((last.flags & FlagPawnAdvance) && ss.extensionCount[p] == 0) {
        const int e = evaluate(n.side, 0, n.alpha, n.beta);
        if (e >= threshold(p) && safePawn(pos.lastTo, n.side, n.other)) {
            searchState.nodeFlags[p] |= PawnPush;
            extend(n);
        }
    }
}

void Search::restrictedExtensions(SearchNode& n) {
    SearchState& ss = searchState;
    const int p = n.p;
    const GameEntry& last = gameHistory[n.G];
    const Captures c = capturesOf(n);

    // Only an even recapture, and not two in a row.
    if (ss.captureMark[p - 1] != 0 && ss.captureMark[p - 1] == ss.captureMark[p - 2] &&
        absolute(c.vLast - c.vPrev) < 20 && ss.recaptureExtended[p - 1] == 0 && ss.extensionCount[p - 1] == 0 &&
        n.mb <= 50 && p <= 2 * driver.iterationDepth)
        extendRecapture(n);

    if ((last.flags & FlagPawnAdvance) && ss.extensionCount[p] == 0 &&
        pos.pieceMaterial[n.side] + pos.pieceMaterial[n.other] < 1770 && p < 2 * ss.extensionLimit) {
        if (safePawn(pos.lastTo, n.side, n.other)) ss.nodeFlags[p] |= PawnPush;
        if (ss.nodeFlags[p] & PawnPush) {
            const int e = evaluate(n.side, 0, n.alpha, n.beta);
            if (e >= threshold(p)) extend(n);
        }
    }
}

// O has evaded seven checks in a row without capturing (ten when O has only
// a queen left), the last five given by one piece hopping on: a draw.
bool Search::perpetualCheck(const SearchNode& n) {
    const SearchState& ss = searchState;
    const int p = n.p, G = n.G;
    if (!(n.alpha < 1 && !checkedAtPly(p) && ss.checkCount[p - 1] > 6)) return false;
    const bool onlyQueen = pos.pieceMaterial[n.other] == QueenUnit;
    if (onlyQueen && ss.checkCount[p - 1] <= 9) return false;
    const int deepest = onlyQueen ? p - 19 : p - 13;
    if (deepest < 0 || G - 9 < 0) return false;
    for (int q = p - 1; q >= deepest; q -= 2)
        if (!checkedAtPly(q) || ss.captureMark[q] != 0) return false;
    for (int k = 9; k >= 3; k -= 2)
        if (moveTo(gameHistory[G - k].move) != moveFrom(gameHistory[G - k + 2].move)) return false;
    return true;
}

// An evasion at the horizon that did not take the checker: one more ply.
void Search::horizonExtension(SearchNode& n) {
    const SearchState& ss = searchState;
    const int p = n.p;
    if (!(n.D == 0 && checkedAtPly(p - 1) && n.alpha < 1 && ss.checkCount[p - 1] < 9)) return;
    const bool longCheckRun =
        ss.checkCount[p - 1] > 3 && p >= 8 && checkedAtPly(p - 3) && checkedAtPly(p - 5) && checkedAtPly(p - 7);
    if (!(p <= ss.extensionLimit || longCheckRun)) return;
    const int e = evaluate(n.side, 0, n.alpha, n.beta);
    if (e < n.beta && moveTo(gameHistory[n.G].move) != moveTo(gameHistory[n.G - 1].move)) {
        n.D = 1;
        ++searchState.extensionCount[p];
    }
}

// O blocked a check with a piece it does not defend.
void Search::interpositionExtension(SearchNode& n) {
    const SearchState& ss = searchState;
    const int p = n.p;
    const int u = pos.lastTo;
    if (ss.extensionCount[p] == 0 && checkedAtPly(p - 1) && u >= 0 && pos.piece[u] != King &&
        ss.captureMark[p - 1] == 0 && ss.extensionCount[p - 1] < 2 && n.mb <= 150 && !isAttacked(u, n.other))
        extend(n);
}

// Searches tree move i again one ply deeper with the node's full window;
// the move's score becomes the result.
int Search::deeperSearch(SearchNode& n, int i) {
    const Move m = moveTree.tree[i];
    enterChild(n, m, true);
    ++searchState.extensionCount[n.p];
    const int v = -search(n.other, n.D, -n.beta, -n.alpha, 0, n.noMultiCut);
    --searchState.extensionCount[n.p];
    leaveChild(n, m);
    moveTree.tree[i].score = int16_t(v);
    return v;
}

// The null-move probe after move i raised alpha: does the opponent threaten
// something if S passes instead?
ThreatOutcome Search::threatTest(SearchNode& n, int i, int& v) {
    SearchState& ss = searchState;
    const int p = n.p, S = n.side, O = n.other;

    if (p >= ss.extensionLimit - 2 || v >= MateBound) return ThreatOutcome::Stop;
    if (n.threat == ThreatState::Done) return ThreatOutcome::Singular;

    if (ss.extensionCount[p] != 0 || (ss.nodeFlags[p] & PawnPush) || n.queenApproach ||
        pos.material[S] + 40 < pos.material[O] || (ss.nullCount[p] != 0 && ss.nullCount[p] >= ss.nullCount[p - 1]) ||
        (combinationOn() && ((p & 1) || v < n.beta))) {
        n.threat = ThreatState::Done;
        return ThreatOutcome::Singular;
    }
    const int childExt = ss.extensionCount[p + 1];
    if (childExt != 0 && !(checkedAtPly(p + 1) && childExt < 2)) return ThreatOutcome::Singular;

    if (n.threat != ThreatState::Found) {
        n.threat = ThreatState::Done;
        if (n.nullKind != 0) return ThreatOutcome::Singular;

        int t = n.alpha < threshold(p) - 100 ? v - 180 : n.alpha - 180;
        if (t < -MateBound) t = -MateBound;
        const int16_t savedExt = ss.extensionCount[p + 1];
        const uint16_t savedFlags = ss.nodeFlags[p + 1];
        NullMoveUndo u;
        makeNullMove(u);
        int r;
        if (n.D > 3)
            r = -search(O, n.D - 3, -t - 1, -t, 2, n.noMultiCut);
        else
            r = -quiesce(O, 0, -t - 1, -t);
        undoNullMove(u);
        ss.extensionCount[p + 1] = savedExt;
        ss.nodeFlags[p + 1] = savedFlags;

        if (r > t) return ThreatOutcome::Singular;
        n.avoidNull = true;
        bool marked = false;
        if (r < -MateBound) {
            ss.nodeFlags[p] |= MateThreat;
            marked = true;
        } else if (r < n.mb - 150) {
            ss.nodeFlags[p] |= Threat;
            marked = true;
        }
        if (marked && ss.threatPly[p] == p - 1 && n.mb > -50) return ThreatOutcome::ReturnAlpha;
        n.threat = ThreatState::Found;
        if (p == 2) markRootMoveThreat();
    }
    ++searchValues.threatReSearches[p];
    v = deeperSearch(n, i);
    return ThreatOutcome::ReSearched;
}

// Move i is the first to raise alpha: when no other move comes within 50 of
// alpha in a null-window search four plies shallower, it is singular and
// goes one ply deeper.
NodeExit Search::singularTest(SearchNode& n, int i, int& v) {
    SearchState& ss = searchState;
    const int p = n.p;
    const int allowedExt = checkedAtPly(p) ? 2 : 1;
    if (!(n.D > 5 && (!combinationOn() || (p & 1) == 0) &&
          (ss.nullCount[p] == 0 || ss.nullCount[p] < ss.nullCount[p - 1]) &&
          ss.extensionCount[p] + ss.extensionCount[p + 1] < allowedExt && n.alpha == n.alpha0))
        return NodeExit::GoOn;

    int s = n.alpha - 50;
    if (s < -MateBound) s = -MateBound;
    if (s > MateBound) s = MateBound;
    const int first = moveTree.treeStart[p], last = moveTree.treeStart[p + 1] - 1;
    for (int j = first; j <= last; ++j) {
        if (j == i) continue;
        if (j > i)
            pickBest(j, last);
        else if (moveTree.tree[j].score < s)
            continue;
        const Move m = moveTree.tree[j];
        enterChild(n, m, true);
        if (childIllegal(n)) {
            moveTree.tree[j].score = int16_t(p - MateScore);
            leaveChild(n, m);
            continue;
        }
        const int w = -search(n.other, n.D - 4, -s - 1, -s, 0, n.noMultiCut);
        leaveChild(n, m);
        if (control.searchAborted) return NodeExit::ReturnZero;
        if (w > s) return NodeExit::GoOn;
    }
    ++searchValues.singularReSearches[p];
    v = deeperSearch(n, i);
    return NodeExit::GoOn;
}

bool Search::safePawn(int u, int side, int other) {
    const int rank = rankOf(u);
    const bool white = other == White;
    if (rank == (white ? 6 : 1)) return true;
    if (rank != (white ? 5 : 2)) return false;
    const int front = white ? u + 8 : u - 8;
    if (pos.piece[front] == Pawn) return false;
    const int attackers = pos.pawnAttacks[side][u];
    return !(attackers > 0 && pos.pawnAttacks[other][u] < attackers);
}

bool Search::entryExtensions(SearchNode& n) {
    if (n.p < searchState.extensionLimit)
        generousExtensions(n);
    else
        restrictedExtensions(n);
    if (perpetualCheck(n)) return true;
    horizonExtension(n);
    interpositionExtension(n);
    return false;
}

NodeExit Search::reSearchTests(SearchNode& n, int i, int& v) {
    switch (threatTest(n, i, v)) {
        case ThreatOutcome::Stop: return NodeExit::GoOn;
        case ThreatOutcome::ReSearched: return NodeExit::GoOn;
        case ThreatOutcome::ReturnAlpha: return NodeExit::ReturnAlpha;
        case ThreatOutcome::Singular: break;
    }
    return singularTest(n, i, v);
}

}  // namespace brennik
