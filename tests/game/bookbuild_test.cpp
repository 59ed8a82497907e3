// Building the book from a small PGN file made for the test: transpositions
// into one position, a position repeated within a game, games skipped for a
// missing result, a set-up position or an illegal move, and the PGN clutter
// of real databases. The files are read back record by record, and through
// "brennik-tool book show" as a user would.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "board/board.h"
#include "game/book.h"
#include "game/book_fixture.h"
#include "game/bookbuild.h"
#include "search/search_fixture.h"
#include "shell/engine_process.h"
#include "shell/mainsearch.h"
#include "shell/startup.h"

namespace brennik::test {


namespace {

// Builds a book from the fixture games in a temporary directory and reads both output files back
// to check them. A test calls build first, which runs the builder, collects its messages and
// decodes the files; a position is then looked up by playing its moves on the engine's board and
// matching the lock. The later tests run the command-line tool in the same directory and compare
// its text and exit status. A call of build replaces the decoded data, and a lookup moves the
// board.
class BookBuildTest : public SearchTest {
protected:
    struct Entry {
        uint32_t key;
        int32_t record;
    };

    void SetUp() override {
        SearchTest::SetUp();
        fillRatingTable();
        dir.write("games.pgn", BookFixturePgn);
    }

    // The options come by value, so the paths can be filled in without touching the caller's copy.
    // The files are read back even after a failed build, so the members show what is in the
    // directory now.
    bool build(BookBuildOptions options, std::string* messages = nullptr) {
        options.files = {(dir / "games.pgn").string()};
        options.outDir = dir.path().string();
        FILE* log = std::tmpfile();
        bool ok = buildBook(options, summary, log);
        // The stream was just written, and C asks for a repositioning before it is read.
        std::rewind(log);
        std::string text;
        char buf[512];
        while (std::fgets(buf, sizeof buf, log)) text += buf;
        std::fclose(log);
        if (messages) *messages = text;
        readBack();
        return ok;
    }

    void readBack() {
        index.clear();
        records.clear();
        const std::string ind = dir.read("BRbook.ind"), dat = dir.read("BRbook.dat");
        // Stops before a part entry at the end. The full sizes are kept further down, so a test
        // can still notice such a rest.
        for (size_t i = 0; i + 8 <= ind.size(); i += 8) {
            // Plain char may be signed, and a byte from 0x80 on would then fill the higher bytes
            // with ones.
            const auto* p = reinterpret_cast<const unsigned char*>(ind.data() + i);
            // The highest byte is made unsigned before the shift, because as an int a value from
            // 0x80 on would be shifted into the sign bit.
            index.push_back({uint32_t(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24),
                             int32_t(p[4] | p[5] << 8 | p[6] << 16 | uint32_t(p[7]) << 24)});
        }
        for (size_t i = 0; i + 24 <= dat.size(); i += 24)
            records.push_back(decodeBookRecord(reinterpret_cast<const unsigned char*>(dat.data() + i)));
        indexBytes = ind.size();
        dataBytes = dat.size();
    }

    // Plays the moves (coordinates) from the start position.
    void playLine(const std::vector<const char*>& moves) {
        // Starts over on each call, so the lines of two lookups don't add up.
        mainSearch.setStartPosition();
        mainSearch.pos.ply = 1;
        for (const char* m : moves) {
            std::string t(m);
            play(t.substr(0, 2).c_str(), t.substr(2, 2).c_str());
        }
    }
    // Plays the line on the engine's own board and compares the lock, so the builder's keys are
    // held against those the engine would look up. The scan needs no sorted index. The pointer
    // goes into index and is good until the next readBack.
    const Entry* entryAfter(const std::vector<const char*>& moves) {
        playLine(moves);
        for (const auto& e : index)
            if (e.key == mainSearch.pos.hashLock) return &e;
        return nullptr;
    }
    bool inBook(const std::vector<const char*>& moves) { return entryAfter(moves) != nullptr; }

