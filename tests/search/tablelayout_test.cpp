// The shared block of the transposition tables and the score cache: its
// entries are independent of one another, it clears to the same empty state
// as the separate tables, and a search cannot tell the two layouts apart.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "board/board.h"
#include "search/driver_fixture.h"
#include "shell/mainsearch.h"
#include "shell/startup.h"

namespace brennik::test {

// Runs the same checks on two memory layouts of the search tables: separate allocations, or one
// block holding both sides' hash entries and the score cache. The tests reach entries through
// hashEntryAt and scoreEntryAt, so one body of code serves either layout. The tables are global,
// so each test first allocates the layout it wants, and TearDown puts separate ones back.
class TableLayoutTest : public DriverTest {
protected:
    void TearDown() override {
        // The other tests expect the fixture's separate tables.
        ASSERT_TRUE(allocateHashTables(0xFFF));
        ASSERT_TRUE(allocateScoreTable(4099));
    }
    static void separate(uint32_t mask) {
        ASSERT_TRUE(allocateHashTables(mask));
        ASSERT_TRUE(allocateScoreTable(mask + 1));
        ASSERT_FALSE(hashTables.shared);
    }
    // One mask sizes everything: 0xFFF gives 4096 score entries, so an index valid for the hash
    // tables is also valid for the score cache.
    static void shared(uint32_t mask) {
        ASSERT_TRUE(allocateSharedTables(mask));
        ASSERT_TRUE(hashTables.shared && scoreCache.shared);
        ASSERT_EQ(scoreCache.count, mask + 1);
    }
};

TEST_F(TableLayoutTest, EntriesOfOneIndexAreIndependent) {
    shared(0xFFF);
    clearSearchTables();
    const uint32_t last = hashTables.mask;
    // Each kind of entry gets its own byte pattern, so an overlap shows up as a foreign value. The
    // last index covers the end of the block.
    for (uint32_t i : {0u, 1u, 2u, last}) {
        hashEntryAt(White, i) = HashEntry{0x11111111, 0x1111, 0x1111, 0x11, 0x11, 0x11};
        hashEntryAt(Black, i) = HashEntry{0x22222222, 0x2222, 0x2222, 0x22, 0x22, 0x22};
        scoreEntryAt(i) = ScoreEntry{0x33333333, 0x3333, 0x33, 0x33};
    }
    // Reading waits until all writes are done; a check inside the first loop would miss a later
    // index overwriting an earlier one.
    for (uint32_t i : {0u, 1u, 2u, last}) {
        EXPECT_EQ(hashEntryAt(White, i).lock, 0x11111111u) << i;
        EXPECT_EQ(hashEntryAt(White, i).age, 0x11) << i;
        EXPECT_EQ(hashEntryAt(Black, i).lock, 0x22222222u) << i;
        EXPECT_EQ(hashEntryAt(Black, i).age, 0x22) << i;
        EXPECT_EQ(scoreEntryAt(i).lock, 0x33333333u) << i;
        EXPECT_EQ(scoreEntryAt(i).threatCode, 0x33) << i;
    }
    // Neighbouring indices were left alone.
    EXPECT_EQ(hashEntryAt(White, 3).depth, EmptyDepth);
    EXPECT_EQ(scoreEntryAt(3).scoreKey, 0xFF);
    EXPECT_EQ(hashEntryAt(Black, last - 1).depth, EmptyDepth);
}

TEST_F(TableLayoutTest, ClearingEmptiesEveryEntryAsTheSeparateTablesDo) {
    for (bool isShared : {false, true}) {
        if (isShared) shared(0xFFF);
        else separate(0xFFF);
        for (uint32_t i = 0; i <= hashTables.mask; ++i) {
            // Adding 1, 2 or 3 to the index keeps every lock nonzero even at index 0, so an entry
            // the clearing skips cannot pass for an empty one.
            hashEntryAt(White, i) = HashEntry{i + 1, 5, 6, BoundExact, 7, 8};
            hashEntryAt(Black, i) = HashEntry{i + 2, 5, 6, BoundLower, 7, 8};
            scoreEntryAt(i) = ScoreEntry{i + 3, 9, 1, 4};
        }
        hashTables.filledEntries = 17;
        clearSearchTables();
        EXPECT_EQ(hashTables.filledEntries, 0u);
        // Deviating entries are counted, so a broken clear gives one failure with a total instead
        // of thousands of messages.
        int full = 0;
        for (uint32_t i = 0; i <= hashTables.mask; ++i) {
            for (int side : {White, Black}) {
                const HashEntry& e = hashEntryAt(side, i);
                full += e.lock != 0 || e.move != 0 || e.score != 0 || e.flags != 0 || e.depth != EmptyDepth ||
                        e.age != 1;
            }
            full += scoreEntryAt(i).scoreKey != 0xFF || scoreEntryAt(i).threatCode != 0;
        }
        EXPECT_EQ(full, 0) << (isShared ? "shared" : "separate");
        // Ages are zeroed in every entry of both sides.
        zeroHashAges();
        // Clearing left every age at 1, so a zero here can only come from zeroHashAges.
        EXPECT_EQ(hashEntryAt(White, hashTables.mask).age, 0);
        EXPECT_EQ(hashEntryAt(Black, 0).age, 0);
    }
}

TEST_F(TableLayoutTest, BudgetsOfAPowerOfTwoShareOneBlock) {
    struct Case {
        int megabytes;
        bool shared;
    } cases[] = {{1, true}, {2, true}, {16, true}, {12, false}, {3, false}};
    for (const Case& c : cases) {
        ASSERT_TRUE(allocateSearchTables(c.megabytes)) << c.megabytes;
        EXPECT_EQ(hashTables.shared, c.shared) << c.megabytes;
        EXPECT_EQ(scoreCache.shared, c.shared) << c.megabytes;
        EXPECT_EQ(startup.hashMegabytes, c.megabytes);
        clearSearchTables();
        // The tables were just cleared, so a hit in the probe must come from this store; score
        // starts at 0 so that 42 proves it was filled in.
        mainSearch.storeScore(3, 42, 0);
        int16_t score = 0;
        int8_t threat = 0;
        EXPECT_TRUE(mainSearch.probeScore(3, score, threat)) << c.megabytes;
        EXPECT_EQ(score, 42);
    }
    // Releasing in either order leaves nothing behind.
    ASSERT_TRUE(allocateSearchTables(1));
    // The 1 MB budget gives a shared block, so the score cache is let go while the hash tables
    // still use it.
    releaseScoreTable();
    EXPECT_EQ(scoreCache.entries, nullptr);
    releaseHashTables();
    EXPECT_EQ(hashTables.table[White], nullptr);
    EXPECT_FALSE(hashTables.shared || scoreCache.shared);
}

// The thinking lines without their time column.
std::string withoutTimes(const std::string& text) {
    std::istringstream in(text);
    std::string line, out;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string depth, score, time, rest;
        if (words >> depth >> score >> time && std::getline(words, rest)) out += depth + " " + score + rest + "\n";
        else out += line + "\n";
    }
    return out;
}

TEST_F(TableLayoutTest, TheSearchCannotTellTheLayoutsApart) {
    const char* const fens[] = {
        "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 9",
        "8/5pk1/6p1/8/3R4/6P1/5PK1/3r4 w - - 0 1",
    };
    for (const char* fen : fens) {
        std::string text[2];
        uint32_t nodes[2];
        for (int layout = 0; layout < 2; ++layout) {
            // Both layouts use the same mask, so positions map to the same number of indices and
            // table size cannot cause a difference.
            if (layout) shared(0xFFF);
            else separate(0xFFF);
            clearSearchTables();
            // The search object outlives each pass; pawn entries or move ordering left by the
            // first layout could change the second's node count.
            mainSearch.clearPawnTable();
            mainSearch.resetOrdering();
            setFen(fen);
            text[layout] = withoutTimes(think(4));
            nodes[layout] = mainSearch.nodeCount;
        }
        EXPECT_EQ(nodes[0], nodes[1]) << fen;
        EXPECT_EQ(text[0], text[1]) << fen;
        // Two searches that stopped at once would also agree, so a minimum amount of work is
        // required.
        EXPECT_GT(nodes[0], 1000u) << fen;
    }
}

}  // namespace brennik::test
