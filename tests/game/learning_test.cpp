// The learning file: the bytes of new records and of the header, the
// deeper-only replacement, the conditions and the rule for writing, the load
// into the tables, damaged files, and a file that cannot be written.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "board/board.h"
#include "game/learning.h"
#include "game/learning_bytes.h"
#include "search/search_fixture.h"
#include "search/timealloc.h"
#include "shell/mainsearch.h"
#include "shell/startup.h"

namespace brennik::test {
namespace {

// Gives the engine a temporary learning file, lets it write or load, and compares the bytes and
// the hash tables with what is expected. The file is a row of 16-byte slots with the header in
// slot 0, and in a sound file the header's count is also the number of the next free slot. Tests
// put bytes together from records and a header, hand them over with give, and then go through
// learn or loadLearning. The stream, the slot count and the switch for learning are global, so the
// fixture sets them before a test.
std::string record(const LearnedRecord& r) {
    unsigned char b[LearnSlotBytes];
    encodeRecord(r, b);
    return std::string(reinterpret_cast<const char*>(b), sizeof b);
}

// The arguments are plain ints for easy calls and are narrowed to the stored widths: 8 bits for
// side and depth, 16 for the score.
LearnedRecord rec(uint32_t lock, uint32_t key, int side, int depth, int score, uint16_t move) {
    LearnedRecord r;
    r.lock = lock;
    r.key = key;
    r.side = uint8_t(side);
    r.depth = int8_t(depth);
    r.score = int16_t(score);
    r.bound = BoundExact;
    r.move = move;
    return r;
}

// Engine and test share one stream, so the file position moves under both. The file starts without
// a header; a test writes one or gives its own bytes before it counts on the contents.
class LearningTest : public SearchTest {
protected:
    void SetUp() override {
        SearchTest::SetUp();
        engineOptions.learningEnabled = 1;
        // A cleared allocation and, below, iteration 6 meet the conditions for writing, so a test
        // has to change just what it wants refused.
        mainSearch.timeAlloc = TimeAllocation{};
        mainSearch.driver.iterationDepth = 6;
        learning = LearningState{};
        file = std::tmpfile();
        ASSERT_NE(file, nullptr);
        startup.learningFile = file;
    }
    // The engine's pointer is cleared together with the file, so nothing reaches the closed stream
    // afterwards.
    void TearDown() override {
        if (file) std::fclose(file);
        startup.learningFile = nullptr;
        engineOptions.learningEnabled = 0;
        mainSearch.driver.iterationDepth = 0;
    }

    // A fresh file holding these bytes.
    void give(const std::string& bytes) {
        // Closing a temporary file deletes it, so the new one has nothing of the old. The engine's
        // slot count is not touched here: a test that goes on to write calls loadLearning first or
        // sets learnSlotCount itself.
        std::fclose(file);
        file = startup.learningFile = std::tmpfile();
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
        std::fflush(file);
    }
    std::string contents() {
        std::string s;
        // The rewind also ends a phase of writing, which C requires before reading, and clears an
        // earlier end-of-file mark.
        std::rewind(file);
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, file)) > 0) s.append(buf, n);
        return s;
    }
    // Slot 0 is the header, so record k begins at byte 16 * k, and the file needs 16 * k + 16
    // bytes to hold it.
    LearnedRecord slot(int k) {
        const std::string all = contents();
        EXPECT_GE(all.size(), size_t(16 * k + 16));
        return decodeRecord(reinterpret_cast<const unsigned char*>(all.data()) + 16 * k);
    }
    // The string from contents is a temporary that lives to the end of the whole expression, long
    // enough for the four bytes to be read.
    uint32_t slotCount() { return readLittle32(reinterpret_cast<const unsigned char*>(contents().data())); }

    // A write for the side to move with score s after a preliminary pass
    // that saw e.
    void learn(const char* from, const char* to, int s, int e = 0) {
        writeLearning(mainSearch, mainSearch.pos.sideToMove, findMove(from, to), s, e);
    }

    FILE* file = nullptr;
};

