// The transposition tables: allocation and clearing, the probes of both
// searches, the stores with their replacement rule, the age counter, and the
// principal variation read back from the entries.
#include "search/hashtable.h"

#include "board/board.h"

#include <cstddef>
#include <cstring>

#include "board/attack.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/score.h"
#include "eval/evaluator.h"
#include "eval/scoretable.h"
#include "platform/platform.h"
#include "search/searchobject.h"
#include "search/searchstate.h"

namespace brennik {

HashTables hashTables;

namespace {

size_t tableBytes() { return (size_t(hashTables.mask) + 1) * sizeof(HashEntry); }

// One index of the shared block: two records to a cache line, none across one.
struct SharedRecord {
    HashEntry side[2];
    ScoreEntry score;
};
static_assert(sizeof(SharedRecord) == 32, "two records to a cache line");

size_t sharedBytes() { return (size_t(hashTables.mask) + 1) * sizeof(SharedRecord); }

constexpr HashEntry EmptyEntry{0, 0, 0, 0, EmptyDepth, 1};

// n copies of `value` from `first` on, a block of them at a time with wide
// stores: a new game clears megabytes, and one by one that showed in the
// profile.
template <typename T>
void fillByBlocks(T* first, size_t n, const T& value) {
    constexpr size_t Block = 16;  // 3 or 8 cache lines
    T block[Block];
    for (auto& b : block) b = value;
    size_t i = 0;
    for (; i + Block <= n; i += Block) std::memcpy(first + i, block, sizeof block);
    for (; i < n; ++i) first[i] = value;
}

}  // namespace

bool allocateSharedTables(uint32_t mask) {
    releaseHashTables();
    releaseScoreTable();
    auto* block = static_cast<SharedRecord*>(allocateLargeTable((size_t(mask) + 1) * sizeof(SharedRecord)));
    if (!block) return false;
    hashTables.mask = mask;
    hashTables.shared = true;
    hashTables.stride = sizeof(SharedRecord);
    hashTables.table[0] = &block->side[0];
    hashTables.table[1] = &block->side[1];
    attachScoreTable(&block->score, mask + 1, sizeof(SharedRecord));
    return true;
}

void clearSearchTables() {
    if (!hashTables.shared || !scoreCache.shared) {
        clearHashTable();
        clearScoreTable();
        return;
    }
    // Whole records: clearing the tables and the cache apart would read and
    // write every line of the block twice. An empty score slot's lock and
    // score are never read, so they may be zeroed too.
    hashTables.filledEntries = 0;
    constexpr SharedRecord Empty{{EmptyEntry, EmptyEntry}, {0, 0, 0xFF, 0}};
    fillByBlocks(reinterpret_cast<SharedRecord*>(hashTables.table[0]), size_t(hashTables.mask) + 1, Empty);
}

bool allocateHashTables(uint32_t mask) {
    releaseHashTables();
    // The mask is set first: the release of a half-made pair needs the size.
    hashTables.mask = mask;
    for (int side = 0; side < 2; ++side) {
        hashTables.table[side] = static_cast<HashEntry*>(allocateLargeTable(tableBytes()));
        if (!hashTables.table[side]) {
            releaseHashTables();
            return false;
        }
    }
    return true;
}

void releaseHashTables() {
    if (hashTables.shared) {
        // The score cache goes with the block it lives in.
        if (scoreCache.shared) detachScoreTable();
        releaseLargeTable(hashTables.table[0], sharedBytes());
        hashTables.table[0] = hashTables.table[1] = nullptr;
        hashTables.shared = false;
    }
    for (auto& t : hashTables.table) {
        releaseLargeTable(t, tableBytes());
        t = nullptr;
    }
    hashTables.stride = sizeof(HashEntry);
}

void clearHashTable() {
    hashTables.filledEntries = 0;
    const size_t n = size_t(hashTables.mask) + 1;
    if (hashTables.shared) {
        // The score slots between the entries keep what they hold.
        for (size_t i = 0; i < n; ++i)
            hashEntryAt(White, uint32_t(i)) = hashEntryAt(Black, uint32_t(i)) = EmptyEntry;
        return;
    }
    for (auto* t : hashTables.table)
        if (t) fillByBlocks(t, n, EmptyEntry);
}

void zeroHashAges() {
    for (int side = 0; side < 2; ++side) {
        if (!hashTables.table[side]) continue;
        for (uint32_t i = 0; i <= hashTables.mask; ++i) hashEntryAt(side, i).age = 0;
    }
}

inline HashEntry& Search::entryOf(int side) { return hashEntryAt(side, pos.hashKey & hashTables.mask); }

namespace {

// Mate scores are kept relative to the node that stores them: a mate found k
// plies below a node is a mate k plies from that node, wherever it stands.
inline int toStored(int score, int p) {
    if (score > MateBound) return score + p;
    if (score < -MateBound) return score - p;
    return score;
}

inline int fromStored(int score, int p) {
    if (score > MateBound) return score - p;
    if (score < -MateBound) return score + p;
    return score;
}

// The three cutoff rules shared by both probes, tried in turn: a lower bound
// that does not reach beta still lets an upper-bound bit in the same flags
// (a learned entry carries whatever flags its file gave it) cut at alpha.
inline bool boundCuts(uint8_t flags, int s, int alpha, int beta) {
    if (flags & BoundExact) return true;
    if ((flags & BoundLower) && s >= beta) return true;
    if ((flags & BoundUpper) && s <= alpha) return true;
    return false;
}

}  // namespace

HashProbe Search::probeHash(int side, int depth, int alpha, int beta) {
    HashProbe r{false, false, false, 0, 0, 0, 0};
    hashMove = 0;
    const HashEntry& e = entryOf(side);
    if (e.lock != pos.hashLock) return r;
    r.found = true;
    r.flags = e.flags;
    r.stored = e.score;
    r.depth = e.depth;
    if (e.depth < depth) {
        hashMove = e.move;
        r.shallowCut = e.score >= beta && !(e.flags & BoundUpper);
        return r;
    }
    int s = fromStored(e.score, pos.ply);
    if (boundCuts(e.flags, s, alpha, beta)) {
        r.cutoff = true;
        r.score = int16_t(s);
    } else {
        hashMove = e.move;
    }
    return r;
}

bool Search::probeQuiesce(int side, int alpha, int beta, int16_t& score) {
    const HashEntry& e = entryOf(side);
    if (e.lock != pos.hashLock) return false;
    int s = fromStored(e.score, pos.ply);
    if (boundCuts(e.flags, s, alpha, beta)) {
        score = int16_t(s);
        return true;
    }
    hashMove = e.move;
    return false;
}

void Search::storeHash(int side, int score, int depth, uint16_t move, bool threatSeen, uint8_t bound) {
    const int p = pos.ply;
    HashEntry& e = entryOf(side);
    int d = depth;
    // A node in check that was extended twice searched one ply more than its
    // nominal depth says.
    if ((searchState.nodeFlags[p] & InCheck) && searchState.extensionCount[p] > 1) d = depth - 1;
    if (!(d >= e.depth || hashTables.hashAge > e.age)) return;
    e.flags = bound;
    if (bound == BoundUpper) {
        if (e.lock != pos.hashLock) e.move = 0;
    } else {
        e.move = move;
    }
    e.lock = pos.hashLock;
    e.depth = int8_t(d);
    e.age = hashTables.hashAge;
    e.score = int16_t(toStored(score, p));
    if (threatSeen) {
        if (searchState.nodeFlags[p] & MateThreat)
            e.flags |= HashMateThreat;
        else if (searchState.nodeFlags[p] & Threat)
            e.flags |= HashThreat;
    }
}

void Search::storeNullFailHigh(int side, int depth, int score) {
    HashEntry& e = entryOf(side);
    if (!(depth >= e.depth || hashTables.hashAge > e.age)) return;
    if (e.depth == EmptyDepth || e.lock != pos.hashLock) e.move = 0;
    e.lock = pos.hashLock;
    e.depth = int8_t(depth);
    e.age = hashTables.hashAge;
    e.score = int16_t(toStored(score, pos.ply));
    e.flags = BoundLower;
}

void advanceHashAge() {
    ++hashTables.hashAge;
    if (hashTables.hashAge > 250) {
        zeroHashAges();
        hashTables.hashAge = 1;
    }
}

void Search::clearPrincipalVariation() {
    for (int k = 0; k <= MaxPly; ++k) {
        pvLine.principalVariation[k] = 0;
        pvLine.pvFlags[k] = 0;
        pvLine.pvLocks[k] = 0;
    }
}

void Search::pvWalk(int side, int k) {
    auto& line = pvLine;
    const int other = side ^ 1;
    const HashEntry& e = entryOf(side);
    const int stored = e.score < 0 ? -e.score : e.score;
    const int root = line.rootScore < 0 ? -line.rootScore : line.rootScore;
    if (!(e.depth > -32 && e.lock == pos.hashLock && k < 47 && (stored == root || stored > MateBound))) {
        line.principalVariation[k] = 0;
        return;
    }
    const uint16_t key = e.move;
    line.principalVariation[k] = key;
    line.pvLocks[k] = e.lock;

    // Each level generates into the tree segment of ply k, so the deeper
    // levels (k + 1, ...) never overwrite the moves still being tried here.
    const int savedPly = pos.ply;
    pos.ply = int8_t(k);
    hashMove = 0;
    generateMoves(side);
    const int first = moveTree.treeStart[k];
    const int last = moveTree.treeStart[k + 1];
    pos.ply = int8_t(savedPly);

    for (int i = first; i < last; ++i) {
        const Move m = moveTree.tree[i];
        if (moveKeyOf(m.from, m.to) != key) continue;
        line.pvFlags[k] = uint16_t(m.flags);
        makeMove(side, m);
        if (isAttacked(pos.pieceList[side][0], other)) {
            unmakeMove(side, m);
            line.principalVariation[k] = 0;
            line.pvFlags[k] = 0;
            return;
        }
        if (k > 6 && (k & 1)) {
            for (int j = k - 4; j >= 1; j -= 2) {
                if (line.pvLocks[j] == line.pvLocks[k]) {
                    line.principalVariation[k + 1] = 0;
                    line.pvFlags[k + 1] = 0;
                    unmakeMove(side, m);
                    return;
                }
            }
        }
        pvWalk(other, k + 1);
        unmakeMove(side, m);
        if (line.principalVariation[k + 1] != 0 || !(m.flags & FlagPromotion)) return;
    }
    line.principalVariation[k] = 0;
}

}  // namespace brennik
