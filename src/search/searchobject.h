// The search object: an evaluator (eval/evaluator.h), and so a board, with
// everything the search itself writes while it runs: the per-ply records,
// the search-wide values, the time bookkeeping of one search, the driver's
// state and root list, and the principal variation; the search, quiescence,
// extension, ordering, table and driver functions that work on them are its
// members. Objects share only the transposition tables and the score cache,
// the process-wide tables fixed at start-up, the session's settings and
// links (evalLinks, searchLinks) and the stop flags and clock of `control`:
// a second object searches beside the first without touching it.
#pragma once

#include <atomic>
#include <cstdint>

#include "board/position.h"
#include "board/searchcontrol.h"
#include "eval/evaluator.h"
#include "search/driver.h"
#include "search/hashtable.h"
#include "search/prefetch.h"
#include "search/search.h"
#include "search/searchlinks.h"
#include "search/searchstate.h"
#include "search/tablebase.h"
#include "search/timealloc.h"

namespace brennik {

// Nodes between the updates of a helper's nodesSoFar.
constexpr uint32_t HelperPublishInterval = 4096;

class Search : public Evaluator {
public:
    SearchState searchState{};
    TimeLimits timeLimits{};
    SearchValues searchValues{};
    RepetitionRule repetitionRule{};
    // The driver's state; its root readings are what this object's
    // evaluation reads.
    DriverState driver{};
    RootState root{};
    PrincipalVariation pvLine{};
    TimeAllocation timeAlloc{};
    // 0 for the session's search; a helper of a search on several threads
    // has its number from 1 on (search/helpers.h). A helper prints, polls,
    // consults and plays nothing, keeps no time, and stops when the main
    // search sets searchAborted.
    uint8_t helperIndex = 0;
    // A helper's node count as the main search may read it, brought up to
    // date at each of the helper's poll marks.
    std::atomic<uint32_t> nodesSoFar = 0;
    // Endgame tables: the root moves they keep (the main search probes, its
    // helpers copy), this search's probes that gave a score, and a helper's
    // count as the main search may read it.
    TablebaseRoot tbRoot{};
    uint32_t tbHits = 0;
    std::atomic<uint32_t> tbHitsSoFar = 0;

    constexpr Search() : Evaluator(&driver) {}

    // ---- driver.cpp: the root, iterative deepening ----
    // Thinks for side: plays and announces a move (mode 1), ponders with the
    // predicted reply on the board (mode 2), analyses (mode 1 in analysis mode)
    // or lists the book (mode 3).
    void selectMove(int side, int mode);

    // ---- search.cpp: the node search ----
    // The statistics to zero, at the start of a search.
    void clearSearchStatistics();
    // Searches the position on the board for side, which has just been moved
    // into by the caller (ply incremented, captureMark[ply - 1] set). nullKind:
    // 0 ordinary, 1 reply to a null move, 2 reply inside a threat probe.
    // noMultiCut is passed on to the children (1 below a multi-cut trial).
    // Returns 0 when the search was aborted (searchAborted set).
    int16_t search(int side, int depth, int alpha, int beta, int nullKind, int noMultiCut);
    // Plays tree move m for the node's side and enters ply p + 1. countNode:
    // whether this make counts as a node (the main loop counts at selection).
    void enterChild(const SearchNode& n, const Move& m, bool countNode);
    void leaveChild(const SearchNode& n, const Move& m);
    // After enterChild: whether the mover's own king is attacked.
    bool childIllegal(const SearchNode& n);
    void makeNullMove(NullMoveUndo& u);
    void undoNullMove(const NullMoveUndo& u);
    // Sets MoveFlags 0x2000 on the root move whose search is under way (called at
    // ply 2, where the root move is the top game entry).
    void markRootMoveThreat();

    // ---- extensions.cpp ----
    // The entry decisions in their fixed order: the exchange, pawn-ending,
    // queen-approach and pawn-advance extensions (or their restricted forms at
    // and beyond extensionLimit), the perpetual-check test, the horizon
    // extension and the interposition extension. True when the node is a
    // perpetual-check draw and must return 0.
    bool entryExtensions(SearchNode& n);
    // O's pawn on u (just moved there) is safe enough to count as a real push.
    bool safePawn(int u, int side, int other);
    // For tree move i whose score v exceeds alpha: the threat test, then the
    // singular test. May replace v by the score of a search one ply deeper.
    NodeExit reSearchTests(SearchNode& n, int i, int& v);

    // ---- quiesce.cpp ----
    // Resolves captures (and, in some positions, checks) for side at the current
    // ply; every evasion when side is in check. qdepth is 0 at the first
    // quiescence ply. Returns 0 when the search was aborted (searchAborted set).
    int16_t quiesce(int side, int qdepth, int alpha, int beta);