TEST_F(LearningTest, NewFileFillsSlotsInOrderAndCountsThemInTheHeader) {
    // The count includes the header's own slot, so an empty file says 1, and 1 is where the first
    // record goes.
    ASSERT_TRUE(writeEmptyLearningHeader(file));
    EXPECT_EQ(contents(), learnHeader(1));
    EXPECT_EQ(learning.learnSlotCount, 1u);

    const uint32_t lock = mainSearch.pos.hashLock, key = mainSearch.pos.hashKey;
    learn("e2", "e4", 20, 10);
    // Slot 1, bytes 16..31, little-endian whatever the machine.
    const std::string first = little(lock, 4) + little(key, 4) + little(20, 2) + '\x01' + '\x06' + '\0' + '\0' +
                              little(moveKeyOf(square("e2"), square("e4")), 2);
    // The write does two things: it raises the count in the header from 1 to 2 and adds the record
    // behind it.
    EXPECT_EQ(contents(), little(2, 4) + std::string(12, '\0') + first);
    EXPECT_EQ(learning.learnSlotCount, 2u);

    play("e2", "e4");
    // A negative score and the other side show that sign and colour survive the way through the
    // file.
    learn("e7", "e5", -15);
    EXPECT_EQ(contents().size(), 48u);
    EXPECT_EQ(slotCount(), 3u);
    const LearnedRecord second = slot(2);
    EXPECT_EQ(second.lock, mainSearch.pos.hashLock);
    EXPECT_EQ(second.side, Black);
    EXPECT_EQ(second.score, -15);
    EXPECT_EQ(second.move, moveKeyOf(square("e7"), square("e5")));
    // Adding slot 2 leaves slot 1 byte for byte as it was.
    EXPECT_EQ(contents().substr(16, 16), first);
    EXPECT_EQ(learning.learnSlotCount, 3u);
}

TEST_F(LearningTest, OnlyADeeperSearchReplacesALearnedPosition) {
    struct Case {
        int depth;
        bool replaces;
    } cases[] = {{6, false}, {7, false}, {8, true}};
    for (const Case& c : cases) {
        // Slot 1 holds another position and slot 2 the current one at depth 7, so the match has to
        // be looked for past the first record. Iterations 6 and 7 are no deeper than 7 and change
        // nothing; 8 is.
        give(learnHeader(3) + record(rec(1, 2, White, 4, 0, 1)) +
             record(rec(mainSearch.pos.hashLock, mainSearch.pos.hashKey, White, 7, 33,
                        moveKeyOf(square("d2"), square("d4")))));
        // give doesn't load the file, so the header's count is set by hand.
        learning.learnSlotCount = 3;
        const std::string before = contents();
        mainSearch.driver.iterationDepth = c.depth;
        learn("e2", "e4", 12);
        if (c.replaces) {
            // The record is replaced in place: the header and slot 1 keep their bytes, and the
            // file doesn't grow.
            EXPECT_EQ(contents().substr(0, 32), before.substr(0, 32));
            const LearnedRecord r = slot(2);
            EXPECT_EQ(r.depth, 8);
            EXPECT_EQ(r.score, 12);
            EXPECT_EQ(r.move, moveKeyOf(square("e2"), square("e4")));
            EXPECT_EQ(contents().size(), before.size());
        } else {
            EXPECT_EQ(contents(), before) << "iteration " << c.depth;
        }
        EXPECT_EQ(learning.learnSlotCount, 3u);
    }
}

