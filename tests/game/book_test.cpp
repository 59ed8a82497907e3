// The opening book inside the engine: probes against hand-made book files
// (sound and damaged), the gate, the check search that drops losing
// candidates, the weights of the choice, the "bk" text, and a book move
// played without a search.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "board/board.h"
#include "game/book.h"
#include "search/driver.h"
#include "search/search_fixture.h"
#include "shell/clocks.h"
#include "shell/mainsearch.h"
#include "shell/protocol.h"
#include "shell/startup.h"
#include "shell/usermove.h"

namespace brennik::test {
namespace {

// Makes small opening books in temporary files, hands them to the engine through the global file
// handles in startup, and checks what the engine reads, keeps, weighs, prints and plays from them.
// A record starts on the board: the fixture plays a move, takes the position's lock as the key,
// sorts and indexes the records, and encodes them to bytes. Probes and whole calls of selectMove
// then leave their candidates in the global book object, which the tests inspect. These globals
// outlive a test, so the fixture resets them first, and a book has to be opened before it can be
// probed.
struct IndexEntry {
    uint32_t key;
    int32_t record;
};

// The helpers that read the board work for whichever side is to move there, so a test first plays
// the moves that lead to its position and then makes the records.
class BookTest : public SearchTest {
protected:
    // Brings the globals the gate looks at to the state of a new game with the book on, so a test
    // has to change just the condition it is about. It leaves the book files alone, because
    // openRaw closes the old pair itself. A test may call it again to undo its changes.
    void SetUp() override {
        SearchTest::SetUp();
        fillRatingTable();
        protocol = ProtocolFlags{};
        timeControl = TimeControl{};
        timeControl.timeControlMode = FixedDepth;
        timeControl.clockInUse = 0;
        startup.cmdlineSearch = 0;
        engineOptions.logEnabled = 0;
        engineOptions.bookEnabled = 1;
        gameStatus.fromStartPosition = 1;
        mainSearch.driver.gameOver = 0;
        mainSearch.pos.sideToMove = White;
        // The gate reads the marks of earlier half-moves, so marks left by a test before this one
        // could open the book by accident.
        for (auto& e : mainSearch.gameHistory) e.fromBook = 0;
        clearBookCandidates();
    }
    void TearDown() override {
        closeBook();
        engineOptions.bookEnabled = 0;
    }
    // fclose must not get a null pointer, and the handles are cleared afterwards, so a second
    // call, as from openRaw and then TearDown, does not touch files that are closed already.
    static void closeBook() {
        if (startup.bookIndex) std::fclose(startup.bookIndex);
        if (startup.bookData) std::fclose(startup.bookData);
        startup.bookIndex = startup.bookData = nullptr;
        startup.bookIndexCount = 0;
    }

    // Opens a book of raw index entries and data records, in the order
    // given. indexBytes cuts the index file short when not negative.
    static void openRaw(const std::vector<IndexEntry>& index, const std::vector<BookRecord>& data,
                        long indexBytes = -1) {
        closeBook();
        startup.bookIndex = std::tmpfile();
        startup.bookData = std::tmpfile();
        // A fatal assertion leaves just this function, which is why it returns nothing; the
        // calling test goes on after it.
        ASSERT_TRUE(startup.bookIndex && startup.bookData);
        std::string ind;
        for (const auto& e : index) {
            unsigned char b[BookIndexRecordSize];
            encodeBookIndex(b, e.key, e.record);
            ind.append(reinterpret_cast<char*>(b), sizeof b);
        }
        // Cutting the finished bytes rather than the list lets a test end the file inside an
        // entry: 7 bytes hold no whole entry, 12 hold one and a half.
        if (indexBytes >= 0) ind.resize(size_t(indexBytes));
        std::fwrite(ind.data(), 1, ind.size(), startup.bookIndex);
        for (const auto& r : data) {
            unsigned char b[BookDataRecordSize];
            encodeBookRecord(b, r);
            std::fwrite(b, 1, sizeof b, startup.bookData);
        }
        // The streams were written and will be read next, which needs a flush in between. A test
        // that truncates the file by its descriptor also needs the bytes out of the buffer first.
        std::fflush(startup.bookIndex);
        std::fflush(startup.bookData);
        // The division drops a part entry, so 12 bytes count as 12 / 8 = 1 and 7 bytes as 0.
        startup.bookIndexCount = uint32_t(ind.size() / BookIndexRecordSize);
    }

