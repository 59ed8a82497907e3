// The engine with a book built from the test games, driven as a GUI drives
// it: "bk", book moves played without a search, leaving the book for good,
// and the set-up positions and analysis that never use it.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "game/book_fixture.h"
#include "shell/engine_process.h"
#include "shell/play_session.h"

namespace brennik::test {
namespace {

// A thinking line: depth, score, time, nodes.
const std::string Thinking = R"((^|\n)\d+ -?\d+ \d+ \d+ )";

class PlayBookTest : public ::testing::Test {
protected:
    void SetUp() override {
        EngineRun r = prepareBookFolder(dir, {BookFixturePgn, BookFixtureMoreGames});
        ASSERT_EQ(r.status, 0) << r.err;
    }

    // The output up to and including the announcement of the engine's move
    // number n; empty when it did not come.
    static std::string upToMove(PlaySession& s, int n, double seconds = 60) {
        std::smatch m = s.waitFor(std::to_string(n) + R"(\. \.\.\. ([a-h][1-8][a-h][1-8][qrbn]?)\n)", seconds);
        return m.empty() ? "" : m.prefix().str() + m.str(0);
    }
    static std::string moveIn(const std::string& text) {
        std::smatch m;
        return std::regex_search(text, m, std::regex(R"(\. \.\.\. (\S+)\n)")) ? m.str(1) : "";
    }
    static bool searched(const std::string& text) { return std::regex_search(text, std::regex(Thinking)); }
    // Sends the opponent's move and checks the engine's answer (its move
    // number n) and whether it thought about it.
    static void expectReply(PlaySession& s, const std::string& lines, int n, const std::string& move, bool thought) {
        s.send(lines);
        const std::string reply = upToMove(s, n);
        ASSERT_NE(reply, "") << s.output();
        if (!move.empty()) {
            EXPECT_EQ(moveIn(reply), move) << reply;
        }
        EXPECT_EQ(searched(reply), thought) << reply;
    }

    TempDir dir;
};

TEST_F(PlayBookTest, BkPrintsTheBestWeightedCandidate) {
    PlaySession s(dir.path());
    // The engine answers 1. e4 from the book; with 2. Nf3 entered in force
    // mode, black's only book move is 2...Nc6, reached by two games.
    s.send("new\ne2e4\n");
    ASSERT_EQ(moveIn(upToMove(s, 2)), "e7e5");
    s.send("force\ng1f3\nbk\n");
    std::smatch m = s.waitFor(R"(\tBrennik would play the move with a probability of ( ?\d+)%\.\n\n)");
    ASSERT_FALSE(m.empty()) << s.output();
    EXPECT_EQ(m.prefix().str().substr(m.prefix().str().rfind("\tThis")),
              "\tThis position was found in     2 games.\n"
              "\tSuggested move ( b8c6 ) was played in     2 games by players\n"
              "\twith an average rating of 2200 ELO (opponents: 2500 ELO).\n"
              "\tBlack scores    1+    0=    1- (= 50%, performance 2500 ELO).\n");
    // One candidate: the weight is 100 less what the check search loses.
    EXPECT_LE(std::stoi(m.str(1)), 100);
    s.send("quit\n");
    EXPECT_EQ(s.finish(), 0);
}

TEST_F(PlayBookTest, BookMovesArePlayedWithoutASearch) {
    {
        PlaySession s(dir.path());
        s.send("new\ngo\n");
        std::string first = upToMove(s, 1);
        const std::set<std::string> bookMoves = {"e2e4", "g1f3", "c2c4", "e2e3", "b1c3"};
        EXPECT_TRUE(bookMoves.count(moveIn(first))) << first;
        EXPECT_FALSE(searched(first)) << first;
        s.send("quit\n");
        EXPECT_EQ(s.finish(), 0);
    }
    // As black, through the transposition: both replies are the only book
    // moves.
    PlaySession s(dir.path());
    expectReply(s, "new\ne2e4\n", 2, "e7e5", false);
    expectReply(s, "g1f3\n", 4, "b8c6", false);
    s.send("quit\n");
    EXPECT_EQ(s.finish(), 0);
}

TEST_F(PlayBookTest, OnceOutOfTheBookTheEngineStaysOut) {
    // After 1. e3 f6 2. Qh5+ the engine's only move g6 is not in the book
    // and is searched; after 3. Qd1 the book knows 3...e5, but the engine
    // left it and searches again.
    EngineRun show = runProgram(BRENNIK_TOOL_PATH, dir.path(),
                                {"book", "show", "rnbqkbnr/ppppp2p/5pp1/8/8/4P3/PPPP1PPP/RNBQKBNR b KQkq - 1 3"}, "");
    ASSERT_NE(show.out.find("\ne7e5 "), std::string::npos) << show.out;

    PlaySession s(dir.path());
    expectReply(s, "easy\nsd 2\nnew\ne2e3\n", 2, "f7f6", false);
    expectReply(s, "d1h5\n", 4, "g7g6", true);
    expectReply(s, "h5d1\n", 6, "", true);
    s.send("quit\n");
    EXPECT_EQ(s.finish(), 0);
}

TEST_F(PlayBookTest, SetUpGamesNeverUseTheBook) {
    {
        // The start position itself, but set up in edit mode.
        PlaySession s(dir.path());
        s.send("easy\nsd 2\nnew\nedit\n.\ngo\n");
        std::string first = s.waitFor(R"(\d+\. \.\.\. \S+\n)").prefix().str();
        EXPECT_TRUE(searched(first)) << s.output();
        s.send("quit\n");
        EXPECT_EQ(s.finish(), 0);
    }
    // The start position from the command line.
    EngineRun r = runEngine(dir.path(), "", {"setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"}, 60);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("1. ... "), std::string::npos) << r.out;
    EXPECT_TRUE(searched(r.out)) << r.out;
}

TEST_F(PlayBookTest, AnalysisSearchesButBkLists) {
    PlaySession s(dir.path());
    s.send("new\nanalyze\n");
    // The analysis runs a search at the start position, book or not.
    ASSERT_TRUE(s.sees(Thinking)) << s.output();
    s.send("bk\n");
    // Every first move of the book games is accepted by the check search.
    EXPECT_TRUE(s.sees("\tThis position was found in     7 games.\n")) << s.output();
    s.send("exit\nquit\n");
    EXPECT_EQ(s.finish(), 0);
    EXPECT_EQ(s.output().find(". ... "), std::string::npos) << "analysis plays nothing";
}

}  // namespace
}  // namespace brennik::test
