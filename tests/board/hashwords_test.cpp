// The hash words must match book and learning files bit for bit.
#include <gtest/gtest.h>

#include <cstring>

#include "board/board.h"
#include "board/hashwords.h"
#include "board/makemove.h"
#include "board_fixture.h"
#include "shell/mainsearch.h"

namespace brennik::test {

// Pins the table of hash words, and the position hashes xored together from them, to fixed
// numbers. The fixture builds the table once per process and every test shares it, so the rebuild
// test must leave it as it was. The other tests compare hashes reached by set-up and by making a
// move.
class HashWordsTest : public BoardTest {};

TEST_F(HashWordsTest, SequenceStartAndEnd) {
    EXPECT_EQ(hashKeyWord(White, Pawn, 0), 1104054072u);
    EXPECT_EQ(hashLockWord(White, Pawn, 0), 1104593160u);
    EXPECT_EQ(hashKeyWord(White, Pawn, 1), 1105132512u);
    EXPECT_EQ(hashLockWord(White, Pawn, 1), 1105672127u);
    EXPECT_EQ(hashKeyWord(Black, King, 63), 2334573125u);
    EXPECT_EQ(hashLockWord(Black, King, 63), 2335713053u);
    EXPECT_EQ(HashWords[White][0][10].key, 0u);
}

TEST_F(HashWordsTest, BuildingTwiceGivesTheSameTable) {
    static HashWordPair first[2][7][64];
    std::memcpy(first, HashWords, sizeof first);
    buildHashWords();
    EXPECT_EQ(std::memcmp(first, HashWords, sizeof first), 0);
}

TEST_F(HashWordsTest, StartPositionAndAfterE4) {
    EXPECT_EQ(mainSearch.pos.hashKey, 46830685u);
    EXPECT_EQ(mainSearch.pos.hashLock, 23281555u);
    EXPECT_EQ(mainSearch.pos.pawnHash, 22176061u);
    uint32_t pawnBefore = mainSearch.pos.pawnHash;
    mainSearch.generateMoves(White);
    mainSearch.makeMove(White, *findMove(sq("e2"), sq("e4")));
    EXPECT_EQ(mainSearch.pos.hashKey, 67039636u);
    EXPECT_EQ(mainSearch.pos.hashLock, 5735376u);
    // The pawn hash is built from lock words, not key words: the pawn's e2 word is xored out and
    // its e4 word in.
    EXPECT_EQ(mainSearch.pos.pawnHash,
              pawnBefore ^ hashLockWord(White, Pawn, sq("e2")) ^ hashLockWord(White, Pawn, sq("e4")));
}

TEST_F(HashWordsTest, SideToMoveDoesNotEnterTheWords) {
    setFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
    uint32_t key = mainSearch.pos.hashKey, lock = mainSearch.pos.hashLock;
    setFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w - - 0 1");
    EXPECT_EQ(mainSearch.pos.hashKey, key);
    EXPECT_EQ(mainSearch.pos.hashLock, lock);
    // The same key that e2-e4 gives when played from the start, so set-up and the incremental
    // update agree.
    EXPECT_EQ(key, 67039636u);
}

}  // namespace brennik::test