    // A sound book: sorted by key, record i for index entry i.
    static void openBook(std::vector<BookRecord> records) {
        // The keys are hashes, so a test can't tell beforehand which of its records has the
        // smaller one; sorting here saves it from caring. The parameter is a copy, and the
        // caller's order stays as it was.
        std::sort(records.begin(), records.end(), [](const BookRecord& a, const BookRecord& b) { return a.key < b.key; });
        std::vector<IndexEntry> index;
        for (size_t i = 0; i < records.size(); ++i) index.push_back({records[i].key, int32_t(i)});
        openRaw(index, records);
    }

    // The record of the position after `from`-`to` is played from the
    // board, with the given figures; the board is left as it was.
    BookRecord after(const char* from, const char* to, uint32_t white, uint32_t black, uint32_t draws,
                     uint16_t whiteRating = 2400, uint16_t blackRating = 2400) {
        // One value serves makeMove, the record and unmakeMove, so the three can't disagree about
        // who moves.
        const int side = mainSearch.pos.sideToMove;
        const Move m = findMove(from, to);
        mainSearch.makeMove(side, m);
        // The key is the position's lock after the move, and side ^ 1 names the player whose turn
        // it is then: Black after a white move.
        BookRecord r{mainSearch.pos.hashLock, white, black, draws, whiteRating, blackRating, uint16_t(side ^ 1)};
        mainSearch.unmakeMove(side, m);
        return r;
    }

    // Probes the root move from-to of the side to move as the driver does.
    int probe(const char* from, const char* to, int slot = 0) {
        const int side = mainSearch.pos.sideToMove;
        const Move m = findMove(from, to);
        // The book stores positions, not moves, so the move has to stand on the board while its
        // result is looked up. The two squares are passed along to name the candidate.
        mainSearch.makeMove(side, m);
        int found = bookProbe(mainSearch, m.from, m.to, slot, side);
        mainSearch.unmakeMove(side, m);
        return found;
    }

    // Makes one call of selectMove from the current board and returns what it printed. In
    // ModeThink this plays a move, so the board and the game history differ afterwards; in
    // ModeBook they stay.
    std::string run(int mode, int depth = 2) {
        mainSearch.driver.maxDepth = uint8_t(depth + 2);
        // A number left from an earlier search would tell the gate that a search is running, and
        // the book would stay closed.
        mainSearch.driver.iterationDepth = 0;
        mainSearch.pos.ply = 1;
        ::testing::internal::CaptureStdout();
        mainSearch.selectMove(mainSearch.pos.sideToMove, mode);
        return ::testing::internal::GetCapturedStdout();
    }

