// Best-first selection, killers and history.
#include <gtest/gtest.h>

#include "board/board.h"
#include "board/movegen.h"
#include "search/ordering.h"
#include "shell/mainsearch.h"

namespace brennik::test {

namespace {

Move quiet(int from, int to) { return Move{int8_t(from), int8_t(to), 0, FlagQuiet}; }

// Each move carries its starting slot in from, so equal scores can still be told apart after
// reordering. Slots past the list keep their old contents, so the last index given to pickBest
// must stay inside it.
void setScores(std::initializer_list<int> scores) {
    int i = 0;
    for (int s : scores) {
        mainSearch.moveTree.tree[i] = Move{int8_t(i), int8_t(i + 8), int16_t(s), FlagQuiet};
        ++i;
    }
}

}  // namespace

TEST(Ordering, PickBestTakesTheEarliestOfEqualScores) {
    setScores({30, 80, 80, 10});
    // The last index is inclusive, so 3 covers all four moves. The displaced 30 ends up in slot 1,
    // where the winner stood.
    mainSearch.pickBest(0, 3);
    EXPECT_EQ(mainSearch.moveTree.tree[0].score, 80);
    EXPECT_EQ(mainSearch.moveTree.tree[0].from, 1);  // the first 80
    EXPECT_EQ(mainSearch.moveTree.tree[1].score, 30);
    EXPECT_EQ(mainSearch.moveTree.tree[2].score, 80);
    EXPECT_EQ(mainSearch.moveTree.tree[3].score, 10);
    // A range of one move must leave it in place.
    mainSearch.pickBest(3, 3);
    EXPECT_EQ(mainSearch.moveTree.tree[3].score, 10);
}

TEST(Ordering, FullSortBySelection) {
    setScores({5, -3, 40, 40, 7});
    // Each call settles slot i and leaves earlier slots alone, so the 40s come out as from 2, then
    // from 3.
    for (int i = 0; i <= 4; ++i) mainSearch.pickBest(i, 4);
    int expected[] = {40, 40, 7, 5, -3};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(mainSearch.moveTree.tree[i].score, expected[i]);
    EXPECT_EQ(mainSearch.moveTree.tree[0].from, 2);
    EXPECT_EQ(mainSearch.moveTree.tree[1].from, 3);
}

TEST(Ordering, Killers) {
    mainSearch.resetOrdering();
    Move a = quiet(12, 28), b = quiet(6, 21);
    mainSearch.updateKillers(3, a);
    mainSearch.updateKillers(3, b);
    EXPECT_EQ(mainSearch.killers.firstKiller[3], moveKeyOf(6, 21));
    EXPECT_EQ(mainSearch.killers.secondKiller[3], moveKeyOf(12, 28));
    // Repeating the second killer swaps the two, so b is kept.
    mainSearch.updateKillers(3, a);
    EXPECT_EQ(mainSearch.killers.firstKiller[3], moveKeyOf(12, 28));
    EXPECT_EQ(mainSearch.killers.secondKiller[3], moveKeyOf(6, 21));
    mainSearch.updateKillers(3, a);  // already first: nothing moves
    EXPECT_EQ(mainSearch.killers.secondKiller[3], moveKeyOf(6, 21));
    // Killers are kept per index: updates at 3 leave 4 empty.
    EXPECT_EQ(mainSearch.killers.firstKiller[4], 0);
}

TEST(Ordering, HistoryRisesUntilTheCeiling) {
    mainSearch.resetOrdering();
    Move m = quiet(12, 28);
    uint16_t k = moveKeyOf(12, 28);
    mainSearch.updateHistory(White, m, 5);
    EXPECT_EQ(mainSearch.HistoryTable[White][k], -31975);
    EXPECT_EQ(mainSearch.HistoryTable[Black][k], HistoryUntouched);
    mainSearch.HistoryTable[White][k] = -2048;
    // At -2048 the bonus is refused outright.
    mainSearch.updateHistory(White, m, 10);
    EXPECT_EQ(mainSearch.HistoryTable[White][k], -2048);
    mainSearch.HistoryTable[White][k] = -2049;
    // One below the ceiling, the full 10 * 10 = 100 is added, so the result may pass -2048: the
    // check comes before the addition and does not clamp.
    mainSearch.updateHistory(White, m, 10);
    EXPECT_EQ(mainSearch.HistoryTable[White][k], -1949);
}

}  // namespace brennik::test
