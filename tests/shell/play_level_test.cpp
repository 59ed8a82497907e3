// The playing level and "nps" over the second xboard generation: the two
// options are offered, set and clamped, a limited engine answers a legal
// move on a small node budget whatever the clock, "nps" counts the time in
// nodes, and with the limit off the search is the same node for node.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "shell/engine_process.h"

namespace brennik::test {
namespace {

const char* const Handshake = "xboard\nprotover 2\n";

struct Engine : EngineFolder {
    explicit Engine(bool log = false)
        : EngineFolder({{8, log ? "LOG-FILE [ON or OFF]=ON" : "LOG-FILE [ON or OFF]=OFF"}}) {}
};

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The node counts of the thinking lines ("ply score time nodes pv"), in order.
std::vector<long> thinkingNodes(const std::string& out) {
    std::vector<long> nodes;
    const std::regex re(R"((^|\n)\d+ -?\d+ \d+ (\d+) [^\n]*)");
    for (std::sregex_iterator it(out.begin(), out.end(), re), end; it != end; ++it) nodes.push_back(std::stol((*it)[2]));
    return nodes;
}

TEST(PlayLevel, TheOptionsAreOfferedSetAndClamped) {
    Engine e;
    EngineRun r = e.run(std::string(Handshake) + "quit\n");
    for (const char* f : {"feature option=\"UCI_LimitStrength -check 0\"\n", "feature option=\"UCI_Elo -spin 1500 800 2000\"\n",
                          "feature nps=1\n"})
        EXPECT_TRUE(has(r.out, f)) << f << r.out;
    const struct {
        const char* line;
        const char* said;  // null for silence
    } cases[] = {
        {"option UCI_LimitStrength=1", nullptr},
        {"option UCI_LimitStrength=0", nullptr},
        {"option UCI_Elo=1234", nullptr},
        {"option UCI_Elo=5000", "telluser UCI_Elo takes 800 to 2000, 5000 is set to 2000\n"},
        {"option UCI_Elo=-3", "telluser UCI_Elo takes 800 to 2000, -3 is set to 800\n"},
        {"option UCI_Elo=weak", "tellusererror UCI_Elo takes a whole number from 800 to 2000\n"},
        {"option UCI_LimitStrength=2", "tellusererror UCI_LimitStrength takes a whole number from 0 to 1\n"},
        {"nps 0", nullptr},
        {"nps 5000", nullptr},
        {"nps -1", "tellusererror nps: the node rate must be a whole number from 0 on\n"},
        {"nps fast", "tellusererror nps: the node rate must be a whole number from 0 on\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        r = e.run(std::string(Handshake) + "new\n" + c.line + "\nsd 2\ngo\nquit\n");
        EXPECT_EQ(r.status, 0);
        if (c.said)
            EXPECT_TRUE(has(r.out, c.said)) << r.out;
        else
            EXPECT_FALSE(has(r.out, "telluser")) << r.out;
        EXPECT_TRUE(std::regex_search(r.out, std::regex(R"((^|\n)move [a-h][1-8][a-h][1-8]\n)"))) << r.out;
    }
    // A first-generation GUI meets neither.
    r = e.run("xboard\nnew\noption UCI_Elo=5000\nnps 100\nquit\n");
    EXPECT_EQ(r.out, "");
}

// The nodes of each move the log records.
std::vector<long> loggedNodes(const std::string& log) {
    std::vector<long> nodes;
    const std::regex re(R"(nodes: *(\d+))");
    for (std::sregex_iterator it(log.begin(), log.end(), re), end; it != end; ++it) nodes.push_back(std::stol((*it)[1]));
    return nodes;
}

// Ten minutes a side and a weak level: a small part of the nodes full
// strength would search (the log tells them), and a legal move (the answer
// to 1. e4 is a black move from rank 7 or 8).
TEST(PlayLevel, ALimitedEngineAnswersALegalMoveOnASmallBudget) {
    const struct {
        const char* elo;
        long most;  // the log's nodes, half the counted ones
    } levels[] = {{"800", 10000}, {"1200", 10000}, {"1700", 100000}};
    for (const auto& l : levels) {
        SCOPED_TRACE(l.elo);
        Engine e(true);
        EngineRun r = e.run(std::string(Handshake) + "new\noption UCI_LimitStrength=1\noption UCI_Elo=" + l.elo +
                            "\nlevel 0 10 0\npost\ntime 60000\notim 60000\ne2e4\nquit\n");
        EXPECT_EQ(r.status, 0);
        EXPECT_TRUE(std::regex_search(r.out, std::regex(R"((^|\n)move [a-h][78][a-h][5-7]\n)"))) << r.out;
        const std::vector<long> nodes = loggedNodes(e.dir.read("BRN_LOG.001"));
        ASSERT_EQ(nodes.size(), 1u) << e.dir.read("BRN_LOG.001");
        EXPECT_GT(nodes[0], 0);
        EXPECT_LE(nodes[0], l.most);
    }
}

// "nps 20000" and "st 1": the move costs about 20000 nodes, whatever the
// machine; "new" ends it.
TEST(PlayLevel, NpsCountsTheTimeInNodes) {
    Engine e;
    EngineRun r = e.run(std::string(Handshake) + "new\nnps 20000\nst 1\npost\ngo\nquit\n");
    std::vector<long> nodes = thinkingNodes(r.out);
    ASSERT_FALSE(nodes.empty()) << r.out;
    EXPECT_GE(nodes.back(), 5000) << r.out;
    EXPECT_LE(nodes.back(), 30000) << r.out;
    // xboard charges the clock by the thinking output's nodes: the line of
    // the move comes even from a search too short for the others, its time
    // the nodes over the rate.
    r = e.run(std::string(Handshake) + "new\nnps 100000\noption UCI_LimitStrength=1\noption UCI_Elo=800\npost\ngo\nquit\n");
    std::smatch line;
    ASSERT_TRUE(std::regex_search(r.out, line, std::regex(R"((^|\n)\d+ -?\d+ (\d+) (\d+) [a-h])"))) << r.out;
    EXPECT_EQ(std::stol(line[2]), std::stol(line[3]) * 100 / 100000) << r.out;
    // After "new" the wall clock counts again: a second of it is far more.
    r = e.run(std::string(Handshake) + "new\nnps 20000\nnew\nst 1\npost\ngo\nquit\n");
    nodes = thinkingNodes(r.out);
    ASSERT_FALSE(nodes.empty()) << r.out;
    EXPECT_GT(nodes.back(), 30000) << r.out;
}

TEST(PlayLevel, WithTheLimitOffTheSearchIsTheSame) {
    Engine e;
    const std::string game = "new\npost\nsd 7\ngo\nquit\n";
    EngineRun plain = e.run(std::string(Handshake) + game);
    EngineRun toggled =
        e.run(std::string(Handshake) + "option UCI_Elo=1000\noption UCI_LimitStrength=1\noption UCI_LimitStrength=0\n" + game);
    EXPECT_FALSE(thinkingNodes(plain.out).empty()) << plain.out;
    EXPECT_EQ(thinkingNodes(plain.out), thinkingNodes(toggled.out));
    const std::regex move(R"((^|\n)move \S+\n)");
    std::smatch a, b;
    ASSERT_TRUE(std::regex_search(plain.out, a, move)) << plain.out;
    ASSERT_TRUE(std::regex_search(toggled.out, b, move)) << toggled.out;
    EXPECT_EQ(a.str(0), b.str(0));
}

}  // namespace
}  // namespace brennik::test