    // Stands in for what a probe leaves. The games are booked as white wins, since the weights
    // tested here hang on the total, the performance and the score difference. The braces set the
    // weight and the selected mark to zero.
    static BookCandidate candidate(int moveKey, uint32_t total, int performance, int scoreDiff) {
        BookCandidate c{};
        c.moveKey = int16_t(moveKey);
        c.whiteWins = total;
        c.total = total;
        c.performance = int16_t(performance);
        c.scoreDiff = int16_t(scoreDiff);
        return c;
    }
    // Puts the book state where the weighing starts, in place of a probe and a check search. The
    // order of the list is kept, which the ordering tests depend on.
    static void setCandidates(std::initializer_list<BookCandidate> list, bool good) {
        clearBookCandidates();
        for (const auto& c : list) book.bookCandidates[book.bookCandidateCount++] = c;
        book.goodCandidateFound = good ? 1 : 0;
        book.fromBook = 1;
    }
    // Looks by move key because the weighing reorders the list. The failure is the non-fatal kind,
    // since a fatal assertion can't stand in a function that returns a value; the -1 then makes
    // the caller's comparison fail too.
    static int weightOf(int moveKey) {
        for (int i = 0; i < book.bookCandidateCount; ++i)
            if (book.bookCandidates[i].moveKey == moveKey) return book.bookCandidates[i].weight;
        ADD_FAILURE() << "no candidate " << moveKey;
        return -1;
    }
};

// A move key is from * 64 + to, with the squares counted along the ranks from a1 = 0: e2 is 8 + 4
// = 12 and e4 is 3 * 8 + 4 = 28, so the key is 796.
constexpr int E2E4 = 12 * 64 + 28;
constexpr int D2D4 = 11 * 64 + 27;
// The same formula worked out: c2 is 10 and c4 is 26, and 10 * 64 + 26 = 666.
constexpr int C2C4 = 666;

// Checks both colours, because the ratings of player and opponent, and the wins that count, change
// places with the side that moves.
TEST_F(BookTest, ProbeFillsTheCandidateFromTheRecord) {
    openBook({after("e2", "e4", 10, 5, 5, 2300, 2400), after("d2", "d4", 1, 0, 0)});
    // A slot other than 0 shows that the probe fills the place it is told to fill.
    ASSERT_EQ(probe("e2", "e4", 3), 1);
    const BookCandidate& c = book.bookCandidates[3];
    EXPECT_EQ(c.moveKey, E2E4);
    EXPECT_EQ(c.total, 20u);
    EXPECT_EQ(c.whiteWins, 10u);
    EXPECT_EQ(c.blackWins, 5u);
    EXPECT_EQ(c.draws, 5u);
    EXPECT_EQ(c.playerRating, 2300);
    EXPECT_EQ(c.opponentRating, 2400);
    // (5 + 2 * 10) * 50 / 20 = 62 per cent against opponents of 2400.
    EXPECT_EQ(c.performance, RatingTable[62] + 2400);
    // The move is legal, but its position has no record, so the probe finds nothing.
    EXPECT_EQ(probe("g1", "f3"), 0);

    // For black the black figures count.
    play("e2", "e4");
    // Opening this book closes the first one. Its record has three white wins and one black win,
    // so black scored one point in four.
    openBook({after("e7", "e5", 3, 1, 0, 2500, 2200)});
    ASSERT_EQ(probe("e7", "e5"), 1);
    EXPECT_EQ(book.bookCandidates[0].playerRating, 2200);
    EXPECT_EQ(book.bookCandidates[0].opponentRating, 2500);
    // (0 + 2 * 1) * 50 / 4 = 25.
    EXPECT_EQ(book.bookCandidates[0].performance, RatingTable[25] + 2500);
}

// Each case spoils the files in a different way, and the probe has to answer 0 instead of filling
// a candidate or reading outside the files.
TEST_F(BookTest, DamagedBookGivesNoCandidate) {
    const BookRecord e4 = after("e2", "e4", 10, 5, 5);
    const BookRecord d4 = after("d2", "d4", 4, 4, 4);
    BookRecord e4black = e4;
    e4black.sideToMove = White;  // the position after a white move has black to move
    BookRecord e4empty = e4;
    // The percentage divides by the number of games, so a record without games has to be turned
    // away before that.
    e4empty.whiteWins = e4empty.blackWins = e4empty.draws = 0;
    BookRecord e4otherKey = e4;
    // The index still leads to this record, but its own key is off by one bit; index and data have
    // to name the same position.
    e4otherKey.key ^= 1;
    // Which of the two hashes is smaller isn't known here, and the index cases at the end need
    // them by order.
    const uint32_t lo = std::min(e4.key, d4.key), hi = std::max(e4.key, d4.key);

    struct Case {
        const char* name;
        std::vector<IndexEntry> index;
        std::vector<BookRecord> data;
        long indexBytes;
    };
    // A data record takes 24 bytes, so record 5 would start at byte 120 of a 24-byte file. Record
    // 0x7FFFFFFF times 24 no longer fits into 32 bits, and record -1 would lie before the start of
    // the file.
    const Case cases[] = {
        {"wrong side to move", {{e4.key, 0}}, {e4black}, -1},
        {"no games", {{e4.key, 0}}, {e4empty}, -1},
        {"data key differs", {{e4.key, 0}}, {e4otherKey}, -1},
        {"record past the data file", {{e4.key, 5}}, {e4}, -1},
        {"record far past any file", {{e4.key, 0x7FFFFFFF}}, {e4}, -1},
        {"negative record", {{e4.key, -1}}, {e4}, -1},
        {"truncated index", {{e4.key, 0}}, {e4}, 7},
        {"empty index", {}, {e4}, -1},
        {"empty data file", {{e4.key, 0}}, {}, -1},
        {"truncated data record", {{e4.key, 0}}, {e4}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        openRaw(c.index, c.data, c.indexBytes);
        // Made a string first, because comparing two char pointers would compare addresses and not
        // text.
        if (std::string(c.name) == "truncated data record") {
            // Cut the only data record short.
            ASSERT_EQ(std::fflush(startup.bookData), 0);
            // Leaves 20 of the 24 bytes. ftruncate works on the descriptor, below the stream's
            // buffer, so bytes still waiting there could be written again after the cut.
            ASSERT_EQ(ftruncate(fileno(startup.bookData), 20), 0);
        }
        EXPECT_EQ(probe("e2", "e4"), 0);
    }

    // An unsorted index misses what it cannot find but never fails.
    openRaw({{hi, 0}, {lo, 1}, {hi, 0}}, {e4.key == hi ? e4 : d4, e4.key == lo ? e4 : d4});
    // The result is left open, since what a lookup finds in a wrong order depends on the hashes;
    // the calls just have to come back.
    probe("e2", "e4");
    probe("d2", "d4");
    // An index whose length is no multiple of 8 still finds its whole records.
    openRaw({{lo, 0}, {hi, 1}}, {e4.key == lo ? e4 : d4, e4.key == hi ? e4 : d4}, 12);
    // 12 bytes are the first entry and the key of the second without its record number, so the
    // smaller key is found and the larger one is not.
    EXPECT_EQ(probe(e4.key == lo ? "e2" : "d2", e4.key == lo ? "e4" : "d4"), 1);
    EXPECT_EQ(probe(e4.key == lo ? "d2" : "e2", e4.key == lo ? "d4" : "e4"), 0);
}

// The gate decides whether the book may be asked at all. Analysis mode closes it for ModeThink and
// leaves it open for ModeBook, so a listing still works there.
TEST_F(BookTest, GateClosesTheBook) {
    openBook({after("e2", "e4", 10, 5, 5)});
    struct Case {
        const char* name;
        // A plain function pointer is enough, because the lambdas capture nothing and change
        // globals.
        void (*change)();
        int mode;
        bool open;
    };
    const Case cases[] = {
        {"new game", [] {}, ModeThink, true},
        {"listing", [] {}, ModeBook, true},
        {"after edit", [] { gameStatus.fromStartPosition = 0; }, ModeThink, false},
        {"book off", [] { engineOptions.bookEnabled = 0; }, ModeThink, false},
        {"analysis", [] { protocol.analyzeMode = 1; }, ModeThink, false},
        {"listing in analysis", [] { protocol.analyzeMode = 1; }, ModeBook, true},
        {"during a search", [] { mainSearch.driver.iterationDepth = 1; }, ModeThink, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes the change of the case before; otherwise one closed gate would carry over to the
        // next case.
        SetUp();
        openBook({after("e2", "e4", 10, 5, 5)});
        c.change();
        const int it = mainSearch.driver.iterationDepth;
        const Move m = findMove("e2", "e4");
        mainSearch.makeMove(White, m);
        // The value chosen by the case is set again once the move is made, so that it is what the
        // gate sees.
        mainSearch.driver.iterationDepth = it;
        EXPECT_EQ(bookGateOpen(mainSearch, c.mode), c.open);
        mainSearch.unmakeMove(White, m);
        // SetUp above doesn't reset this field, so the case that sets it has to be cleared by
        // hand.
        mainSearch.driver.iterationDepth = 0;
    }
}

TEST_F(BookTest, GateAfterLeavingTheBookAndAtHalfMoveSixty) {
    // The engine plays white: its own moves are the odd entries.
    const char* line[][2] = {{"g1", "f3"}, {"g8", "f6"}, {"f3", "g1"}, {"f6", "g8"}};
    // The knights go out and back, which fills the history entries 1 to 4 and restores the start
    // placement, so e2e4 can be tried as the fifth half-move.
    for (auto& mv : line) play(mv[0], mv[1]);
    // Root move at entry 5: entries 4 (the opponent) and 3 (the engine).
    auto gateForNextMove = [&] {
        const Move m = findMove("e2", "e4");
        mainSearch.makeMove(White, m);
        bool open = bookGateOpen(mainSearch, ModeThink);
        mainSearch.unmakeMove(White, m);
        return open;
    };
    EXPECT_FALSE(gateForNextMove()) << "the engine's last move was searched";
    // A mark on one of the two entries before the root move is enough to open the gate: first the
    // engine's own entry is tried, then the opponent's alone.
    mainSearch.gameHistory[3].fromBook = 1;
    EXPECT_TRUE(gateForNextMove());
    mainSearch.gameHistory[3].fromBook = 0;
    mainSearch.gameHistory[4].fromBook = 1;  // what the entry of the opponent's move might carry
    EXPECT_TRUE(gateForNextMove());

    // Half-move 59 is looked up, 60 is not.
    mainSearch.gameHistory[3].fromBook = mainSearch.gameHistory[4].fromBook = 1;
    // The counter is set without playing moves; with 58 half-moves behind it, the move tried is
    // number 59. Both earlier entries are marked, so the limit alone decides.
    mainSearch.pos.gameCount = 58;
    mainSearch.gameHistory[57].fromBook = mainSearch.gameHistory[58].fromBook = 1;
    EXPECT_TRUE(gateForNextMove());
    mainSearch.pos.gameCount = 59;
    mainSearch.gameHistory[58].fromBook = mainSearch.gameHistory[59].fromBook = 1;
    // Now the move tried is half-move 60, and the marks no longer help.
    EXPECT_FALSE(gateForNextMove());
}

// The expected weights are paired with move keys rather than with places, since the weighing sorts
// the list.
struct WeightCase {
    const char* name;
    std::vector<BookCandidate> candidates;
    bool good;
    std::vector<std::pair<int, int>> weights;  // moveKey, weight
};

TEST_F(BookTest, Weights) {
    // The expected figures follow the share of games in per cent, scaled by 100 plus the
    // performance above the average, held between 0 and 200. With 10 of 20 games the share is 50:
    // a performance 100 above the average gives 50 * 200 / 100 = 100, and 100 below gives 0. A
    // negative score difference lowers the scale: at -30, 50 * 70 / 100 = 35, halved to 17 beside
    // a good move. The average counts games, so 1000 at 2500 and 5 at 2900 give 2501, and 99 * 99
    // / 100 = 98.
    const WeightCase cases[] = {
        // One candidate: avg is its own performance, so w = 100 + min(scoreDiff, 0).
        {"one candidate", {candidate(E2E4, 10, 2500, 0)}, true, {{E2E4, 100}}},
        {"one candidate losing a little", {candidate(E2E4, 10, 2500, -15)}, true, {{E2E4, 85}}},
        {"one candidate far below the root", {candidate(E2E4, 10, 2500, -130)}, false, {{E2E4, 0}}},
        // 5 of 1005 games is under 1%.
        {"under one per cent",
         {candidate(E2E4, 1000, 2500, 0), candidate(D2D4, 5, 2900, 0)},
         true,
         {{E2E4, 98}, {D2D4, 0}}},
        // Better performance weighs more: avg = (2600 + 2400) / 2 = 2500.
        {"performance",
         {candidate(E2E4, 10, 2600, 0), candidate(D2D4, 10, 2400, 0)},
         true,
         {{E2E4, 100}, {D2D4, 0}}},
        {"capped at 200",
         {candidate(E2E4, 10, 2900, 0), candidate(D2D4, 10, 2100, 0)},
         true,
         {{E2E4, 100}, {D2D4, 0}}},
        // c2c4 well below the root is dropped when another move is good...
        {"c2c4 dropped", {candidate(C2C4, 10, 2500, -60), candidate(E2E4, 10, 2500, 0)}, true, {{C2C4, 0}, {E2E4, 50}}},
        // ...but not when no move is.
        {"c2c4 kept", {candidate(C2C4, 10, 2500, -60), candidate(E2E4, 10, 2500, -30)}, false, {{C2C4, 20}, {E2E4, 35}}},
        {"c2c4 close to the root", {candidate(C2C4, 10, 2500, -50)}, true, {{C2C4, 25}}},
        // Adjustments by the check search.
        {"halved below a good move", {candidate(E2E4, 10, 2500, -30), candidate(D2D4, 10, 2500, 0)}, true,
         {{E2E4, 17}, {D2D4, 50}}},
        {"plus 20 well above the root", {candidate(E2E4, 10, 2500, 45), candidate(D2D4, 10, 2500, 0)}, true,
         {{E2E4, 70}, {D2D4, 50}}},
        {"plus 10 above the root", {candidate(E2E4, 10, 2500, 25), candidate(D2D4, 10, 2500, 0)}, true,
         {{E2E4, 60}, {D2D4, 50}}},
        {"no plus from 90 on", {candidate(E2E4, 10, 2500, 25)}, true, {{E2E4, 100}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // weighBookCandidates works on the global list, so the candidates of the last case have to
        // go first.
        clearBookCandidates();
        for (const auto& cand : c.candidates) book.bookCandidates[book.bookCandidateCount++] = cand;
        book.goodCandidateFound = c.good ? 1 : 0;
        weighBookCandidates();
        for (auto [key, w] : c.weights) EXPECT_EQ(weightOf(key), w) << key;
        // Ordered by weight, and the drawn one has weight.
        int selected = 0;
        for (int i = 0; i < book.bookCandidateCount; ++i) {
            if (i > 0) {
                EXPECT_GE(book.bookCandidates[i - 1].weight, book.bookCandidates[i].weight);
            }
            // Which candidate is drawn isn't fixed, so the test checks what has to hold for
            // whichever one it is.
            if (book.bookCandidates[i].selected) {
                ++selected;
                EXPECT_GT(book.bookCandidates[i].weight, 0);
            }
        }
        int sum = 0;
        for (int i = 0; i < book.bookCandidateCount; ++i) sum += book.bookCandidates[i].weight;
        // If the weights add up to 0, as for the lone candidate 130 below the root, there is
        // nothing to draw and no mark is set.
        EXPECT_EQ(selected, sum > 0 ? 1 : 0);
    }
}

TEST_F(BookTest, OrderingExchangesOnlyStrictlyGreater) {
    // Equal weights keep their places; the ordering is the exchange sort.
    setCandidates({candidate(1, 10, 2500, 0), candidate(2, 10, 2500, 0), candidate(3, 10, 2700, 0)}, true);
    // The third candidate has the highest performance. It changes places with the first, which
    // lands at the end, while the second stays in the middle; a stable sort would give 3, 1, 2
    // instead.
    weighBookCandidates();
    EXPECT_EQ(book.bookCandidates[0].moveKey, 3);
    EXPECT_EQ(book.bookCandidates[1].moveKey, 2);
    EXPECT_EQ(book.bookCandidates[2].moveKey, 1);
}

// With no weight nothing is drawn and the selected mark stays 0, yet the candidate is neither
// removed nor moved from the front.
TEST_F(BookTest, OnlyCandidateIsPlayedEvenWithWeightZero) {
    setCandidates({candidate(E2E4, 10, 2500, -130)}, false);
    weighBookCandidates();
    orderBookCandidatesBySelection();
    EXPECT_EQ(book.bookCandidates[0].weight, 0);
    EXPECT_EQ(book.bookCandidates[0].selected, 0);
    EXPECT_EQ(book.bookCandidates[0].moveKey, E2E4);
}

TEST_F(BookTest, DrawnCandidateComesFirst) {
    setCandidates({candidate(E2E4, 10, 2500, 0), candidate(D2D4, 10, 2500, 0)}, true);
    weighBookCandidates();
    // The marks are overwritten by hand so that the outcome doesn't hang on the draw. The second
    // place is taken because a candidate drawn in the first would not have to move.
    book.bookCandidates[0].selected = 0;
    book.bookCandidates[1].selected = 1;
    // Read before the ordering, which changes the places.
    const int drawn = book.bookCandidates[1].moveKey;
    orderBookCandidatesBySelection();
    EXPECT_EQ(book.bookCandidates[0].moveKey, drawn);
}

TEST_F(BookTest, CheckSearchDropsALosingCandidate) {
    // 1. e4 d5: 2. Qg4 loses the queen to Bxg4, 2. Nc3 keeps the balance.
    play("e2", "e4");
    play("d7", "d5");
    // The next root move is entry 3, so the gate looks at entry 1 for the engine's last move.
    // Without the mark the ModeThink run below would pass over the book for the wrong reason.
    mainSearch.gameHistory[1].fromBook = 1;  // the engine's first move came from the book
    // By its record the queen move looks far better, 9 wins in 10 games against 5, so the figures
    // give no reason to drop it; the score of the check search does.
    openBook({after("d1", "g4", 9, 1, 0), after("b1", "c3", 5, 5, 0)});
    std::string out = run(ModeBook);
    // The losing move is taken out of the list, not just given weight 0.
    ASSERT_EQ(book.bookCandidateCount, 1);
    EXPECT_EQ(book.bookCandidates[0].moveKey, moveKeyOf(square("b1"), square("c3")));
    EXPECT_GE(book.bookCandidates[0].scoreDiff, -20) << "nothing is lost";
    EXPECT_EQ(book.goodCandidateFound, 1);
    EXPECT_NE(out.find("( b1c3 )"), std::string::npos) << out;

    // With only the losing move in the book the engine searches.
    openBook({after("d1", "g4", 9, 1, 0)});
    out = run(ModeThink);
    // An empty list makes the engine fall back on its own search: the book marks are 0, and the
    // move played carries a search depth.
    EXPECT_EQ(book.bookCandidateCount, 0);
    EXPECT_EQ(book.fromBook, 0);
    EXPECT_EQ(mainSearch.gameHistory[mainSearch.pos.gameCount].fromBook, 0);
    EXPECT_GT(mainSearch.gameHistory[mainSearch.pos.gameCount].depth, 0);
}

TEST_F(BookTest, ListingText) {
    openBook({after("e2", "e4", 10, 5, 5, 2300, 2400)});
    std::string out = run(ModeBook);
    // Stops the test on failure, because the reference below needs slot 0 to be filled.
    ASSERT_EQ(book.bookCandidateCount, 1);
    const BookCandidate& c = book.bookCandidates[0];
    char expected[600];
    // The weight is taken from the candidate itself, since the test doesn't fix the score
    // difference that the check search finds. The 62 per cent is 25 * 50 / 20 cut to a whole
    // number.
    std::snprintf(expected, sizeof expected,
                  "\tThis position was found in    20 games.\n"
                  "\tSuggested move ( e2e4 ) was played in    20 games by players\n"
                  "\twith an average rating of 2300 ELO (opponents: 2400 ELO).\n"
                  "\tWhite scores   10+    5=    5- (= 62%%, performance %4d ELO).\n"
                  "\tBrennik would play the move with a probability of %2d%%.\n\n",
                  RatingTable[62] + 2400, int(c.weight));
    EXPECT_EQ(out, expected);
    // A single candidate has the whole share, so a score 15 below the root would give 85, and a
    // score above it adds nothing.
    EXPECT_EQ(c.weight, std::max(0, 100 + std::min<int>(c.scoreDiff, 0)));
    EXPECT_EQ(mainSearch.pos.gameCount, 0) << "listing plays nothing";
    EXPECT_EQ(mainSearch.pos.sideToMove, White);

    // Nothing in the book: nothing printed.
    openBook({});
    EXPECT_EQ(run(ModeBook), "");
}

TEST_F(BookTest, BookMoveIsPlayedWithoutASearch) {
    openBook({after("e2", "e4", 10, 5, 5)});
    // A larger depth than the default gives a search made by mistake room to show in the node
    // count below.
    std::string out = run(ModeThink, 6);
    EXPECT_EQ(out, "1. ... e2e4\n");
    EXPECT_EQ(mainSearch.gameHistory[1].move, E2E4);
    EXPECT_EQ(mainSearch.gameHistory[1].fromBook, 1);
    // Depth 0 in the history tells a book move from a searched one.
    EXPECT_EQ(mainSearch.gameHistory[1].depth, 0);
    EXPECT_EQ(mainSearch.pos.sideToMove, Black);
    // The check search is all the searching there was.
    EXPECT_LT(mainSearch.nodeCount, 200u);
}

TEST_F(BookTest, MoreCandidatesThanTheListHoldsAreDropped) {
    clearBookCandidates();
    // Setting the count alone makes the list look full; the entries themselves stay cleared.
    book.bookCandidateCount = MaxBookCandidates;
    openBook({after("e2", "e4", 10, 5, 5)});
    const Move m = findMove("e2", "e4");
    mainSearch.makeMove(White, m);
    // The move does have a record, so the full list is the reason that nothing is added.
    consultBookMove(mainSearch, White, m.from, m.to, 0);
    mainSearch.unmakeMove(White, m);
    EXPECT_EQ(book.bookCandidateCount, MaxBookCandidates);
    // Slots count from 0, so MaxBookCandidates is one past the last of them.
    EXPECT_EQ(bookProbe(mainSearch, m.from, m.to, MaxBookCandidates, White), 0);
}

}  // namespace
}  // namespace brennik::test
