// The engine playing, as a GUI sees it: "go" and the move line, the depth,
// time and clock settings, mates and game ends, "?", force and undo around
// a search, pondering with a hit and with an unexpected move, analysis mode,
// quitting during a ponder or analysis search, and the setboard argument.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <thread>

#include "shell/engine_process.h"
#include "shell/play_session.h"

namespace brennik::test {
namespace {

const char* const LogOn = "LOG-FILE [ON or OFF]=ON";

struct Engine : EngineFolder {
    explicit Engine(bool log = false) : EngineFolder({{8, log ? LogOn : "LOG-FILE [ON or OFF]=OFF"}}) {}
    std::string log() const { return dir.read("BRN_LOG.001"); }
};

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The moves announced, in order.
std::vector<std::string> movesOf(const std::string& out) {
    std::vector<std::string> moves;
    std::regex re(R"(^\d+\. \.\.\. ([a-h][1-8][a-h][1-8][qrbn]?)$)");
    for (const auto& l : linesOf(out)) {
        std::smatch m;
        if (std::regex_match(l, m, re)) moves.push_back(m[1]);
    }
    return moves;
}

// Thinking lines: depth, score, time, nodes, line.
struct Thinking {
    int depth, score;
    long time;
};
std::vector<Thinking> thinkingOf(const std::string& out) {
    std::vector<Thinking> t;
    std::regex re(R"(^(\d+) (-?\d+) (\d+) (\d+) .*$)");
    for (const auto& l : linesOf(out)) {
        std::smatch m;
        if (std::regex_match(l, m, re)) t.push_back({std::stoi(m[1]), std::stoi(m[2]), std::stol(m[3])});
    }
    return t;
}

const std::set<std::string> FirstMoves = {"a2a3", "a2a4", "b2b3", "b2b4", "c2c3", "c2c4", "d2d3",
                                          "d2d4", "e2e3", "e2e4", "f2f3", "f2f4", "g2g3", "g2g4",
                                          "h2h3", "h2h4", "b1a3", "b1c3", "g1f3", "g1h3"};

TEST(Play, GoPlaysALegalMoveWithItsNumber) {
    Engine e;
    EngineRun r = e.run("new\nsd 3\ngo\nquit\n");
    EXPECT_EQ(r.status, 0);
    auto moves = movesOf(r.out);
    ASSERT_EQ(moves.size(), 1u) << r.out;
    EXPECT_TRUE(FirstMoves.count(moves[0])) << moves[0];
    EXPECT_TRUE(has(r.out, "1. ... " + moves[0] + "\n"));
    // Black's reply after a user move is half-move 2.
    r = e.run("new\nsd 3\ne2e4\nquit\n");
    EXPECT_TRUE(std::regex_search(r.out, std::regex(R"((^|\n)2\. \.\.\. [a-h][1-8][a-h][1-8]\n)"))) << r.out;
}

TEST(Play, FixedDepthIsTheLastIteration) {
    Engine e;
    for (int sd : {2, 4}) {
        EngineRun r = e.run("new\nsd " + std::to_string(sd) + "\ngo\nquit\n");
        auto t = thinkingOf(r.out);
        ASSERT_FALSE(t.empty()) << r.out;
        int deepest = 0;
        for (const auto& x : t) deepest = std::max(deepest, x.depth);
        // "sd n" lets iterations run to n + 2, shown as n + 4.
        EXPECT_EQ(deepest, sd + 4) << r.out;
        EXPECT_EQ(t.back().depth, sd + 4);
    }
}

TEST(Play, ClockSettingsDecideTheAllotment) {
    Engine e(true);
    struct Case {
        const char* input;
        const char* logged;
    } cases[] = {
        {"st 1\ngo\n", "Brennik will use about 100 centiseconds"},
        {"level 40 1 0\ngo\n", "Brennik will use about 180 centiseconds"},
        {"level 0 1 0\ntime 6000\notim 6000\ngo\n", "Responsetime: 249\n"},
        {"level 0 5 3\ntime 4000\notim 4000\ngo\n", "Brennik will use about 400 centiseconds"},
        {"level 0 5 0\ntime 10000\notim 20000\ngo\n", "Brennik will use about 208 centiseconds"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        std::filesystem::remove(e.dir / "BRN_LOG.001");
        EngineRun r = e.run(std::string("new\n") + c.input + "quit\n");
        EXPECT_EQ(movesOf(r.out).size(), 1u) << r.out;
        EXPECT_TRUE(has(e.log(), c.logged)) << e.log();
        // The engine's own clock stays within the hard limit of these
        // settings (at most five times the allotment) with room to spare.
        auto t = thinkingOf(r.out);
        ASSERT_FALSE(t.empty());
        EXPECT_LT(t.back().time, 1500) << r.out;
    }
}

TEST(Play, MateIsPlayedAndDeclared) {
    Engine e;
    // 1. e4 e5 2. Bc4 Nc6 3. Qh5 Nf6: Qxf7 mates.
    EngineRun r = e.run("new\nforce\ne2e4\ne7e5\nf1c4\nb8c6\nd1h5\ng8f6\nst 2\ngo\nquit\n");
    EXPECT_TRUE(has(r.out, "7. ... h5f7\n1-0 {White mates}\n")) << r.out;
    // The engine as black mates with Qh4 after 1. f3 e5 2. g4.
    r = e.run("new\nforce\nf2f3\ne7e5\ng2g4\nst 2\ngo\nquit\n");
    EXPECT_TRUE(has(r.out, "4. ... d8h4\n0-1 {Black mates}\n")) << r.out;
}

TEST(Play, OneLegalMoveAndGameEnds) {
    Engine e;
    // White king a1, black rook b2 and king h8: Kxb2 is the only move and
    // leaves the kings alone; a pawnless level ending first offers a draw.
    std::string edit = "new\nforce\nedit\n#\nKa1\nc\nRb2\nKh8\n.\nwhite\nst 5\ngo\nquit\n";
    EngineRun r = e.run(edit);
    EXPECT_TRUE(has(r.out, "1. ... a1b2\noffer draw\n1/2-1/2 {Insufficient material}\n")) << r.out;
    // Stalemated engine: no move, the result line.
    r = e.run("new\nforce\nedit\n#\nKg6\nQf7\nc\nKh8\n.\nblack\nst 1\ngo\nquit\n");
    EXPECT_TRUE(movesOf(r.out).empty()) << r.out;
    EXPECT_TRUE(has(r.out, "1/2-1/2 {Stalemate}\n")) << r.out;
    // Checkmated engine: nothing at all.
    r = e.run("new\nforce\nedit\n#\nKg6\nQg7\nc\nKh8\n.\nblack\nst 1\ngo\nquit\n");
    EXPECT_TRUE(movesOf(r.out).empty()) << r.out;
    EXPECT_FALSE(has(r.out, "1/2-1/2") || has(r.out, "1-0") || has(r.out, "0-1")) << r.out;
}

TEST(Play, QuestionMarkMovesNow) {
    Engine e;
    PlaySession s(e.dir.path());
    s.send("new\nst 60\ngo\n");
    // Once iteration 4 is under way ("6 ..." lines), "?" stops the search.
    ASSERT_TRUE(s.sees(R"((^|\n)[6-9] -?\d+ )", 120)) << s.output();
    s.send("?\n");
    auto m = s.waitFor(R"(1\. \.\.\. ([a-h][1-8][a-h][1-8]))", 120);
    ASSERT_FALSE(m.empty()) << s.output();
    auto t = thinkingOf(s.output());
    EXPECT_LT(t.back().time, 6000);
    s.send("quit\n");
    EXPECT_EQ(s.finish(), 0);
}

TEST(Play, ForceAndUndoAroundASearch) {
    Engine e;
    // Black's reply after undo: the engine answers the new move, not the old.
    EngineRun r = e.run("new\nforce\ne2e4\ne7e5\nundo\nsd 2\ngo\nquit\n");
    auto moves = movesOf(r.out);
    ASSERT_EQ(moves.size(), 1u) << r.out;
    EXPECT_TRUE(has(r.out, "2. ... " + moves[0])) << r.out;
    // "force" arriving during the search: the move is still played, but the
    // next user move gets no answer.
    PlaySession s(e.dir.path());
    s.send("new\neasy\nst 60\ngo\n");
    ASSERT_TRUE(s.sees(R"((^|\n)[6-9] -?\d+ )", 120)) << s.output();
    s.send("force\n?\n");
    auto m = s.waitFor(R"(1\. \.\.\. ([a-h][1-8][a-h][1-8]))", 120);
    ASSERT_FALSE(m.empty()) << s.output();
    std::string reply = m[1];
    // Undo the engine's move and play a user move for white: no answer.
    s.send("undo\ne2e4\nst 1\nhint\nquit\n");
    EXPECT_EQ(s.finish(), 0);
    EXPECT_TRUE(movesOf(s.output()).size() == 1u) << s.output();
}

// The engine plays 1. ... as black after e2e4, then ponders on the move it
// predicts. Answers the hint.
std::string replyAndHint(PlaySession& s) {
    s.send("new\nst 1\ne2e4\n");
    if (!s.sees(R"(2\. \.\.\. [a-h][1-8][a-h][1-8])", 120)) return "";
    auto h = s.waitFor(R"(Hint: ([a-h][1-8][a-h][1-8]))", 120);
    return h.empty() ? "" : std::string(h[1]);
}

TEST(Play, PonderHitContinuesAsTheRealSearch) {
    Engine e(true);
    PlaySession s(e.dir.path());
    std::string hint = replyAndHint(s);
    ASSERT_FALSE(hint.empty()) << s.output();
    s.send(hint + "\n");
    ASSERT_TRUE(s.sees(R"(4\. \.\.\. [a-h][1-8][a-h][1-8])", 120)) << s.output();
    s.send("quit\n");
    EXPECT_EQ(s.finish(), 0);
    EXPECT_TRUE(has(e.log(), "IR: " + hint + "\n")) << e.log();
    // The colour named is that of whatever stands on the destination square
    // in the search's current position when the line arrives.
    EXPECT_TRUE(std::regex_search(e.log(), std::regex("(^|\n)Move entered during PONDERING: (White|Black): " + hint + "\n")))
        << e.log();
}

TEST(Play, UnexpectedMoveStopsPonderingAndIsPlayed) {
    Engine e(true);
    PlaySession s(e.dir.path());
    std::string hint = replyAndHint(s);
    ASSERT_FALSE(hint.empty()) << s.output();
    std::string other = hint == "a2a3" ? "h2h3" : "a2a3";
    s.send(other + "\n");
    ASSERT_TRUE(s.sees(R"(4\. \.\.\. [a-h][1-8][a-h][1-8])", 120)) << s.output();
    s.send("quit\n");
    EXPECT_EQ(s.finish(), 0);
    std::string log = e.log();
    // Stopped, then read again by the command loop and entered as the move.
    EXPECT_TRUE(std::regex_search(log, std::regex("Unexpected move entered during PONDERING: (White|Black): " + other + "\n")))
        << log;
    EXPECT_TRUE(has(log, other + "\nWhite: " + other + "\n")) << log;
}

// What xboard sends when a game ends while the engine ponders and the next
// one starts from a set-up position: "new" stops the ponder search, and the
// command loop must read it before the set-up that came behind it, not after
// it (the engine then played from the initial position, an illegal move).
TEST(Play, NewGameWhilePonderingComesBeforeTheSetUpBehindIt) {
    Engine e;
    PlaySession s(e.dir.path());
    ASSERT_FALSE(replyAndHint(s).empty()) << s.output();
    // Black to move with king and pawn against king and pawn.
    s.send("force\nnew\nforce\na2a3\nedit\n#\nKe1\nPa2\nc\nKe8\nPh7\n.\n");
    // The GUI asks for the move later, once the engine has read all of it
    // (the pause only lets the fault show; the fixed engine passes either way).
    std::this_thread::sleep_for(std::chrono::seconds(1));
    s.send("st 1\ngo\n");
    auto m = s.waitFor(R"(\d+\. \.\.\. ([a-h][1-8][a-h][1-8]))", 120);
    ASSERT_FALSE(m.empty()) << s.output();
    const std::string move = m[1];
    EXPECT_TRUE(move.rfind("e8", 0) == 0 || move.rfind("h7", 0) == 0) << move << "\n" << s.output();
    s.send("quit\n");
    EXPECT_EQ(s.finish(60), 0);
}

TEST(Play, QuitDuringPonderingEndsTheProgram) {
    Engine e;
    PlaySession s(e.dir.path());
    ASSERT_FALSE(replyAndHint(s).empty()) << s.output();
    s.send("quit\n");
    EXPECT_EQ(s.finish(60), 0);
}

TEST(Play, AnalysisMode) {
    Engine e;
    PlaySession s(e.dir.path());
    s.send("new\nanalyze\n");
    // From iteration 5 on (lines of depth 7) "." answers with the status.
    ASSERT_TRUE(s.sees(R"((^|\n)(7|8|9|\d\d) -?\d+ )", 120)) << s.output();
    s.send(".\n");
    auto st = s.waitFor(R"(stat01: (\d+) (\d+) (\d+) (\d+) 20 \n)", 60);
    ASSERT_FALSE(st.empty()) << s.output();
    // A move stops the analysis, is played, and the new position is analysed.
    // Lines of the new position begin with a black move.
    s.send("e2e4\n");
    ASSERT_TRUE(s.sees(R"((^|\n)(7|8|9|\d\d) -?\d+ \d+ \d+ [a-h][78][a-h][1-8])", 120)) << s.output();
    s.send(".\n");
    ASSERT_TRUE(s.sees(R"(stat01: \d+ \d+ \d+ \d+ 20 \n)", 60)) << s.output();
    // Take it back, then a new game, then leave analysis mode.
    s.send("undo\n");
    ASSERT_TRUE(s.sees(R"((^|\n)(7|8|9|\d\d) -?\d+ \d+ \d+ [a-h][12][a-h][1-8])", 120)) << s.output();
    s.send("new\n");
    ASSERT_TRUE(s.sees(R"((^|\n)(7|8|9|\d\d) -?\d+ )", 120)) << s.output();
    s.send("exit\n");
    s.send("hint\nquit\n");
    EXPECT_EQ(s.finish(60), 0);
    // No move is ever announced in analysis.
    EXPECT_TRUE(movesOf(s.output()).empty()) << s.output();
}

TEST(Play, GoAfterAnalysisStillPlaysOnTheClock) {
    Engine e;
    PlaySession s(e.dir.path());
    s.send("new\nst 1\nanalyze\n");
    ASSERT_TRUE(s.sees(R"((^|\n)(7|8|9|\d\d) -?\d+ )", 120)) << s.output();
    // Leaving analysis and asking for a move: the fixed time still holds,
    // so the search ends by itself.
    s.send("exit\ngo\n");
    ASSERT_TRUE(s.sees(R"(1\. \.\.\. [a-h][1-8][a-h][1-8])", 120)) << s.output();
    s.send("quit\n");
    EXPECT_EQ(s.finish(60), 0);
}

TEST(Play, QuitDuringAnalysisEndsTheProgram) {
    Engine e;
    PlaySession s(e.dir.path());
    s.send("new\nanalyze\n");
    ASSERT_TRUE(s.sees(R"((^|\n)(7|8|9|\d\d) -?\d+ )", 120)) << s.output();
    s.send("quit\n");
    EXPECT_EQ(s.finish(60), 0);
}

TEST(Play, SetboardArgumentSearchesOnce) {
    Engine e;
    EngineRun r = e.run("", {"setboard 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1"});
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(r.timedOut);
    EXPECT_TRUE(has(r.out, "1. ... d1d8\n1-0 {White mates}\n")) << r.out;
}

}  // namespace
}  // namespace brennik::test