TEST_F(LearningTest, ConditionsAndTheRule) {
    // e is the score of the preliminary pass, s that of the search, and previous the score of the
    // half-move before. A clear advantage that both scores agree on isn't worth a record: 250 and
    // 260 are skipped, while 250 and 460 differ by 210, more than 200, and are written. The rows
    // before these try the limits of depth, stage and half-move number, one at a time.
    struct Case {
        const char* name;
        int depth, stage, gameCount;
        int e, s, previous;
        bool writes;
    } cases[] = {
        {"iteration 5", 5, 0, 0, 0, 0, 0, true},
        {"iteration 4", 4, 0, 0, 0, 0, 0, false},
        {"early middlegame", 6, 1, 0, 0, 0, 0, true},
        {"late middlegame", 6, 2, 0, 0, 0, 0, false},
        {"endgame", 6, 3, 0, 0, 0, 0, false},
        {"59th half-move", 6, 0, 59, 0, 0, 0, true},
        {"60th half-move", 6, 0, 60, 0, 0, 0, false},
        // Both searches saw a clear advantage on the first move.
        {"clear advantage", 6, 0, 0, 250, 260, 0, false},
        {"advantage gone", 6, 0, 0, 250, -10, 0, true},
        {"advantage grew by more than 200", 6, 0, 0, 250, 460, 0, true},
        {"clear disadvantage", 6, 0, 0, -200, -160, 0, false},
        // From the third half-move on, the previous move's score counts too.
        {"previous move balanced", 6, 0, 4, 250, 260, 100, true},
        {"previous move clear too", 6, 0, 4, 250, 260, 180, false},
        {"disadvantage new since the previous move", 6, 0, 4, -200, -160, -100, true},
        {"disadvantage also before", 6, 0, 4, -200, -160, -200, false},
        {"second half-move ignores the previous one", 6, 0, 1, 250, 260, 100, false},
    };
    for (const Case& c : cases) {
        give(learnHeader(1));
        // The count has to go back together with the file, or the write would go to the slot after
        // the last case's record.
        learning.learnSlotCount = 1;
        mainSearch.driver.iterationDepth = c.depth;
        mainSearch.timeAlloc.rootStage = int8_t(c.stage);
        mainSearch.pos.gameCount = int16_t(c.gameCount);
        // At gameCount 0 there is no half-move before, and the index would be -1.
        if (c.gameCount > 0) mainSearch.gameHistory[c.gameCount - 1].score = int16_t(c.previous);
        learn("g1", "f3", c.s, c.e);
        // The counter was set without moves on the board, so it is put back before the game state
        // is used again.
        mainSearch.pos.gameCount = 0;
        // 32 bytes are the header and one record, 16 the header alone.
        EXPECT_EQ(contents().size(), c.writes ? 32u : 16u) << c.name;
        EXPECT_EQ(slotCount(), c.writes ? 2u : 1u) << c.name;
    }
}

TEST_F(LearningTest, NothingIsWrittenWithLearningOff) {
    give(learnHeader(1));
    engineOptions.learningEnabled = 0;
    // Score and iteration would allow a record here, so the switch alone holds it back.
    learn("e2", "e4", 0);
    EXPECT_EQ(contents(), learnHeader(1));
}

TEST_F(LearningTest, LoadFillsTheTableOfEachSideAsExactEntriesOfAge32) {
    // The slot is chosen by the side and by the key under the mask. A record with key 0x55000123
    // therefore has to land where 0x123 does, its high bits cut off.
    HashEntry& w = hashEntryAt(White, 0x123 & hashTables.mask);
    HashEntry& b = hashEntryAt(Black, 0x77 & hashTables.mask);
    // Whatever a slot held before is overwritten, deeper or not.
    w = HashEntry{99, 5, 5, BoundLower, 30, 9};
    give(learnHeader(3) + record(rec(0xAABBCCDD, 0x55000123, White, 7, -42, 777)) +
         record(rec(0x01020304, 0x77, Black, 5, 300, 1234)));
    loadLearning();
    EXPECT_EQ(w.lock, 0xAABBCCDDu);
    EXPECT_EQ(w.move, 777);
    EXPECT_EQ(w.score, -42);
    EXPECT_EQ(w.flags, BoundExact);
    EXPECT_EQ(w.depth, 7);
    EXPECT_EQ(w.age, LearnedAge);
    EXPECT_EQ(b.lock, 0x01020304u);
    EXPECT_EQ(b.move, 1234);
    EXPECT_EQ(b.score, 300);
    EXPECT_EQ(b.depth, 5);
    // The entry put in by hand above was not counted, so these two are the loaded records.
    EXPECT_EQ(hashTables.filledEntries, 2u);
    EXPECT_EQ(learning.learnSlotCount, 3u);
    clearHashTable();
    EXPECT_EQ(hashTables.filledEntries, 0u);
}