    // ---- ordering.cpp: killers and history ----
    // Brings the best-scored move of tree[first..last] (inclusive) to tree[first];
    // of equal scores the earliest wins.
    void pickBest(int first, int last);
    void updateKillers(int p, const Move& m);
    void updateHistory(int side, const Move& m, int depth);
    // Start of every search: no killers, every history entry untouched.
    void resetOrdering();
    // After an iteration: the expected line becomes the first killer of each of
    // its plies; plies past its end keep no killers.
    void refreshKillers(const uint16_t* principalVariation);

    // ---- hashtable.cpp: the shared transposition tables, probed and filled for this position; the PV ----
    // Looks up the position for the side to move; sets hashMove (0 unless the
    // entry supplies a move and gives no cutoff).
    HashProbe probeHash(int side, int depth, int alpha, int beta);
    // The quiescence search's own lookup: the same cutoff rules whatever the
    // stored depth. True with `score` set on a cutoff; otherwise hashMove holds
    // the entry's move (or 0).
    bool probeQuiesce(int side, int alpha, int beta, int16_t& score);
    // The ordinary store at the current ply. `move` is a moveKey (0 for none);
    // `threatSeen` copies the node's threat bit into the entry.
    void storeHash(int side, int score, int depth, uint16_t move, bool threatSeen, uint8_t bound);
    // The store of a null move that failed high: a lower bound without threat
    // bits that keeps the move of the same position.
    void storeNullFailHigh(int side, int depth, int score);
    void clearPrincipalVariation();
    // Fills principalVariation from entry k on for the position on the board,
    // whose moves of entries 1..k-1 have been made; side is the side to move.
    // Entries stale with respect to pvLine.rootScore end the line.
    void pvWalk(int side, int k);
    // prefetch.h: The entries of the position with hash key `key` and pawn hash `pawnHash`,
    // side to move `side`.
    void prefetchPosition(int side, uint32_t key, uint32_t pawnHash);
    // prefetch.h: Before side makes m: the entries of the position after it. The words of a
    // piece move and a capture are XORed in as the make does; castling, en
    // passant and promotion words are left out, so for those rare moves the
    // guess misses and costs only the useless prefetch.
    void prefetchAfterMove(int side, const Move& m);

    // ---- searchstate.cpp ----
    // Every per-ply record to its start-of-search value (captureMark -1, the
    // rest 0).
    void clearSearchState();

    // ---- timealloc.cpp: the time of one search ----
    // Sets Responsetime, the reserve and hardLimit for side's search; takes the
    // clocks from the last "time" and "otim". Ends the program with status 1
    // for a clock mode it cannot plan for.
    void allocateTime(int side);
    // After root move number k (0 first) with score s has been searched and
    // taken back, from iteration 5 on; prevScore is the previous iteration's
    // score and to the move's destination.
    void rootTimeRules(int k, int s, int prevScore, int to);
    // The search stops after an iteration that used most of its time.
    bool iterationTimeUp();
    // The searches' poll and clock test at every node: polls input once the node
    // count has passed the mark; from iteration 4 on, a stop request or a spent
    // allotment aborts the search (searchAborted set, answer true). Pondering
    // and analysis never stop for time, and a fail-low grant runs on to
    // hardLimit.
    bool pollAndTestClock();

private:
    // driver.cpp
    Move* tree();
    bool kingAttacked();
    uint16_t rootHashMove(int side);
    void sortRoot();
    void setRootThresholds(int score);
    void think(int score, int kind);
    int childSearch(int depth, int alpha, int beta, int noMultiCut = 0);
    void resetSearch(int side, int mode);
    bool bookChooses(int mode);
    void buildRootList(int mode);
    int preliminaryPass();
    void adopt(int i, int k, int s);
    void searchFirstMove(int i);
    void searchOtherMove(int i, int k);
    void bringToFront(int i);
    int indexOfKey(uint16_t key);
    int indexOfMove(const Move& m);
    int searchOtherLine(int i, int k);
    void keepLine(const Move& m, int searched);
    void reportLines();
    void markRootDraw(Move& m);
    void rootBonus(const Move& m);
    void styleBonus(const Move& m);
    void iterate();
    void keepTablebaseMoves();
    bool bookWithinLevel();
    void keepLevelLines();
    Move levelChoice(const Move& best);

