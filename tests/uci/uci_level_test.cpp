// The playing level over UCI: UCI_LimitStrength and UCI_Elo are listed, set
// and clamped; a limited search answers a legal move on a small node budget
// whatever the clock, a limited ponder search waits for its release, and
// analysis is full strength;
// with the limit off the searches are the same, node for node.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "uci/uci_checks.h"
#include "uci/uci_session.h"

namespace brennik::test {
namespace {

class UciLevelTest : public ::testing::Test {
protected:
    void SetUp() override { dir.write("brennik.ini", configWith({{7, "LEARNING [ON or OFF]=OFF"}})); }

    TempDir dir;
};

// The node count of the last info line that has one.
long lastNodes(const std::string& out) {
    const size_t at = out.rfind(" nodes ");
    return at == std::string::npos ? -1 : std::atol(out.c_str() + at + 7);
}

TEST_F(UciLevelTest, TheOptionsAreListedSetAndClamped) {
    UciSession s(dir.path());
    ASSERT_TRUE(s.identified) << s.output();
    EXPECT_NE(s.output().find("option name UCI_LimitStrength type check default false\n"
                              "option name UCI_Elo type spin default 1500 min 800 max 2000\n"),
              std::string::npos)
        << s.output();
    const struct {
        const char* value;
        int elo;          // the value in force afterwards
        const char* said;  // the info string, null for none
    } cases[] = {
        {"1200", 1200, nullptr},
        {"799", 800, "info string setoption: UCI_Elo takes 800 to 2000, 799 is set to 800"},
        {"0", 800, "info string setoption: UCI_Elo takes 800 to 2000, 0 is set to 800"},
        {"2001", 2000, "info string setoption: UCI_Elo takes 800 to 2000, 2001 is set to 2000"},
        {"99999999999999999999", 2000, "is set to 2000"},
        {"2000", 2000, nullptr},
        {"strong", 2000, "info string setoption: UCI_Elo takes a whole number from 800 to 2000, not strong"},
        {"1750", 1750, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const size_t before = s.output().size();
        ASSERT_TRUE(s.ready(std::string("setoption name UCI_Elo value ") + c.value + "\n"));
        const std::string said = s.output().substr(before);
        if (c.said)
            EXPECT_NE(said.find(c.said), std::string::npos) << said;
        else
            EXPECT_EQ(said.find("info string"), std::string::npos) << said;
        s.send("uci\n");
        ASSERT_TRUE(s.sees("uciok\n"));
        EXPECT_NE(s.output().rfind("option name UCI_Elo type spin default " + std::to_string(c.elo) + " min 800"),
                  std::string::npos);
    }
    ASSERT_TRUE(s.ready("setoption name uci_limitstrength value true\n"));
    s.send("uci\n");
    ASSERT_TRUE(s.sees("uciok\n"));
    EXPECT_NE(s.output().rfind("option name UCI_LimitStrength type check default true"), std::string::npos);
    EXPECT_EQ(s.quit(), 0);
}

// A level's budget is nodes, not time: a long clock changes nothing, and
// the answer comes after a small part of what full strength searches.
TEST_F(UciLevelTest, ALimitedSearchAnswersALegalMoveOnASmallBudget) {
    const std::string positions[] = {
        "position startpos moves e2e4",
        "position fen r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4",
        "position fen 8/5pk1/6p1/8/3R4/6P1/5PKP/3r4 b - - 0 40",
    };
    const struct {
        int elo;
        long most;  // counted nodes
    } levels[] = {{800, 20000}, {1200, 20000}, {1700, 200000}};
    UciSession s(dir.path());
    ASSERT_TRUE(s.ready("setoption name UCI_LimitStrength value true\n"));
    for (const auto& l : levels) {
        ASSERT_TRUE(s.ready("setoption name UCI_Elo value " + std::to_string(l.elo) + "\n"));
        for (const std::string& p : positions) {
            SCOPED_TRACE(std::to_string(l.elo) + " " + p);
            const std::string out = s.search(p, "go wtime 900000 btime 900000 winc 10000 binc 10000");
            ASSERT_NE(out, "");
            expectLegal(s, p, s.best);
            EXPECT_GT(lastNodes(out), 0) << out;
            EXPECT_LE(lastNodes(out), l.most) << out;
        }
    }
    // A limited ponder search keeps its answer until the GUI releases it.
    const size_t before = s.output().size();
    s.send("position startpos moves e2e4 e7e5\ngo ponder wtime 900000 btime 900000\n");
    ASSERT_TRUE(s.ready());
    EXPECT_EQ(s.output().find("bestmove", before), std::string::npos) << s.output().substr(before);
    s.send("ponderhit\n");
    ASSERT_NE(s.untilBestMove(), "");
    expectLegal(s, "position startpos moves e2e4 e7e5", s.best);
    EXPECT_EQ(s.quit(), 0);
}

// Analysis is never limited: "go infinite" under the lowest level (a
// search of one iteration) goes as deep as the full search until "stop".
TEST_F(UciLevelTest, GoInfiniteAnalysesAtFullStrength) {
    UciSession s(dir.path());
    ASSERT_TRUE(s.ready("setoption name UCI_LimitStrength value true\nsetoption name UCI_Elo value 800\n"));
    s.send("position startpos moves e2e4\ngo infinite\n");
    EXPECT_TRUE(s.sees(R"((^|\n)info depth 9 )"));
    s.send("stop\n");
    ASSERT_NE(s.untilBestMove(), "");
    expectLegal(s, "position startpos moves e2e4", s.best);
    EXPECT_EQ(s.quit(), 0);
}

// Switched off again, the level leaves no trace: the same search node for
// node as in a run that never had it.
TEST_F(UciLevelTest, WithTheLimitOffTheSearchIsTheSame) {
    const std::string position = "position startpos moves d2d4 g8f6 c2c4 e7e6";
    std::string plain;
    {
        UciSession s(dir.path());
        plain = s.search(position, "go depth 8");
        EXPECT_EQ(s.quit(), 0);
    }
    UciSession s(dir.path());
    ASSERT_TRUE(s.ready("setoption name UCI_Elo value 1000\nsetoption name UCI_LimitStrength value true\n"));
    ASSERT_NE(s.search(position, "go depth 8"), "");
    ASSERT_TRUE(s.ready("setoption name UCI_LimitStrength value false\nucinewgame\n"));
    expectSameSearch(plain, s.search(position, "go depth 8"));
    EXPECT_EQ(s.quit(), 0);
}

}  // namespace
}  // namespace brennik::test