TEST_F(LearningTest, LearnedMoveIsTheHashMoveOfALaterSearchOfThePosition) {
    play("d2", "d4");
    // A quiet knight move: it captures nothing, so the move ordering has no such reason to put it
    // first.
    const uint16_t learned = moveKeyOf(square("g8"), square("f6"));
    give(learnHeader(2) + record(rec(mainSearch.pos.hashLock, mainSearch.pos.hashKey, Black, 7, 15, learned)));
    loadLearning();
    // Within the learned depth the exact score ends the node; a deeper
    // search starts from the learned move.
    HashProbe within = mainSearch.probeHash(Black, 7, -9999, 9999);
    // The window is far wider than the score, so the cutoff comes from the exact bound and not
    // from the window's limits.
    EXPECT_TRUE(within.cutoff);
    EXPECT_EQ(within.score, 15);
    // Cleared so that the value checked below can come from the second probe alone.
    mainSearch.hashMove = 0;
    HashProbe deeper = mainSearch.probeHash(Black, 8, -9999, 9999);
    EXPECT_FALSE(deeper.cutoff);
    EXPECT_EQ(mainSearch.hashMove, learned);
    // The root list puts it first.
    mainSearch.generateMoves(Black);
    const Move* best = nullptr;
    // The root moves lie between the starts of ply 1 and ply 2. The list needn't be sorted, so the
    // highest score is looked for.
    for (int i = mainSearch.moveTree.treeStart[1]; i < mainSearch.moveTree.treeStart[2]; ++i)
        if (!best || mainSearch.moveTree.tree[i].score > best->score) best = &mainSearch.moveTree.tree[i];
    ASSERT_NE(best, nullptr);
    EXPECT_EQ(moveKeyOf(best->from, best->to), learned);
}

// Damaged files: every whole record is loaded, and the next new record goes
// where it neither overwrites the header nor leaves a gap.
TEST_F(LearningTest, DamagedFilesKeepTheirWholeSlots) {
    // Different sides and keys put the two records into different table slots, where the black one
    // is found again by its lock 22.
    const std::string two = record(rec(11, 1, White, 6, 1, 100)) + record(rec(22, 2, Black, 6, 2, 200));
    // loaded is the number of records that reach the tables, nextSlot the place of the next new
    // one. Loading goes by the length of the file and not by the count. The count decides the next
    // slot as far as it is usable: 40 is more than the file holds and becomes 3, the slot after
    // two whole records, while 0 or a count over the limit falls back to 1.
    struct Case {
        const char* name;
        std::string bytes;
        uint32_t loaded;
        uint32_t nextSlot;
    } cases[] = {
        {"whole", learnHeader(3) + two, 2, 3},
        {"last slot cut short", learnHeader(3) + two + std::string(9, '\x5a'), 2, 3},
        {"count beyond the file", learnHeader(40) + two, 2, 3},
        {"count beyond the slot limit", learnHeader(LearnSlotLimit + 1) + two, 2, 1},
        {"count at the slot limit", learnHeader(LearnSlotLimit) + two, 2, 3},
        {"count 0", learnHeader(0) + two, 2, 1},
        // Stopped between writing a record and counting it: the record is
        // loaded, and the next new one takes its slot.
        {"record not counted yet", learnHeader(2) + two, 2, 2},
    };
    for (const Case& c : cases) {
        give(c.bytes);
        // The number of filled entries would otherwise include those of the case before.
        clearHashTable();
        loadLearning();
        EXPECT_EQ(hashTables.filledEntries, c.loaded) << c.name;
        EXPECT_EQ(hashEntryAt(Black, 2).lock, 22u) << c.name;
        EXPECT_EQ(learning.learnSlotCount, c.nextSlot) << c.name;

        // A new position goes to that slot as a whole record, and the next
        // load sees it.
        learn("e2", "e4", 5);
        // Where the last slot was cut short, the new record covers the nine stray bytes; with a
        // count of 0 it takes the place of the first record.
        EXPECT_EQ(slot(int(c.nextSlot)).lock, mainSearch.pos.hashLock) << c.name;
        // The header goes up by one from what it said, not from the corrected slot: 40 becomes 41
        // although the record went to slot 3.
        EXPECT_EQ(readLittle32(reinterpret_cast<const unsigned char*>(contents().data())),
                  readLittle32(reinterpret_cast<const unsigned char*>(c.bytes.data())) + 1)
            << c.name;
        // Starting from an empty table makes sure that the entry comes from the file and not from
        // an earlier load.
        clearHashTable();
        loadLearning();
        EXPECT_EQ(hashEntryAt(White, mainSearch.pos.hashKey & hashTables.mask).lock, mainSearch.pos.hashLock) << c.name;
    }
}

