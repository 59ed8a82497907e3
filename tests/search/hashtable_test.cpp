// The transposition tables: probe cutoffs, the replacement rule, mate
// distances, the move-keeping rules of both stores, the age roll-over, and
// the principal variation read back from the entries.
#include <gtest/gtest.h>

#include "board/board.h"
#include "search/search_fixture.h"
#include "shell/mainsearch.h"

namespace brennik::test {

class HashTableTest : public SearchTest {
protected:
    // Addresses a slot without a real position: only the hash words count.
    static void at(uint32_t key, uint32_t lock) {
        mainSearch.pos.hashKey = key;
        mainSearch.pos.hashLock = lock;
    }
    static HashEntry& slot(int side, uint32_t key) { return hashEntryAt(side, key & hashTables.mask); }
};

TEST_F(HashTableTest, BoundsGiveCutoffsOnlyInTheirDirection) {
    struct Case {
        uint8_t bound;
        int stored, alpha, beta;
        bool cutoff;
    } cases[] = {
        {BoundExact, 30, -100, 100, true},  {BoundExact, 300, -100, 100, true},
        {BoundLower, 100, -100, 100, true}, {BoundLower, 99, -100, 100, false},
        {BoundUpper, -100, -100, 100, true}, {BoundUpper, -99, -100, 100, false},
        // Both bound bits, as a learned entry may carry them: each rule is
        // tried in turn, so a lower bound short of beta can still cut at alpha.
        {BoundLower | BoundUpper, 100, -100, 100, true}, {BoundLower | BoundUpper, -100, -100, 100, true},
        {BoundLower | BoundUpper, 0, -100, 100, false},
    };
    for (const Case& c : cases) {
        clearHashTable();
        at(0x1234, 77);
        mainSearch.storeHash(White, c.stored, 4, moveKeyOf(12, 28), false, c.bound);
        mainSearch.hashMove = 999;
        HashProbe r = mainSearch.probeHash(White, 4, c.alpha, c.beta);
        EXPECT_TRUE(r.found);
        EXPECT_EQ(r.cutoff, c.cutoff) << int(c.bound) << " " << c.stored;
        if (c.cutoff) {
            EXPECT_EQ(r.score, c.stored);
            EXPECT_EQ(mainSearch.hashMove, 0);
        } else {
            // An upper bound stored into a fresh slot keeps no move.
            EXPECT_EQ(mainSearch.hashMove, c.bound == BoundUpper ? 0 : moveKeyOf(12, 28));
        }
        // The quiescence probe applies the same rules.
        int16_t q = 0;
        EXPECT_EQ(mainSearch.probeQuiesce(White, c.alpha, c.beta, q), c.cutoff) << int(c.bound) << " " << c.stored;
        if (c.cutoff) {
            EXPECT_EQ(q, c.stored);
        }
        // The other side's table knows nothing of it.
        EXPECT_FALSE(mainSearch.probeHash(Black, 4, c.alpha, c.beta).found);
    }
}

TEST_F(HashTableTest, ShallowEntryGivesItsMoveAndTheShallowCutReport) {
    at(0x55, 9);
    mainSearch.storeHash(White, 200, 3, moveKeyOf(1, 18), false, BoundLower);
    HashProbe r = mainSearch.probeHash(White, 5, -50, 150);
    EXPECT_TRUE(r.found);
    EXPECT_FALSE(r.cutoff);
    EXPECT_TRUE(r.shallowCut);
    EXPECT_EQ(mainSearch.hashMove, moveKeyOf(1, 18));
    EXPECT_EQ(r.depth, 3);
    EXPECT_EQ(r.stored, 200);
    // Below beta, or an upper bound: no shallow cut.
    EXPECT_FALSE(mainSearch.probeHash(White, 5, -50, 201).shallowCut);
    mainSearch.storeHash(White, 200, 3, 0, false, BoundUpper);
    EXPECT_FALSE(mainSearch.probeHash(White, 5, -50, 150).shallowCut);
}

TEST_F(HashTableTest, SharedSlotFollowsTheReplacementRule) {
    const uint32_t key = 0x3A7;
    const uint32_t other = key + hashTables.mask + 1;  // same low bits
    hashTables.hashAge = 3;
    at(key, 1111);
    mainSearch.storeHash(White, 10, 5, moveKeyOf(12, 28), false, BoundExact);
    // Shallower, same age: the first entry stays.
    at(other, 2222);
    mainSearch.storeHash(White, 20, 4, moveKeyOf(11, 27), false, BoundExact);
    EXPECT_EQ(slot(White, key).lock, 1111u);
    at(key, 1111);
    EXPECT_TRUE(mainSearch.probeHash(White, 5, -100, 100).cutoff);
    // Equal depth replaces; the first position then finds nothing.
    at(other, 2222);
    mainSearch.storeHash(White, 20, 5, moveKeyOf(11, 27), false, BoundExact);
    EXPECT_EQ(slot(White, key).lock, 2222u);
    at(key, 1111);
    EXPECT_FALSE(mainSearch.probeHash(White, 5, -100, 100).found);
    EXPECT_EQ(mainSearch.hashMove, 0);
    // An entry from an older search is replaced by any depth.
    hashTables.hashAge = 4;
    mainSearch.storeHash(White, 30, -3, moveKeyOf(1, 18), false, BoundLower);
    EXPECT_EQ(slot(White, key).lock, 1111u);
    EXPECT_EQ(slot(White, key).depth, -3);
    EXPECT_EQ(slot(White, key).age, 4);
}

TEST_F(HashTableTest, MateScoresAreStoredRelativeToTheNode) {
    at(0x99, 5);
    mainSearch.pos.ply = 6;
    mainSearch.storeHash(Black, 9990, 2, 0, false, BoundExact);
    EXPECT_EQ(slot(Black, 0x99).score, 9996);
    mainSearch.pos.ply = 4;
    EXPECT_EQ(mainSearch.probeHash(Black, 2, -100, 100).score, 9992);
    int16_t s = 0;
    ASSERT_TRUE(mainSearch.probeQuiesce(Black, -100, 100, s));
    EXPECT_EQ(s, 9992);

    mainSearch.pos.ply = 6;
    mainSearch.storeHash(Black, -9990, 2, 0, false, BoundExact);
    EXPECT_EQ(slot(Black, 0x99).score, -9996);
    mainSearch.pos.ply = 4;
    EXPECT_EQ(mainSearch.probeHash(Black, 2, -100, 100).score, -9992);
    // Ordinary scores are not moved.
    mainSearch.pos.ply = 6;
    mainSearch.storeHash(Black, 9000, 2, 0, false, BoundExact);
    EXPECT_EQ(slot(Black, 0x99).score, 9000);
}

TEST_F(HashTableTest, UpperBoundKeepsTheMoveOnlyForTheSamePosition) {
    at(0x10, 42);
    mainSearch.storeHash(White, 50, 3, moveKeyOf(6, 21), false, BoundLower);
    mainSearch.storeHash(White, -20, 4, moveKeyOf(1, 18), false, BoundUpper);
    EXPECT_EQ(slot(White, 0x10).move, moveKeyOf(6, 21));
    EXPECT_EQ(slot(White, 0x10).flags, BoundUpper);
    at(0x10, 43);
    mainSearch.storeHash(White, -20, 5, moveKeyOf(1, 18), false, BoundUpper);
    EXPECT_EQ(slot(White, 0x10).move, 0);
    EXPECT_EQ(slot(White, 0x10).lock, 43u);
}

TEST_F(HashTableTest, CheckedNodeWithTwoExtensionsStoresOnePlyLess) {
    at(0x20, 8);
    mainSearch.pos.ply = 5;
    mainSearch.searchState.nodeFlags[5] = InCheck;
    mainSearch.searchState.extensionCount[5] = 2;
    mainSearch.storeHash(White, 0, 7, 0, false, BoundExact);
    EXPECT_EQ(slot(White, 0x20).depth, 6);
    mainSearch.searchState.extensionCount[5] = 1;
    mainSearch.storeHash(White, 0, 7, 0, false, BoundExact);
    EXPECT_EQ(slot(White, 0x20).depth, 7);
}

TEST_F(HashTableTest, ThreatBitsFollowTheNodeWhenAsked) {
    at(0x30, 8);
    mainSearch.pos.ply = 3;
    mainSearch.searchState.nodeFlags[3] = MateThreat | Threat;
    mainSearch.storeHash(White, 0, 2, 0, true, BoundLower);
    EXPECT_EQ(slot(White, 0x30).flags, BoundLower | HashMateThreat);
    mainSearch.searchState.nodeFlags[3] = Threat;
    mainSearch.storeHash(White, 0, 2, 0, true, BoundLower);
    EXPECT_EQ(slot(White, 0x30).flags, BoundLower | HashThreat);
    mainSearch.storeHash(White, 0, 2, 0, false, BoundLower);
    EXPECT_EQ(slot(White, 0x30).flags, BoundLower);
}

TEST_F(HashTableTest, NullMoveStoreKeepsTheMoveOfTheSamePosition) {
    at(0x40, 70);
    mainSearch.storeHash(Black, 10, 2, moveKeyOf(52, 36), false, BoundExact);
    mainSearch.pos.ply = 2;
    mainSearch.storeNullFailHigh(Black, 4, 9990);
    const HashEntry& e = slot(Black, 0x40);
    EXPECT_EQ(e.move, moveKeyOf(52, 36));
    EXPECT_EQ(e.flags, BoundLower);
    EXPECT_EQ(e.depth, 4);
    EXPECT_EQ(e.score, 9992);
    // Another position: the move goes; a shallower null store is refused.
    at(0x40, 71);
    mainSearch.storeNullFailHigh(Black, 3, 100);
    EXPECT_EQ(slot(Black, 0x40).lock, 70u);
    mainSearch.storeNullFailHigh(Black, 4, 100);
    EXPECT_EQ(slot(Black, 0x40).lock, 71u);
    EXPECT_EQ(slot(Black, 0x40).move, 0);
}

TEST_F(HashTableTest, AgeRollsOverAfter250) {
    at(0x50, 3);
    hashTables.hashAge = 200;
    mainSearch.storeHash(White, 0, 9, 0, false, BoundExact);
    hashTables.hashAge = 249;
    advanceHashAge();
    EXPECT_EQ(hashTables.hashAge, 250);
    EXPECT_EQ(slot(White, 0x50).age, 200);
    advanceHashAge();
    EXPECT_EQ(hashTables.hashAge, 1);
    EXPECT_EQ(slot(White, 0x50).age, 0);
    EXPECT_EQ(hashEntryAt(Black, 0).age, 0);
    // Now any store replaces the deep entry.
    at(0x50 + hashTables.mask + 1, 4);
    mainSearch.storeHash(White, 0, 1, 0, false, BoundExact);
    EXPECT_EQ(slot(White, 0x50).lock, 4u);
}

class PvWalkTest : public SearchTest {
protected:
    // Stores the move from..to as the exact result for the position on the
    // board, then plays it.
    void storeAndPlay(const char* from, const char* to, int score) {
        mainSearch.storeHash(mainSearch.pos.sideToMove, score, 5, moveKeyOf(square(from), square(to)), false,
                             BoundExact);
        play(from, to);
    }
    static std::vector<uint16_t> line() {
        std::vector<uint16_t> v;
        for (int k = 1; k <= MaxPly && mainSearch.pvLine.principalVariation[k]; ++k)
            v.push_back(mainSearch.pvLine.principalVariation[k]);
        return v;
    }
    // The driver's view: root move in entry 1, made, then the walk from 2.
    void walkFromRoot(const char* from, const char* to, int score) {
        mainSearch.pvLine.rootScore = int16_t(score);
        mainSearch.pvLine.principalVariation[1] = moveKeyOf(square(from), square(to));
        mainSearch.pvLine.pvLocks[1] = mainSearch.pos.hashLock;
        const Move m = findMove(from, to);
        mainSearch.makeMove(White, m);
        mainSearch.pvWalk(Black, 2);
        mainSearch.unmakeMove(White, m);
    }
};

TEST_F(PvWalkTest, RepeatedLineIsCutAfterTheRepeatingMove) {
    // Knights out and back: the positions of the line repeat every four plies.
    storeAndPlay("g1", "f3", 15);
    storeAndPlay("g8", "f6", -15);
    storeAndPlay("f3", "g1", 15);
    storeAndPlay("f6", "g8", 15);
    mainSearch.setStartPosition();
    mainSearch.pos.ply = 1;
    const uint32_t lock = mainSearch.pos.hashLock;
    const uint32_t key = mainSearch.pos.hashKey;
    walkFromRoot("g1", "f3", 15);
    const uint16_t nf3 = moveKeyOf(6, 21), nf6 = moveKeyOf(62, 45), ng1 = moveKeyOf(21, 6), ng8 = moveKeyOf(45, 62);
    EXPECT_EQ(line(), (std::vector<uint16_t>{nf3, nf6, ng1, ng8, nf3, nf6, ng1}));
    EXPECT_EQ(mainSearch.pvLine.pvLocks[7], mainSearch.pvLine.pvLocks[3]);
    EXPECT_EQ(mainSearch.pvLine.pvFlags[8], 0);
    // The board is as it was.
    EXPECT_EQ(mainSearch.pos.hashLock, lock);
    EXPECT_EQ(mainSearch.pos.hashKey, key);
    EXPECT_EQ(mainSearch.pos.gameCount, 0);
}

TEST_F(PvWalkTest, StaleScoreOrIllegalMoveEndsTheLine) {
    storeAndPlay("e2", "e4", 30);
    storeAndPlay("e7", "e5", 99);  // another score: a stale entry
    mainSearch.setStartPosition();
    mainSearch.pos.ply = 1;
    walkFromRoot("e2", "e4", 30);
    EXPECT_EQ(line(), (std::vector<uint16_t>{moveKeyOf(12, 28)}));

    // A mate score passes whatever the root score, an illegal move does not.
    setFen("4k3/8/8/8/8/8/3r4/4K3 w - - 0 1");
    mainSearch.pvLine.rootScore = 5;
    mainSearch.storeHash(White, 9990, 3, moveKeyOf(4, 3), false, BoundExact);  // Kd1 walks into the rook
    mainSearch.pvWalk(White, 1);
    EXPECT_EQ(mainSearch.pvLine.principalVariation[1], 0);
    EXPECT_EQ(mainSearch.pvLine.pvFlags[1], 0);
}

TEST_F(PvWalkTest, PromotionTriesTheOtherPiecesForAContinuation) {
    setFen("4k3/P7/8/8/8/8/8/4K3 w - - 0 1");
    mainSearch.pvLine.rootScore = 400;
    mainSearch.storeHash(White, 400, 5, moveKeyOf(48, 56), false, BoundExact);
    // Only the position after the knight promotion has a stored reply.
    mainSearch.generateMoves(White);
    Move knight{};
    for (int i = mainSearch.moveTree.treeStart[1]; i < mainSearch.moveTree.treeStart[2]; ++i)
        if ((mainSearch.moveTree.tree[i].flags & FlagPromoKind) == Knight) knight = mainSearch.moveTree.tree[i];
    mainSearch.makeMove(White, knight);
    mainSearch.storeHash(Black, -400, 4, moveKeyOf(60, 52), false, BoundExact);
    mainSearch.unmakeMove(White, knight);

    mainSearch.pvWalk(White, 1);
    EXPECT_EQ(mainSearch.pvLine.principalVariation[1], moveKeyOf(48, 56));
    EXPECT_EQ(mainSearch.pvLine.pvFlags[1] & (FlagPromotion | FlagPromoKind), PromoKnight);
    EXPECT_EQ(mainSearch.pvLine.principalVariation[2], moveKeyOf(60, 52));

    // Without any continuation the promotion itself is dropped.
    clearHashTable();
    mainSearch.storeHash(White, 400, 5, moveKeyOf(48, 56), false, BoundExact);
    mainSearch.pvWalk(White, 1);
    EXPECT_EQ(mainSearch.pvLine.principalVariation[1], 0);
}

}  // namespace brennik::test
