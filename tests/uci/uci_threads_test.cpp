// A search on several threads through the real engine over UCI: with
// "Threads" 4 every kind of "go" ends with a legal move (depth, clock,
// infinite with isready and stop, ponder with ponderhit and stop, several
// lines), the node counts of the info lines include the helpers', and after
// going back to one thread the engine searches node for node as one that
// never had more.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "uci/uci_checks.h"
#include "uci/uci_session.h"

namespace brennik::test {
namespace {

class UciThreadsTest : public ::testing::Test {
protected:
    void SetUp() override { dir.write("brennik.ini", configWith({{7, "LEARNING [ON or OFF]=OFF"}})); }

    TempDir dir;
};

const char* const Middlegame = "position fen r1bq1rk1/pp2bppp/2n1pn2/2pp4/3P4/2PBPN2/PP1N1PPP/R1BQ1RK1 w - - 0 8";

TEST_F(UciThreadsTest, FourThreadsEndEveryKindOfSearchWithALegalMove) {
    struct Case {
        const char* position;
        const char* go;
    } cases[] = {
        {Middlegame, "go depth 9"},
        {"position startpos moves e2e4 c7c5 g1f3", "go wtime 2000 btime 2000 winc 20 binc 20"},
        {"position startpos moves d2d4", "go movetime 500"},
        {"position startpos moves f2f3 e7e5 g2g4", "go depth 6"},  // mate in one
        {"position fen 7k/8/8/8/8/2q5/8/K7 w - - 0 1", "go depth 8"},  // two legal moves
    };
    UciSession s(dir.path());
    ASSERT_TRUE(s.ready("setoption name Threads value 4\n"));
    for (const Case& c : cases) {
        const std::string out = s.search(c.position, c.go);
        ASSERT_NE(out, "") << c.go << "\n" << s.output();
        expectLegal(s, c.position, s.best);
        EXPECT_EQ(out.find("info string"), std::string::npos) << out;
    }
    EXPECT_EQ(s.quit(), 0);
}

TEST_F(UciThreadsTest, InfiniteAndPonderSearchesStopAndAnswerIsready) {
    UciSession s(dir.path());
    ASSERT_TRUE(s.ready("setoption name Threads value 4\n"));
    s.send(std::string(Middlegame) + "\ngo infinite\n");
    ASSERT_TRUE(s.sees(R"((^|\n)info depth (9|\d\d) )", 120)) << s.output();
    for (int i = 0; i < 3; ++i) {
        s.send("isready\n");
        std::smatch m = s.waitFor(R"((^|\n)readyok\n)", 30);
        ASSERT_FALSE(m.empty()) << s.output();
        EXPECT_EQ(m.prefix().str().find("bestmove"), std::string::npos) << s.output();
    }
    s.send("stop\n");
    ASSERT_NE(s.untilBestMove(30), "") << s.output();
    expectLegal(s, Middlegame, s.best);

    // Pondering, then the hit: the search plays on the clock.
    const std::string position = "position startpos moves e2e4 e7e5 g1f3";
    s.send(position + "\ngo ponder wtime 2000 btime 2000\n");
    ASSERT_TRUE(s.sees(R"((^|\n)info depth 8 )", 120)) << s.output();
    EXPECT_TRUE(s.untilBestMove(1).empty()) << s.output();
    s.send("ponderhit\n");
    ASSERT_NE(s.untilBestMove(30), "") << s.output();
    expectLegal(s, position, s.best);
    // Pondering, then stop.
    s.send(position + "\ngo ponder wtime 2000 btime 2000\n");
    ASSERT_TRUE(s.sees(R"((^|\n)info depth 7 )", 120)) << s.output();
    s.send("stop\n");
    ASSERT_NE(s.untilBestMove(30), "") << s.output();
    expectLegal(s, position, s.best);
    EXPECT_EQ(s.quit(), 0);
}

TEST_F(UciThreadsTest, InfoLinesCountTheHelpersNodes) {
    // The same fixed depth on one thread and on four: the main search of
    // four threads finds much of its tree in the helpers' entries, yet the
    // lines count more nodes in all.
    long long nodes[2] = {0, 0};
    const char* threads[2] = {"1", "4"};
    for (int run = 0; run < 2; ++run) {
        UciSession s(dir.path());
        ASSERT_TRUE(s.ready(std::string("setoption name Threads value ") + threads[run] + "\n"));
        s.send(std::string(Middlegame) + "\ngo infinite\n");
        ASSERT_TRUE(s.sees(R"((^|\n)info depth 9 time \d+ nodes \d+ )", 120)) << s.output();
        s.send("stop\n");
        ASSERT_NE(s.untilBestMove(30), "");
        const std::vector<InfoLine> info = infoLines(s.output());
        ASSERT_FALSE(info.empty());
        for (const InfoLine& l : info)
            if (l.depth == 8) nodes[run] = l.nodes;
        EXPECT_EQ(s.quit(), 0);
    }
    ASSERT_GT(nodes[0], 0);
    EXPECT_GT(nodes[1], nodes[0]);

    // A node limit counts them too: four threads stop near it.
    UciSession s(dir.path());
    ASSERT_TRUE(s.ready("setoption name Threads value 4\n"));
    const std::string out = s.search(Middlegame, "go nodes 300000");
    const std::vector<InfoLine> info = infoLines(out);
    ASSERT_FALSE(info.empty()) << out;
    EXPECT_LE(info.back().nodes, 300000 + 100000) << out;
    EXPECT_GE(info.back().nodes, 150000) << out;
    EXPECT_EQ(s.quit(), 0);
}

TEST_F(UciThreadsTest, BackToOneThreadSearchesAsOneThreadAlways) {
    std::string outputs[2];
    for (int run = 0; run < 2; ++run) {
        UciSession s(dir.path());
        if (run == 1) {
            ASSERT_TRUE(s.ready("setoption name Threads value 4\n"));
            ASSERT_NE(s.search(Middlegame, "go depth 9"), "");
            ASSERT_TRUE(s.ready("setoption name Threads value 1\nucinewgame\n"));
        }
        outputs[run] = s.search(Middlegame, "go depth 8");
        ASSERT_NE(outputs[run], "") << s.output();
        EXPECT_EQ(s.quit(), 0);
    }
    expectSameSearch(outputs[0], outputs[1]);
}

}  // namespace
}  // namespace brennik::test
