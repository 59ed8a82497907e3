// The book, the learning file and the choice of protocol under UCI: the
// book's from-the-start rule across the "position" lines of one game,
// learning records written as an xboard game writes them, and one game
// played through both faces, which must think and play alike.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "game/book_fixture.h"
#include "uci/uci_session.h"

namespace brennik::test {
namespace {

const std::string BookString = "info string book move ";

class UciBookTest : public ::testing::Test {
protected:
    void SetUp() override {
        EngineRun r = prepareBookFolder(dir, {BookFixturePgn, BookFixtureMoreGames});
        ASSERT_EQ(r.status, 0) << r.err;
    }
    static bool searched(const std::string& out) { return !infoLines(out).empty(); }
    TempDir dir;
};

TEST_F(UciBookTest, BookMovesUntilTheEngineLeavesTheBook) {
    UciSession s(dir.path());
    ASSERT_TRUE(s.identified);
    EXPECT_NE(s.output().find("option name OwnBook type check default true\n"), std::string::npos);
    // From the start position the first move comes from the book, unsearched.
    std::string out = s.search("ucinewgame\nposition startpos", "go wtime 60000 btime 60000");
    const std::set<std::string> firstMoves = {"e2e4", "g1f3", "c2c4", "e2e3", "b1c3"};
    EXPECT_TRUE(firstMoves.count(s.best)) << out;
    EXPECT_NE(out.find(BookString + s.best + "\n"), std::string::npos) << out;
    EXPECT_FALSE(searched(out)) << out;

    // As black, move by move as a GUI sends the game: 1...f6 is the book's
    // only reply to 1. e3; 2...g6 after 2. Qh5+ is not in it and is
    // searched; after 3. Qd1 the book knows 3...e5, but the engine has left
    // it for good.
    const std::string game = "position startpos moves e2e3";
    out = s.search("ucinewgame\n" + game, "go depth 6");
    EXPECT_EQ(s.best, "f7f6");
    EXPECT_NE(out.find(BookString + "f7f6\n"), std::string::npos) << out;
    EXPECT_FALSE(searched(out)) << out;
    out = s.search(game + " f7f6 d1h5", "go depth 6");
    EXPECT_EQ(s.best, "g7g6");
    EXPECT_TRUE(searched(out)) << out;
    EXPECT_EQ(out.find(BookString), std::string::npos) << out;
    out = s.search(game + " f7f6 d1h5 g7g6 h5d1", "go depth 6");
    EXPECT_TRUE(searched(out)) << out;
    EXPECT_EQ(out.find(BookString), std::string::npos) << out;

    // The same position reached from a FEN is no game from the start, and
    // neither is the start position given as a FEN.
    for (const char* position : {"position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
                                 "position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 moves e2e3"}) {
        out = s.search(std::string("ucinewgame\n") + position, "go depth 6");
        EXPECT_TRUE(searched(out)) << position << "\n" << out;
        EXPECT_EQ(out.find(BookString), std::string::npos) << out;
    }
    // Without the book option the start position is searched.
    out = s.search("setoption name OwnBook value false\nucinewgame\nposition startpos", "go depth 6");
    EXPECT_TRUE(searched(out)) << out;
    EXPECT_EQ(out.find(BookString), std::string::npos) << out;
    EXPECT_EQ(s.quit(), 0);
}

// One "info" or thinking line reduced to what both faces print alike.
struct Thought {
    int depth;
    long long nodes;
    std::string score, pv;  // score empty for an iteration's opening line under UCI
    bool operator==(const Thought&) const = default;
};

std::vector<Thought> uciThoughts(const std::string& out) {
    std::vector<Thought> t;
    const std::regex re(R"((^|\n)info depth (\d+)(?: seldepth \d+ score cp (-?\d+)(?: (?:upper|lower)bound)?)? time \d+ nodes (\d+) nps \d+(?: hashfull \d+)?(?: pv ([^\n]*))?)");
    for (std::sregex_iterator it(out.begin(), out.end(), re), end; it != end; ++it) {
        // The xboard face leaves out the first two iterations (depths 4 and
        // 5) that a UCI GUI hears.
        if (std::stoi((*it)[2]) < 6) continue;
        t.push_back({std::stoi((*it)[2]), std::stoll((*it)[4]), (*it)[3], (*it)[5]});
    }
    return t;
}

std::vector<Thought> xboardThoughts(const std::string& out, const std::vector<Thought>& uci) {
    std::vector<Thought> t;
    const std::regex re(R"((^|\n)(\d+) (-?\d+) \d+ (\d+) ([^\n]*?) ?(?=\n))");
    for (std::sregex_iterator it(out.begin(), out.end(), re), end; it != end; ++it) {
        Thought x{std::stoi((*it)[2]), std::stoll((*it)[4]), (*it)[3], (*it)[5]};
        // UCI leaves out the score and line of an iteration's opening line.
        if (t.size() < uci.size() && uci[t.size()].score.empty()) x.score = x.pv = "";
        t.push_back(x);
    }
    return t;
}

// Four moves, the engine playing both sides, through the xboard face and
// through the UCI face in two fresh folders: the same moves after the same
// thinking (depths, scores, node counts, lines), and the same learning file.
TEST(UciSideBySide, BothFacesThinkAndPlayAlikeAndLearnTheSame) {
    TempDir xboardDir, uciDir;
    xboardDir.write("brennik.ini", configWith({}));
    uciDir.write("brennik.ini", configWith({}));

    std::vector<std::string> xboardMoves, xboardTexts;
    {
        PlaySession s(xboardDir.path());
        s.send("xboard\nnew\neasy\nsd 3\npost\n");
        for (int i = 1; i <= 4; ++i) {
            s.send("go\n");
            std::smatch m = s.waitFor(std::to_string(i) + R"(\. \.\.\. (\S+)\n)");
            ASSERT_FALSE(m.empty()) << s.output();
            xboardMoves.push_back(m.str(1));
            xboardTexts.push_back(m.prefix());
        }
        s.send("quit\n");
        EXPECT_EQ(s.finish(), 0);
    }
    {
        UciSession s(uciDir.path());
        std::string position = "position startpos";
        for (int i = 0; i < 4; ++i) {
            const std::string out = s.search(i == 0 ? "ucinewgame\n" + position : position, "go depth 7");
            ASSERT_NE(out, "") << s.output();
            EXPECT_EQ(s.best, xboardMoves[size_t(i)]) << "move " << i + 1;
            const std::vector<Thought> uci = uciThoughts(out);
            ASSERT_FALSE(uci.empty()) << out;
            EXPECT_EQ(xboardThoughts(xboardTexts[size_t(i)], uci), uci) << "move " << i + 1 << "\n"
                                                                      << xboardTexts[size_t(i)] << "\n" << out;
            position += (i == 0 ? " moves " : " ") + s.best;
        }
        EXPECT_EQ(s.quit(), 0);
    }
    const std::string learned = xboardDir.read("BRENNIK.LRN");
    EXPECT_EQ(learned.size(), 80u) << "a header and four records";
    EXPECT_EQ(uciDir.read("BRENNIK.LRN"), learned);
}

// Only a first line that is exactly "uci" chooses UCI; with any other the
// run is the xboard conversation.
TEST(UciSideBySide, OnlyAFirstLineUciChoosesUci) {
    struct Case {
        const char* input;
        bool uci;
    } cases[] = {
        {"uci\nisready\nquit\n", true},
        {"\n\nuci\nisready\nquit\n", true},
        {"uci\r\nisready\r\nquit\r\n", true},
        {"xboard\nuci\nnew\nsd 2\ngo\nquit\n", false},
        {"UCI\nnew\nsd 2\ngo\nquit\n", false},
        {"ucinewgame\nnew\nsd 2\ngo\nquit\n", false},
        {"uci x\nnew\nsd 2\ngo\nquit\n", false},
        {"new\nsd 2\ngo\nuci\nquit\n", false},
    };
    for (const Case& c : cases) {
        TempDir dir;
        dir.write("brennik.ini", configWith({{7, "LEARNING [ON or OFF]=OFF"}}));
        EngineRun r = runEngine(dir.path(), c.input);
        EXPECT_EQ(r.status, 0) << c.input;
        if (c.uci) {
            EXPECT_NE(r.out.find("uciok\n"), std::string::npos) << c.input << r.out;
            EXPECT_NE(r.out.find("readyok\n"), std::string::npos) << c.input << r.out;
        } else {
            EXPECT_EQ(r.out.find("id name"), std::string::npos) << c.input << r.out;
            EXPECT_EQ(r.out.find("uciok"), std::string::npos) << c.input << r.out;
            EXPECT_EQ(r.out.find("info "), std::string::npos) << c.input << r.out;
            EXPECT_NE(r.out.find("1. ... "), std::string::npos) << c.input << r.out;
        }
    }
}

}  // namespace
}  // namespace brennik::test