    TempDir dir;
    BookBuildSummary summary;
    std::vector<Entry> index;
    std::vector<BookRecord> records;
    size_t indexBytes = 0, dataBytes = 0;
};

// A rating is the average over the games that give a number, rounded down, and 0 if none does.
struct Expected {
    const char* name;
    std::vector<const char*> moves;
    uint32_t white, black, draws;
    uint16_t whiteRating, blackRating, side;
};

TEST_F(BookBuildTest, CountsEachGameOncePerPosition) {
    std::string messages;
    ASSERT_TRUE(build({}, &messages));
    EXPECT_EQ(summary.gamesRead, 8u);
    // Games 1, 2, 3, 7 and 8 count; 4, 5 and 6 do not.
    EXPECT_EQ(summary.gamesUsed, 5u);
    EXPECT_EQ(summary.gamesSkipped, 3u);
    EXPECT_NE(messages.find("game 4 skipped: no decisive or drawn result (*)"), std::string::npos) << messages;
    EXPECT_NE(messages.find("game 5 skipped: starts from another position"), std::string::npos) << messages;
    EXPECT_NE(messages.find("game 6 skipped: illegal move 2. Ke3"), std::string::npos) << messages;

    // The start position has five games: white won 1 and 8, black won 2 and 7, and 3 was drawn.
    // White's ratings give (2400 + 2600 + 2000) / 3 = 2333 and black's (2200 + 2100 + 1900) / 3 =
    // 2066, with unrated players left out of the divisor. The single game after 1. e4 also shows
    // that game 6 adds nothing, not even its moves before the illegal one.
    const Expected cases[] = {
        // Games 1 and 2 meet after four half-moves.
        {"transposed", {"e2e4", "e7e5", "g1f3", "b8c6"}, 1, 1, 0, 2500, 2200, White},
        {"transposed, later", {"e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "f8c5"}, 1, 1, 0, 2500, 2200, White},
        {"game 1 alone", {"e2e4"}, 1, 0, 0, 2400, 2200, Black},
        {"game 2 alone", {"g1f3", "b8c6"}, 0, 1, 0, 2600, 0, White},
        // Game 3 passes it twice, game 2 once.
        {"repeated in a game", {"g1f3"}, 0, 1, 1, 2300, 2100, Black},
        {"start", {}, 2, 2, 1, 2333, 2066, White},
        // Game 7 counts by its Result tag; games 7 and 8 share 1. c4.
        {"without a result token", {"c2c4", "e7e5", "b1c3"}, 0, 1, 0, 0, 1900, Black},
        {"two games, one rated", {"c2c4"}, 1, 1, 0, 0, 1900, Black},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Entry* e = entryAfter(c.moves);
        ASSERT_NE(e, nullptr);
        // at throws on a number outside the data, so a wrong index entry ends the test instead of
        // reading past the vector.
        const BookRecord& r = records.at(size_t(e->record));
        EXPECT_EQ(r.whiteWins, c.white);
        EXPECT_EQ(r.blackWins, c.black);
        EXPECT_EQ(r.draws, c.draws);
        EXPECT_EQ(r.whiteRating, c.whiteRating);
        EXPECT_EQ(r.blackRating, c.blackRating);
        EXPECT_EQ(r.sideToMove, c.side);
    }
    // Nothing of the variations, the skipped games or the escape line.
    EXPECT_FALSE(inBook({"e2e4", "e7e5", "g1f3", "d7d6"}));
    EXPECT_FALSE(inBook({"d2d4"}));
    // The illegal Ke3 of game 6 must not be read as a king move to e2 either.
    EXPECT_FALSE(inBook({"e2e4", "e7e5", "e1e2"}));

    // Distinct positions: game 1 seven, game 2 three more, game 3 two more,
    // game 7 three more, game 8 one more.
    EXPECT_EQ(summary.positionsWritten, 16u);
    EXPECT_EQ(index.size(), 16u);
    // Exact sizes rule out a heading or left-over bytes in the two files.
    EXPECT_EQ(indexBytes, 16u * 8);
    EXPECT_EQ(dataBytes, 16u * 24);
    // The index ascends by key without repeats; record i belongs to entry i.
    for (size_t i = 0; i < index.size(); ++i) {
        if (i > 0) {
            EXPECT_LT(index[i - 1].key, index[i].key);
        }
        EXPECT_EQ(index[i].record, int32_t(i));
        EXPECT_EQ(records[i].key, index[i].key);
    }
}

TEST_F(BookBuildTest, PliesAndMinimumGames) {
    BookBuildOptions o;
    // The position after the second half-move is kept, the one after the third is not.
    o.plies = 2;
    ASSERT_TRUE(build(o));
    EXPECT_TRUE(inBook({"e2e4", "e7e5"}));
    EXPECT_FALSE(inBook({"e2e4", "e7e5", "g1f3"}));

    // Fresh options bring the default depth back, so the minimum alone is under test. The new
    // build replaces the first book in the same directory.
    o = BookBuildOptions{};
    o.minGames = 2;
    ASSERT_TRUE(build(o));
    EXPECT_TRUE(inBook({"e2e4", "e7e5", "g1f3", "b8c6"}));
    // Game 3 passes this position twice but counts once; game 2 supplies the second game.
    EXPECT_TRUE(inBook({"g1f3"}));
    EXPECT_TRUE(inBook({"c2c4"}));
    EXPECT_FALSE(inBook({"e2e4"}));
    EXPECT_FALSE(inBook({"g1f3", "b8c6"}));
}

// Runs the tool as a separate program on the book just built. Without --dir it finds the book in
// the directory it is started in.
TEST_F(BookBuildTest, ShowListsTheMovesInTheBook) {
    ASSERT_TRUE(build({}));
    const std::string d = dir.path().string();
    EngineRun r = runProgram(BRENNIK_TOOL_PATH, dir.path(), {"book", "show"}, "");
    ASSERT_EQ(r.status, 0) << r.err;
    // Generation order: knights before pawns; white's mover rating, black's
    // as the opponents'.
    char expected[1024];
    // The score is (draws + 2 * wins) * 50 / games: 25 for g1f3 with a draw and a loss, 100 for
    // e2e4 and 50 for c2c4. The table's value for it is added to the opponents' rating.
    std::snprintf(expected, sizeof expected,
                  "move     games   white   draws   black rating opponents performance\n"
                  "g1f3         2       0       1       1   2300      2100 %11d\n"
                  "e2e4         1       1       0       0   2400      2200 %11d\n"
                  "c2c4         2       1       0       1      0      1900 %11d\n",
                  RatingTable[25] + 2100, RatingTable[100] + 2200, RatingTable[50] + 1900);
    EXPECT_EQ(r.out, expected);

    // Black to move after 1. e4 e5 2. Nf3: the transposed position, seen
    // from black.
    r = runProgram(BRENNIK_TOOL_PATH, dir.path(),
                   {"book", "show", "--dir", d, "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2"}, "");
    ASSERT_EQ(r.status, 0) << r.err;
    // With black to move, 2200 is the mover's rating and 2500 the opponents'. One win for either
    // side makes 50 per cent.
    std::snprintf(expected, sizeof expected,
                  "move     games   white   draws   black rating opponents performance\n"
                  "b8c6         2       1       0       1   2200      2500 %11d\n",
                  RatingTable[50] + 2500);
    EXPECT_EQ(r.out, expected);

    // The same placement with the wrong side to move finds nothing.
    r = runProgram(BRENNIK_TOOL_PATH, dir.path(),
                   {"book", "show", "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 1 2"}, "");
    // An empty answer still has the heading line.
    EXPECT_EQ(r.out, "move     games   white   draws   black rating opponents performance\n");
}

TEST_F(BookBuildTest, ToolRefusesBadArgumentsAndLeavesNoBook) {
    // Covers missing and malformed values, numbers below 1, unknown words, and paths that can't be
    // used. The pair of a good and a missing file shows that a build with some good input leaves
    // no book either.
    const std::vector<std::vector<std::string>> cases = {
        {"book"},
        {"book", "build"},
        {"book", "build", "--plies"},
        {"book", "build", "--plies", "0", "games.pgn"},
        {"book", "build", "--plies", "x", "games.pgn"},
        {"book", "build", "--min-games", "0", "games.pgn"},
        {"book", "build", "--frobnicate", "games.pgn"},
        {"book", "build", "missing.pgn"},
        {"book", "build", "games.pgn", "missing.pgn"},
        {"book", "build", "--out", "no/such/dir", "games.pgn"},
        {"book", "build", "."},
        {"book", "show", "--dir", "no/such/dir"},
        {"book", "frobnicate"},
    };
    for (const auto& args : cases) {
        std::string all;
        for (const auto& a : args) all += a + " ";
        SCOPED_TRACE(all);
        EngineRun r = runProgram(BRENNIK_TOOL_PATH, dir.path(), args, "");
        // Usage errors and file errors alike end with status 2 and a message on the error stream.
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err, "");
        EXPECT_FALSE(dir.exists("BRbook.ind"));
        EXPECT_FALSE(dir.exists("BRbook.dat"));
        // The .tmp names are checked too, so that a refused build doesn't leave working files
        // behind.
        EXPECT_FALSE(dir.exists("BRbook.ind.tmp"));
        EXPECT_FALSE(dir.exists("BRbook.dat.tmp"));
    }
    // Comes last, since a good build puts a book into the directory and the checks above need it
    // to be absent.
    EngineRun r = runProgram(BRENNIK_TOOL_PATH, dir.path(), {"book", "build", "games.pgn"}, "");
    EXPECT_EQ(r.status, 0) << r.err;
    // 16 positions make 16 * 8 = 128 index bytes and 16 * 24 = 384 data bytes.
    EXPECT_EQ(r.out,
              "games read 8, used 5, skipped 3\npositions seen 16, written 16\n"
              "BRbook.ind 128 bytes, BRbook.dat 384 bytes\n");
    EXPECT_TRUE(dir.exists("BRbook.ind"));
    EXPECT_FALSE(dir.exists("BRbook.ind.tmp"));
}

}  // namespace
}  // namespace brennik::test
