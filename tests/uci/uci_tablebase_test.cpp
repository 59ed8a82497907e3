// The endgame tables through the real engine over UCI: the options listed
// and set (and refused), root moves in positions where the search alone
// plays a drawing or losing move (KQ-KR, KR-KB, KP-KP, KBN-K), the scores a
// win, a draw and a loss announce, tbhits, four threads, bad tables told
// once with the engine going on, and no change at all without a path.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "search/syzygy_tables.h"
#include "uci/uci_checks.h"
#include "uci/uci_session.h"

namespace brennik::test {
namespace {

class UciTablebaseTest : public ::testing::Test {
protected:
    void SetUp() override { dir.write("brennik.ini", configWith({{7, "LEARNING [ON or OFF]=OFF"}})); }
    TempDir dir;
};

int count(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST_F(UciTablebaseTest, OptionsAreListedAndSet) {
    if (!tablebasesBuiltIn()) GTEST_SKIP() << "this build has no Syzygy tables (no Fathom)";
    UciSession s(dir.path());
    ASSERT_TRUE(s.identified);
    for (const char* o : {"option name SyzygyPath type string default <empty>\n",
                          "option name SyzygyProbeDepth type spin default 1 min 1 max 100\n",
                          "option name Syzygy50MoveRule type check default true\n",
                          "option name SyzygyProbeLimit type spin default 7 min 0 max 7\n"})
        EXPECT_NE(s.output().find(o), std::string::npos) << o << s.output();
    const size_t before = s.output().size();
    ASSERT_TRUE(s.ready("setoption name SyzygyProbeDepth value 4\nsetoption name Syzygy50MoveRule value false\n"
                        "setoption name SyzygyProbeLimit value 5\nsetoption name SyzygyProbeDepth value 0\n"
                        "setoption name SyzygyProbeLimit value 8\nsetoption name Syzygy50MoveRule value maybe\n"));
    const std::string said = s.output().substr(before);
    EXPECT_EQ(count(said, "info string"), 3) << said;
    EXPECT_NE(said.find("SyzygyProbeDepth takes a whole number from 1 to 100, not 0"), std::string::npos) << said;
    s.send("uci\n");
    ASSERT_TRUE(s.sees("uciok\n", 30));
    const std::string again = s.output().substr(before);
    for (const char* o : {"SyzygyProbeDepth type spin default 4 ", "Syzygy50MoveRule type check default false",
                          "SyzygyProbeLimit type spin default 5 "})
        EXPECT_NE(again.find(o), std::string::npos) << o << again;
    EXPECT_EQ(s.quit(), 0);
}

// The search alone, at depth 7, plays a move that gives away a win or a
// draw in each (found by playing it against the tables); the tables' moves.
const struct {
    const char* fen;
    const char* score;  // of the announced result
    std::set<std::string> good;
} RootCases[] = {
    // KQ-KR: Qg6 lets the rook go free or stalemate; the king comes closer.
    {"7k/5r2/2K5/8/8/8/8/1Q6 w - - 0 1", "cp 8499", {"c6c5", "c6d5", "c6b6", "c6d6", "b1a1", "b1c1", "b1b2", "b1b3", "b1b4", "b1b5", "b1b6", "b1b7", "b1b8", "b1a2", "b1c2", "b1d3", "b1e4", "b1f5", "b1h1", "b1g1", "b1f1", "b1e1", "b1d1"}},
    // KR-KB: only Kg5 wins; Black to move holds the draw with Kh3 alone.
    {"5b1k/8/R7/8/6K1/8/8/8 w - - 0 1", "cp 8499", {"g4g5"}},
    {"8/8/2b5/8/5K1k/8/4R3/8 b - - 0 1", "cp 0", {"h4h3"}},
    // KP-KP: Kg6 draws, Kh5 wins.
    {"8/8/8/6pk/2P5/4K3/8/8 b - - 0 1", "cp 0", {"h5g6"}},
    {"8/8/6k1/6p1/8/7P/8/3K4 b - - 0 1", "cp 8499", {"g6h5"}},
    // KBN-K: the king must not leave bishop and knight to a fork.
    {"8/8/2K2k2/7B/7N/8/8/8 w - - 0 1", "cp 8499", {"h5d1", "h5e2", "h5f3", "h5e8", "h4g2", "h4f3", "h5g4", "h5g6", "h5f7", "h4g6", "h4f5", "c6d7", "c6c7", "c6b7", "c6b6", "c6b5", "c6c5", "c6d6"}},
};

TEST_F(UciTablebaseTest, RootMovesKeepTheResultAndTheScoreSaysIt) {
    BRENNIK_NEED_TABLES(folder);
    UciSession s(dir.path());
    ASSERT_TRUE(s.ready("setoption name SyzygyPath value " + folder + "\n"));
    EXPECT_NE(s.output().find("info string Syzygy: 70 tables of up to 4 pieces loaded\n"), std::string::npos) << s.output();
    for (const auto& c : RootCases) {
        const std::string position = std::string("position fen ") + c.fen;
        const std::string out = s.search("ucinewgame\n" + position, "go depth 7");
        ASSERT_NE(out, "") << c.fen << "\n" << s.output();
        EXPECT_TRUE(c.good.count(s.best)) << c.fen << ": " << s.best << "\n" << out;
        const std::vector<InfoLine> lines = infoLines(out);
        ASSERT_FALSE(lines.empty()) << out;
        EXPECT_EQ(lines.back().score, c.score) << c.fen << "\n" << out;
        EXPECT_TRUE(std::regex_search(out, std::regex(R"(hashfull \d+ tbhits \d+ pv )"))) << out;
    }
    // A lost position announces the loss; a mate the search finds stays a mate.
    std::string out = s.search("position fen 8/8/8/8/8/5K2/6BN/4k3 b - - 0 1", "go depth 6");
    ASSERT_FALSE(infoLines(out).empty()) << out;
    EXPECT_EQ(infoLines(out).back().score, "cp -8499") << out;
    out = s.search("position fen 7k/8/5K2/8/8/8/8/6Q1 w - - 0 1", "go depth 6");
    ASSERT_FALSE(infoLines(out).empty()) << out;
    EXPECT_EQ(infoLines(out).back().score, "mate 1") << out;
    EXPECT_EQ(s.best, "g1g7");
    // The search probes after captures: a five-piece root with a capture
    // into the tables counts hits.
    out = s.search("position fen 8/8/4k3/8/2r5/8/3QK1P1/8 w - - 0 1", "go depth 8");
    const size_t last = out.rfind(" tbhits ");
    ASSERT_NE(last, std::string::npos) << out;
    EXPECT_GT(std::stoll(out.substr(last + 8)), 0) << out;
    EXPECT_EQ(s.quit(), 0);
}

TEST_F(UciTablebaseTest, FourThreadsProbeAndKeepTheResult) {
    BRENNIK_NEED_TABLES(folder);
    UciSession s(dir.path());
    ASSERT_TRUE(s.ready("setoption name SyzygyPath value " + folder + "\nsetoption name Threads value 4\n"));
    for (const auto& c : RootCases) {
        const std::string out = s.search(std::string("position fen ") + c.fen, "go depth 8");
        ASSERT_NE(out, "") << c.fen << "\n" << s.output();
        EXPECT_TRUE(c.good.count(s.best)) << c.fen << ": " << s.best;
    }
    const std::string out = s.search("position fen 8/8/4k3/8/2r5/8/3QK1P1/8 w - - 0 1", "go depth 9");
    EXPECT_NE(out, "");
    EXPECT_EQ(s.quit(), 0);
}

TEST_F(UciTablebaseTest, BadTablesAreToldOnceAndTheEngineGoesOn) {
    BRENNIK_NEED_TABLES(folder);
    const auto size = std::filesystem::file_size(std::filesystem::path(folder) / "KRvKB.rtbw");
    copyTables(folder, dir / "bad", "KRvKB.rtbw", Spoil::Flip, (long long)(size / 2));
    std::filesystem::create_directories(dir / "empty");
    UciSession s(dir.path());
    const std::string paths = (dir / "missing").string() + ":" + (dir / "empty").string() + ":" + (dir / "bad").string();
    ASSERT_TRUE(s.ready("setoption name SyzygyPath value " + paths + "\n"));
    const std::string said = s.output();
    EXPECT_EQ(count(said, "info string"), 4) << said;
    EXPECT_EQ(count(said, "no folder "), 1) << said;
    EXPECT_EQ(count(said, "holds no Syzygy tables"), 1) << said;
    EXPECT_EQ(count(said, "KRvKB.rtbw is damaged"), 1) << said;
    EXPECT_EQ(count(said, "68 tables of up to 4 pieces loaded"), 1) << said;
    // KR-KB is searched alone (a score of the search, no table's), KQ-KR
    // still by the tables; nothing more is said.
    std::string out = s.search("position fen 5b1k/8/R7/8/6K1/8/8/8 w - - 0 1", "go depth 5");
    ASSERT_NE(out, "");
    ASSERT_FALSE(infoLines(out).empty()) << out;
    const std::string score = infoLines(out).back().score;
    EXPECT_NE(score, "cp 8499");
    EXPECT_NE(score, "cp 0");
    out = s.search("position fen 7k/5r2/2K5/8/8/8/8/1Q6 w - - 0 1", "go depth 5");
    ASSERT_FALSE(infoLines(out).empty()) << out;
    EXPECT_EQ(infoLines(out).back().score, "cp 8499") << out;
    EXPECT_EQ(count(s.output(), "info string"), 4) << s.output();
    EXPECT_EQ(s.quit(), 0);
}

TEST_F(UciTablebaseTest, WithoutAPathNothingChanges) {
    UciSession s(dir.path());
    ASSERT_TRUE(s.ready("setoption name SyzygyPath value <empty>\n"));
    const std::string out = s.search("position fen 7k/5r2/2K5/8/8/8/8/1Q6 w - - 0 1", "go depth 5");
    EXPECT_EQ(out.find("tbhits"), std::string::npos) << out;
    EXPECT_EQ(s.output().find("info string"), std::string::npos) << s.output();
    EXPECT_EQ(s.quit(), 0);
}

}  // namespace
}  // namespace brennik::test