    // extensions.cpp
    bool checkedAtPly(int p);
    void extend(SearchNode& n);
    void extendRecapture(SearchNode& n);
    int threshold(int p);
    Captures capturesOf(const SearchNode& n);
    void exchangeExtension(SearchNode& n, const Captures& c);
    void queenApproachExtension(SearchNode& n);
    void generousExtensions(SearchNode& n);
    void restrictedExtensions(SearchNode& n);
    bool perpetualCheck(const SearchNode& n);
    void horizonExtension(SearchNode& n);
    void interpositionExtension(SearchNode& n);
    int deeperSearch(SearchNode& n, int i);
    ThreatOutcome threatTest(SearchNode& n, int i, int& v);
    NodeExit singularTest(SearchNode& n, int i, int& v);

    // hashtable.cpp
    HashEntry& entryOf(int side);

    // quiesce.cpp
    bool checkingCandidate(int u, int k, int xside);
    bool safeCheck(int u, int k, int side, int xside);
    bool futileCapture(const Move& m, int standPat, int margin, int alpha, int xside);

    // search.cpp
    bool inCheckAt(int p);
    int segmentFirst(int p);
    int segmentLast(int p);
    bool mustStop();
    bool repetitionOrFiftyMoves(int G);
    bool entryTests(SearchNode& n, int& result);
    void computeNullReduction(const SearchNode& n);
    bool tableProbe(SearchNode& n, int& result);
    bool tablebaseProbe(SearchNode& n, int& result);
    bool nullMoveAllowed(const SearchNode& n);
    bool nullMove(SearchNode& n, int& result);
    bool ensureMoves(SearchNode& n);
    bool checkEvasions(SearchNode& n, int& result);
    bool multiCut(SearchNode& n, int& result);
    bool depthOne(SearchNode& n, int& result);
    bool preSearch(SearchNode& n, int& result);
    bool cannotCheck(const Move& m, int king);
    MoveStep searchMove(SearchNode& n, int i, int& v);
    void rememberGoodMove(const SearchNode& n, const Move& m);
    int moveLoop(SearchNode& n);
    int searchNode(SearchNode& n);

    // timealloc.cpp
    int32_t suddenDeath(int32_t T, int other);
    void grant(int32_t g);
    bool pastShare(int num, int den);
};

inline bool Search::pollAndTestClock() {
    if (nodeCount > nextPoll) {
        if (helperIndex == 0) {
            searchLinks.pollInput(*this, 1);
        } else {
            nodesSoFar.store(nodeCount, std::memory_order_relaxed);
            tbHitsSoFar.store(tbHits, std::memory_order_relaxed);
            nextPoll = nodeCount + HelperPublishInterval;
        }
    }
    if (driver.iterationDepth <= 3 || helperIndex != 0) return false;
    if (control.stopRequested) {
        control.searchAborted = 1;
        control.stopRequested = 0;
        return true;
    }
    if (root.levelBudget != 0 && nodeCount >= root.levelBudget) {
        control.searchAborted = 1;
        return true;
    }
    const int32_t elapsed = control.elapsed;
    const TimeLimits& tl = timeLimits;
    if (elapsed >= tl.Responsetime && searchLinks.clocks->clockInUse == 1 &&
        (tl.rootFailLow == 0 || elapsed >= tl.hardLimit) && control.pondering == 0 &&
        (driver.iterationDepth > 5 || elapsed >= tl.hardLimit)) {
        control.searchAborted = 1;
        return true;
    }
    return false;
}

BRENNIK_PREFETCH_INLINE void Search::prefetchPosition(int side, uint32_t key, uint32_t pawnHash) {
    if (hashTables.table[side]) prefetchEntry(&hashEntryAt(side, key & hashTables.mask));
    if (scoreCache.entries) prefetchEntry(&scoreEntryAt(scoreSlot(key)));
    if (PawnTable) prefetchEntry(PawnTable + (pawnHash & PawnTableMask));
}

BRENNIK_PREFETCH_INLINE void Search::prefetchAfterMove(int side, const Move& m) {
    const int xside = side ^ 1;
    const int k = pos.piece[m.from], v = pos.piece[m.to];  // v is None (zero words) on an empty square
    const uint32_t key =
        pos.hashKey ^ hashKeyWord(side, k, m.from) ^ hashKeyWord(side, k, m.to) ^ hashKeyWord(xside, v, m.to);
    uint32_t pawnHash = pos.pawnHash;
    if (k == Pawn) pawnHash ^= hashLockWord(side, Pawn, m.from) ^ hashLockWord(side, Pawn, m.to);
    if (v == Pawn) pawnHash ^= hashLockWord(xside, Pawn, m.to);
    prefetchPosition(xside, key, pawnHash);
}

}  // namespace brennik