TEST_F(LearningTest, FileShorterThanAHeaderStartsAgainEmpty) {
    // The length is given because the zero bytes in the literal would end the string early.
    give(std::string("\x07\x00\x00", 3));
    loadLearning();
    EXPECT_EQ(hashTables.filledEntries, 0u);
    EXPECT_EQ(contents(), learnHeader(1));
    EXPECT_EQ(learning.learnSlotCount, 1u);
    // A file too short for a header is treated as a new one and not as a failure, so learning
    // stays on.
    EXPECT_EQ(engineOptions.learningEnabled, 1);
}

TEST_F(LearningTest, RandomBytesLoadWithoutHarm) {
    // A fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 rng(20261214);
    // The sizes leave 8 bytes, none, and 5 bytes after the last whole slot.
    for (size_t size : {1000u, 4096u, 16u * 300 + 5}) {
        std::string bytes(size, '\0');
        for (char& ch : bytes) ch = char(rng());
        give(bytes);
        clearHashTable();
        loadLearning();
        // The whole slots less the header: 1000 / 16 - 1 = 61 records.
        EXPECT_EQ(hashTables.filledEntries, uint32_t(size / 16 - 1));
        EXPECT_GE(learning.learnSlotCount, 1u);
        // 1000 bytes hold the slots 0 to 61, so 62 is the first free one and the largest number
        // allowed, whatever the random header says.
        EXPECT_LE(learning.learnSlotCount, size / 16);
        learn("e2", "e4", 5);
        EXPECT_EQ(engineOptions.learningEnabled, 1);
    }
}

TEST_F(LearningTest, FileThatCannotBeWrittenTurnsLearningOff) {
    // An array, because mkstemp writes the name it chose over the X places, and a string literal
    // may not be changed.
    char name[] = "/tmp/brennik-lrn-XXXXXX";
    int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, learnHeader(1).data(), 16), 16);
    close(fd);
    std::fclose(file);
    // A stream opened for reading refuses writes whatever rights the user has, so the test also
    // works for root.
    file = startup.learningFile = std::fopen(name, "rb");
    ASSERT_NE(file, nullptr);
    learn("e2", "e4", 5);
    // The failed write turns the switch off, and with it off no further write is tried.
    EXPECT_EQ(engineOptions.learningEnabled, 0);
    EXPECT_EQ(contents(), learnHeader(1));
    // On POSIX systems an open file can lose its name; its data goes when TearDown closes the
    // stream.
    std::remove(name);
}

}  // namespace
}  // namespace brennik::test
