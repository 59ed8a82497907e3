// The second xboard protocol generation as a GUI meets it: the feature
// lines after "protover 2", ping while the engine thinks, ponders and
// analyses, setboard with castling rights, en passant and bad positions,
// memory, cores and the options, the centisecond increment, and the
// first-generation conversation that none of it touches.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "shell/engine_process.h"
#include "shell/play_session.h"

namespace brennik::test {
namespace {

const char* const Handshake = "xboard\nprotover 2\n";

struct Engine : EngineFolder {
    using EngineFolder::EngineFolder;
    EngineRun run(const std::string& input, double seconds = 120) const { return EngineFolder::run(input, {}, seconds); }
};

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::vector<std::string> featureLines(const std::string& out) {
    std::vector<std::string> f;
    for (const auto& l : linesOf(out))
        if (l.rfind("feature ", 0) == 0) f.push_back(l);
    return f;
}

TEST(Protocol2, FeaturesAnswerProtoverAndEndWithDone) {
    Engine e({{2, "SELECTIVITY [0..4]=3"}, {3, "COMBINATION [ON or OFF]=ON"}, {4, "CHESS KNOWLEDGE [ON or OFF]=OFF"},
              {8, "LOG-FILE [ON or OFF]=ON"}});
    EngineRun r = e.run(std::string(Handshake) + "accepted ping\nrejected smp\nquit\n");
    EXPECT_EQ(r.status, 0);
    auto lines = linesOf(r.out);
    auto features = featureLines(r.out);
    ASSERT_FALSE(features.empty()) << r.out;
    // The features come first, "done=1" last of them; accepted and rejected
    // get no answer.
    EXPECT_EQ(lines.size(), features.size()) << r.out;
    EXPECT_EQ(features.back(), "feature done=1");
    std::string all;
    for (const auto& f : features) all += f + "\n";
    EXPECT_TRUE(std::regex_search(all, std::regex(R"(myname="Brennik [^"]+")"))) << all;
    for (const char* f : {"ping=1", "setboard=1", "usermove=0", "san=0", "time=1", "draw=0", "sigint=0", "sigterm=0",
                          "reuse=1", "analyze=1", "colors=1", "variants=\"normal,fischerandom\"", "memory=1", "smp=1"})
        EXPECT_TRUE(has(all, std::string(" ") + f)) << f << "\n" << all;
    // The options with the values of brennik.ini (no book files here: off).
    for (const char* o : {"option=\"Book -check 0\"", "option=\"Learning -check 0\"", "option=\"Game log -check 1\"",
                          "option=\"Combination -check 1\"", "option=\"Chess knowledge -check 0\"",
                          "option=\"Selectivity -spin 3 0 4\"", "option=\"MultiPV -spin 1 1 64\""})
        EXPECT_TRUE(has(all, o)) << o << "\n" << all;
}

// A first-generation GUI sees nothing new: the words of the second
// generation are unknown words, answered by silence, and so is "protover 1".
TEST(Protocol2, FirstGenerationHearsNothingNew) {
    Engine e;
    const std::string words =
        "ping 1\nsetboard 4k3/8/8/8/8/8/8/4K2R w K - 0 1\nmemory 4\ncores 2\noption Book=1\nresult 1-0 {x}\n"
        "name x\nrating 1 2\ncomputer\naccepted ping\n";
    for (const std::string start : {"xboard\n", "xboard\nprotover 1\n"}) {
        SCOPED_TRACE(start);
        EngineRun r = e.run(start + words + "quit\n");
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "");
    }
    // After them the game is the one it was: the initial position.
    EngineRun r = e.run("xboard\nprotover 1\n" + words + "sd 2\ngo\nquit\n");
    EXPECT_TRUE(std::regex_search(r.out, std::regex(R"((^|\n)1\. \.\.\. ([a-h][23][a-h][34]|[bg]1[a-h]3)\n)"))) << r.out;
}

// The second generation's own answers: the engine's move as "move", a move
// it refuses as "Illegal move", a word it does not know as "Error"; the
// commands that had nothing to do, silence. The game goes on after each.
TEST(Protocol2, MoveIllegalMoveAndErrorLines) {
    const struct {
        const char* line;
        const char* answer;  // empty: no answer at all
    } cases[] = {
        {"e2e5", "Illegal move: e2e5"},
        {"e7e5", "Illegal move: e7e5"},
        {"e1g1", "Illegal move: e1g1"},
        {"a7a8q", "Illegal move: a7a8q"},
        {"Nf6", "Illegal move: Nf6"},
        {"O-O", "Illegal move: O-O"},
        {"exd5", "Illegal move: exd5"},
        {"e8=Q+", "Illegal move: e8=Q+"},
        {"foo", "Error (unknown command): foo"},
        {"frobnicate the board", "Error (unknown command): frobnicate"},
        {"noise 0", "Error (unknown command): noise"},
        {"usermove e2e4", "Error (unknown command): usermove"},
        {"e2", "Illegal move: e2"},
        {"  e2e5 \t", "Illegal move: e2e5"},
        {"e9", "Error (unknown command): e9"},
        {"undo", ""},
        {"remove", ""},
        {".", ""},
        {"post", ""},
        {"computer", ""},
        {"random", ""},
        {"hard", ""},
    };
    Engine e;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EngineRun r = e.run(std::string(Handshake) + "new\nsd 2\nforce\n" + c.line + "\ng1f3\ngo\nquit\n");
        EXPECT_EQ(r.status, 0);
        auto lines = linesOf(r.out);
        std::vector<std::string> answers;
        for (const auto& l : lines)
            if (l.rfind("feature ", 0) != 0 && !std::regex_match(l, std::regex(R"(\d+ -?\d+ \d+ \d+ .*)")))
                answers.push_back(l);
        // The engine, black after 1. Nf3, answers with its move.
        ASSERT_FALSE(answers.empty()) << r.out;
        EXPECT_TRUE(std::regex_match(answers.back(), std::regex(R"(move [a-h][78][a-h][56])"))) << r.out;
        answers.pop_back();
        if (*c.answer)
            EXPECT_EQ(answers, std::vector<std::string>{c.answer}) << r.out;
        else
            EXPECT_TRUE(answers.empty()) << r.out;
    }
    // While the engine ponders, a refused move ends the ponder search and is
    // answered; the engine waits on for a good one.
    PlaySession s(e.dir.path());
    s.send(std::string(Handshake) + "new\nst 1\ne2e4\n");
    ASSERT_TRUE(s.sees(R"(Hint: [a-h][1-8][a-h][1-8]\n)", 60)) << s.output();
    s.send("e4e6\n");
    ASSERT_TRUE(s.sees("Illegal move: e4e6\n", 60)) << s.output();
    s.send("quit\n");
    EXPECT_EQ(s.finish(), 0);
}

// The first generation keeps the numbered move and its silence for refused
// moves and unknown words.
TEST(Protocol2, FirstGenerationKeepsItsMoveAndSilence) {
    Engine e;
    EngineRun r = e.run("xboard\nnew\nsd 2\nforce\ne2e5\nfoo\nNf6\ng1f3\ngo\nquit\n");
    EXPECT_EQ(r.status, 0);
    std::string rest;
    for (const auto& l : linesOf(r.out))
        if (!std::regex_match(l, std::regex(R"(\d+ -?\d+ \d+ \d+ .*)"))) rest += l + "\n";
    EXPECT_TRUE(std::regex_match(rest, std::regex(R"(2\. \.\.\. [a-h][78][a-h][56]\n)"))) << r.out;
}

TEST(Protocol2, PingAnswersAfterTheCommandsBeforeIt) {
    Engine e;
    EngineRun r = e.run(std::string(Handshake) + "ping 1\nnew\nsd 3\ngo\nping 2\nquit\n");
    auto lines = linesOf(r.out);
    auto at = [&](const std::string& pattern) {
        std::regex re(pattern);
        for (size_t i = 0; i < lines.size(); ++i)
            if (std::regex_match(lines[i], re)) return int(i);
        return -1;
    };
    int pong1 = at("pong 1"), move = at(R"(move .*)"), pong2 = at("pong 2");
    ASSERT_GE(pong1, 0) << r.out;
    ASSERT_GE(move, 0) << r.out;
    ASSERT_GE(pong2, 0) << r.out;
    EXPECT_LT(pong1, move);
    EXPECT_LT(move, pong2);
}

// During the engine's own search the pong waits for the move, and so does an
// option, carried out after the move with its value; the pong behind it
// comes after that.
TEST(Protocol2, PingDuringThinkingComesAfterTheMove) {
    Engine e;
    PlaySession s(e.dir.path());
    s.send(std::string(Handshake) + "new\nst 2\ngo\n");
    // The search has begun: its first thinking lines are out.
    ASSERT_TRUE(s.sees(R"((^|\n)\d+ -?\d+ \d+ \d+ )", 60)) << s.output();
    s.send("ping 5\noption Selectivity=7\nping 8\n");
    auto m = s.waitFor(R"((move [a-h][1-8][a-h][1-8]\n)|(pong 5\n))", 60);
    ASSERT_FALSE(m.empty()) << s.output();
    EXPECT_TRUE(m[1].matched) << "pong before the move:\n" << s.output();
    EXPECT_TRUE(s.sees("pong 5\n", 60)) << s.output();
    EXPECT_TRUE(s.sees("tellusererror Selectivity takes a whole number from 0 to 4\n", 60)) << s.output();
    EXPECT_TRUE(s.sees("pong 8\n", 60)) << s.output();
    s.send("quit\n");
    EXPECT_EQ(s.finish(), 0);
}

// During pondering and analysis the pong comes at once and the search goes on.
TEST(Protocol2, PingDuringPonderingAndAnalysisIsAnsweredAtOnce) {
    Engine e;
    PlaySession s(e.dir.path());
    s.send(std::string(Handshake) + "new\nst 1\ne2e4\n");
    ASSERT_TRUE(s.sees(R"(move [a-h][1-8][a-h][1-8]\n)", 60)) << s.output();
    ASSERT_TRUE(s.sees(R"(Hint: [a-h][1-8][a-h][1-8]\n)", 60)) << s.output();
    s.send("ping 6\n");
    ASSERT_TRUE(s.sees("pong 6\n", 30)) << s.output();
    // The ponder search goes on: its deeper lines keep coming.
    ASSERT_TRUE(s.sees(R"((^|\n)(7|8|9|\d\d) -?\d+ \d+ \d+ )", 120)) << s.output();
    // Analysis: the same.
    s.send("force\nnew\nanalyze\n");
    ASSERT_TRUE(s.sees(R"((^|\n)(7|8|9|\d\d) -?\d+ )", 120)) << s.output();
    s.send("ping 7\n");
    ASSERT_TRUE(s.sees("pong 7\n", 30)) << s.output();
    s.send(".\n");
    ASSERT_TRUE(s.sees(R"(stat01: \d+ \d+ \d+ \d+ 20 \n)", 60)) << s.output();
    s.send("exit\nquit\n");
    EXPECT_EQ(s.finish(), 0);
    // Neither search played a move of its own after the ping.
    const std::regex move(R"((^|\n)move )");
    EXPECT_EQ(std::distance(std::sregex_iterator(s.output().begin(), s.output().end(), move), std::sregex_iterator()), 1)
        << s.output();
}

// What xboard sends to set up the next game while the engine ponders: the
// ponder search ends for the setboard line, which keeps its FEN for the
// command loop.
TEST(Protocol2, SetboardWhilePonderingKeepsItsFen) {
    Engine e;
    PlaySession s(e.dir.path());
    s.send(std::string(Handshake) + "new\nst 1\ne2e4\n");
    ASSERT_TRUE(s.sees(R"(Hint: [a-h][1-8][a-h][1-8]\n)", 60)) << s.output();
    // Black to move with the king alone against king and pawn.
    s.send("force\nsetboard 4k3/8/8/8/8/8/7P/4K3 b - - 0 1\nst 1\ngo\n");
    auto m = s.waitFor(R"(move ([a-h][1-8][a-h][1-8])\n)", 60);
    ASSERT_FALSE(m.empty()) << s.output();
    EXPECT_EQ(std::string(m[1]).substr(0, 2), "e8") << s.output();
    EXPECT_FALSE(has(s.output(), "tellusererror")) << s.output();
    s.send("quit\n");
    EXPECT_EQ(s.finish(), 0);
}

// A user move after setboard tells what the FEN allowed: the engine answers
// a legal one with its own move, and an illegal one with "Illegal move".
TEST(Protocol2, SetboardCastlingAndEnPassant) {
    const struct {
        const char* fen;
        const char* move;
        bool legal;
    } cases[] = {
        {"r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1", "e1g1", true},
        {"r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w Qkq - 0 1", "e1g1", false},
        {"r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w Qkq - 0 1", "e1c1", true},
        {"r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w - - 0 1", "e1c1", false},
        {"r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R b KQk - 0 1", "e8g8", true},
        {"r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R b KQq - 0 1", "e8g8", false},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 3", "e5d6", true},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - - 0 3", "e5d6", false},
        {"4k3/8/8/8/3Pp3/8/8/4K3 b - d3 0 3", "e4d3", true},
        // An en-passant square without the pawn that skipped it is no
        // en-passant square.
        {"4k3/8/8/4P3/8/8/8/4K3 w - d6 0 3", "e5d6", false},
    };
    Engine e;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.move);
        EngineRun r = e.run(std::string(Handshake) + "new\nsetboard " + c.fen + "\nsd 2\n" + c.move + "\nquit\n");
        EXPECT_EQ(r.status, 0);
        EXPECT_FALSE(has(r.out, "tellusererror")) << r.out;
        EXPECT_EQ(std::regex_search(r.out, std::regex(R"((^|\n)move [a-h][1-8][a-h][1-8]\n)")), c.legal) << r.out;
        EXPECT_EQ(has(r.out, std::string("Illegal move: ") + c.move + "\n"), !c.legal) << r.out;
    }
}

TEST(Protocol2, BadSetboardKeepsTheGame) {
    const std::string longLine = "setboard " + std::string(6000, 'K') + "\n";
    const char* const bad[] = {
        "setboard\n",
        "setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR\n",          // no side to move
        "setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN w KQkq - 0 1\n",  // a short rank
        "setboard 8/8/8/8/8/8/8/8 w - - 0 1\n",                                 // no kings
        "setboard 4k3/8/8/8/8/8/8/4K2P w - - 0 1\n",                            // a pawn on the first rank
        "setboard 4k3/8/8/8/8/8/8/4R1K1 w - - 0 1\n",                            // the king can be taken
        "setboard QQQQQQQQ/QQQQQQQQ/8/8/8/8/8/K6k w - - 0 1\n",                 // no game reaches it
        longLine.c_str(),
    };
    Engine e;
    for (const char* b : bad) {
        SCOPED_TRACE(std::string(b).substr(0, 80));
        // After 1. e2e4 the engine, to move as black, answers with half-move 2.
        EngineRun r = e.run(std::string(Handshake) + "new\nforce\ne2e4\n" + b + "sd 2\ngo\nquit\n");
        EXPECT_EQ(r.status, 0);
        EXPECT_TRUE(has(r.out, "tellusererror Illegal position\n")) << r.out;
        EXPECT_TRUE(std::regex_search(r.out, std::regex(R"((^|\n)move [a-h][78][a-h][56]\n)"))) << r.out;
    }
}

// Sizes and counts from the GUI: a clear refusal or nothing, and the engine
// plays on.
TEST(Protocol2, MemoryAndCoresTakeOnlySensibleNumbers) {
    const struct {
        const char* line;
        bool refused;
    } cases[] = {
        {"memory 8", false},      {"memory 1", false},       {"memory 385", false}, {"memory 0", true},
        {"memory -16", true},     {"memory lots", true},     {"memory", true},               {"cores 1", false},
        {"cores 4", false},       {"cores 99999999999", false}, {"cores 0", true},           {"cores -2", true},
        {"cores x", true},
    };
    Engine e;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EngineRun r = e.run(std::string(Handshake) + "new\n" + c.line + "\nsd 3\ngo\nquit\n");
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(has(r.out, "tellusererror"), c.refused) << r.out;
        EXPECT_TRUE(std::regex_search(r.out, std::regex(R"((^|\n)move [a-h][1-8][a-h][1-8]\n)"))) << r.out;
    }
    // Tables of another size between games, and back.
    EngineRun r = e.run(std::string(Handshake) + "memory 64\nnew\nsd 3\ngo\nmemory 2\nnew\nsd 3\ngo\nquit\n");
    const std::regex move(R"((^|\n)move )");
    EXPECT_EQ(std::distance(std::sregex_iterator(r.out.begin(), r.out.end(), move), std::sregex_iterator()), 2) << r.out;
    EXPECT_FALSE(has(r.out, "tellusererror")) << r.out;
}

TEST(Protocol2, OptionsChangeTheRunNotTheFile) {
    Engine e;
    const std::string ini = e.dir.read("brennik.ini");
    const struct {
        const char* line;
        const char* error;  // null when accepted
    } cases[] = {
        {"option Combination=1", nullptr},
        {"option Chess knowledge=0", nullptr},
        {"option Selectivity=4", nullptr},
        {"option Learning=0", nullptr},
        {"option Book=1", "tellusererror Book: the book files BRbook.dat and BRbook.ind are missing"},
        {"option Selectivity=5", "tellusererror Selectivity takes a whole number from 0 to 4"},
        {"option MultiPV=2", nullptr},
        {"option MultiPV=0", "tellusererror MultiPV takes a whole number from 1 to 64"},
        {"option MultiPV=65", "tellusererror MultiPV takes a whole number from 1 to 64"},
        {"option Combination=yes", "tellusererror Combination takes a whole number from 0 to 1"},
        {"option Combination", "tellusererror Combination takes a whole number from 0 to 1"},
        {"option Hash=64", "tellusererror Brennik has no option Hash"},
        {"option", "tellusererror Brennik has no option "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EngineRun r = e.run(std::string(Handshake) + c.line + "\nnew\nsd 3\ngo\nquit\n");
        EXPECT_EQ(r.status, 0);
        if (c.error)
            EXPECT_TRUE(has(r.out, std::string(c.error) + "\n")) << r.out;
        else
            EXPECT_FALSE(has(r.out, "tellusererror")) << r.out;
        EXPECT_TRUE(std::regex_search(r.out, std::regex(R"((^|\n)move [a-h][1-8][a-h][1-8]\n)"))) << r.out;
    }
    // The game log switched on from the GUI records the game.
    EXPECT_FALSE(e.dir.exists("BRN_LOG.001"));
    EngineRun r = e.run(std::string(Handshake) + "option Game log=1\nnew\nsd 3\ngo\nquit\n");
    EXPECT_FALSE(has(r.out, "tellusererror")) << r.out;
    ASSERT_TRUE(e.dir.exists("BRN_LOG.001"));
    EXPECT_TRUE(std::regex_search(e.dir.read("BRN_LOG.001"), std::regex(R"((^|\n)White: [a-h][1-8][a-h][1-8]\n)")))
        << e.dir.read("BRN_LOG.001");
    EXPECT_EQ(e.dir.read("brennik.ini"), ini);
}

struct ThinkingLine {
    int depth, score;
    long long nodes;
    std::string first;  // the line's first move
};

std::vector<ThinkingLine> thinkingLines(const std::string& out) {
    std::vector<ThinkingLine> t;
    const std::regex re(R"((\d+) (-?\d+) \d+ (\d+) ([a-h][1-8][a-h][1-8][qrbn]?) .*)");
    std::smatch m;
    for (const auto& l : linesOf(out))
        if (std::regex_match(l, m, re)) t.push_back({std::stoi(m[1]), std::stoi(m[2]), std::stoll(m[3]), m[4]});
    return t;
}

// The places where n lines of one finished iteration stand one after
// another: the same depth and node count, different first moves, best
// first.
std::vector<size_t> lineReports(const std::vector<ThinkingLine>& t, size_t n) {
    std::vector<size_t> at;
    for (size_t i = 0; i + n <= t.size(); ++i) {
        bool report = true;
        for (size_t j = i + 1; j < i + n && report; ++j)
            for (size_t k = i; k < j && report; ++k)
                report = t[j].depth == t[k].depth && t[j].nodes == t[k].nodes && t[j].first != t[k].first &&
                         t[j].score <= t[j - 1].score;
        if (report) at.push_back(i);
    }
    return at;
}

// Every depth holds n lines with n different first moves, one report; when
// lastMayAdd, the last depth may hold the move's own line besides (alone, at
// the depth of an iteration cut short, or after its report).
bool eachLineOncePerIteration(const std::vector<ThinkingLine>& t, size_t n, bool lastMayAdd) {
    std::map<int, std::set<std::string>> firstMoves;
    std::map<int, size_t> count;
    for (const auto& l : t) {
        firstMoves[l.depth].insert(l.first);
        ++count[l.depth];
    }
    if (count.empty()) return false;
    for (const auto& [depth, c] : count) {
        const bool last = depth == count.rbegin()->first;
        if (firstMoves[depth].size() != c) return false;
        if (c != n && !(last && lastMayAdd && (c == 1 || c == n + 1))) return false;
    }
    return true;
}

// "option MultiPV=3": after each finished iteration the three best root
// moves follow one another as thinking lines, in play and in analysis; the
// move played is the first of the last iteration.
TEST(Protocol2, MultiPvPrintsTheBestLinesOneAfterAnother) {
    Engine e;
    EngineRun r = e.run(std::string(Handshake) + "option MultiPV=3\nnew\nsd 5\ngo\nquit\n");
    EXPECT_EQ(r.status, 0);
    std::smatch played;
    ASSERT_TRUE(std::regex_search(r.out, played, std::regex(R"((^|\n)move ([a-h][1-8][a-h][1-8])\n)"))) << r.out;
    const auto t = thinkingLines(played.prefix().str());
    const auto at = lineReports(t, 3);
    ASSERT_FALSE(at.empty()) << r.out;
    EXPECT_EQ(t[at.back()].depth, t.back().depth) << r.out;
    EXPECT_EQ(t[at.back()].first, played.str(2)) << r.out;
    // No fourth line joins them, and nothing else is printed: each line
    // once per finished iteration, as xboard sorts the lines of one depth.
    EXPECT_TRUE(lineReports(t, 4).empty()) << r.out;
    EXPECT_TRUE(eachLineOncePerIteration(t, 3, false)) << r.out;

    PlaySession s(e.dir.path());
    s.send(std::string(Handshake) + "option MultiPV=3\nforce\nnew\ne2e4\nanalyze\n");
    ASSERT_TRUE(s.sees(R"((^|\n)(8|9|\d\d) -?\d+ \d+ \d+ )", 120)) << s.output();
    s.send("exit\nquit\n");
    EXPECT_EQ(s.finish(), 0);
    EXPECT_FALSE(lineReports(thinkingLines(s.output()), 3).empty()) << s.output();
    // The iteration that "exit" cut short may add the move's last line.
    EXPECT_TRUE(eachLineOncePerIteration(thinkingLines(s.output()), 3, true)) << s.output();
}

// "cores 4": the engine thinks on four threads; it plays on its clock, stops
// at "?", ponders and answers the opponent's move, and analyses until
// "exit".
TEST(Protocol2, FourCoresPlayStopPonderAndAnalyse) {
    Engine e;
    PlaySession s(e.dir.path());
    const std::string move = R"([a-h][1-8][a-h][1-8][qrbn]?)";
    s.send(std::string(Handshake) + "cores 4\nnew\nst 1\ne2e4\n");
    ASSERT_TRUE(s.sees(R"((^|\n)move )" + move + "\n", 60)) << s.output();
    // Pondering on the expected reply; the opponent's move (legal after any
    // reply to e2e4) ends it and the engine answers on its clock.
    ASSERT_TRUE(s.sees("Hint: " + move + "\n", 60)) << s.output();
    ASSERT_TRUE(s.sees(R"((^|\n)([6-9]|\d\d) -?\d+ \d+ \d+ )", 120)) << s.output();
    s.send("g1f3\n");
    ASSERT_TRUE(s.sees(R"((^|\n)move )" + move + "\n", 60)) << s.output();
    // A long search stops at "?" with a move. The pong says that the
    // pondering has ended, so that the deep line is the new search's.
    s.send("force\nnew\nping 1\n");
    ASSERT_TRUE(s.sees("pong 1\n", 30)) << s.output();
    s.send("st 600\nsd 40\ngo\n");
    ASSERT_TRUE(s.sees(R"((^|\n)([6-9]|\d\d) -?\d+ \d+ \d+ )", 120)) << s.output();
    // The search reads "?" at its next poll, every 50000 of its own nodes:
    // under a sanitizer, with the helpers beside it, that can be seconds.
    s.send("?\n");
    ASSERT_TRUE(s.sees(R"((^|\n)move )" + move + "\n", 120)) << s.output();
    // Analysis runs until "exit".
    s.send("force\nnew\nping 2\n");
    ASSERT_TRUE(s.sees("pong 2\n", 30)) << s.output();
    s.send("e2e4\nanalyze\n");
    ASSERT_TRUE(s.sees(R"((^|\n)([6-9]|\d\d) -?\d+ \d+ \d+ )", 120)) << s.output();
    s.send("exit\nping 3\n");
    ASSERT_TRUE(s.sees("pong 3\n", 30)) << s.output();
    s.send("quit\n");
    EXPECT_EQ(s.finish(), 0);
}

// The increment of "level" to the centisecond under the second generation;
// the first keeps its whole seconds. The time allocation logs what it uses.
TEST(Protocol2, LevelIncrementInCentiseconds) {
    const struct {
        const char* start;
        const char* increment;
        const char* logged;
    } cases[] = {
        {"xboard\nprotover 2\n", "0.1", "Bedienerzeit: 10\n"},
        {"xboard\nprotover 2\n", "2.25", "Bedienerzeit: 225\n"},
        {"xboard\nprotover 2\n", "3", "Bedienerzeit: 300\n"},
        {"xboard\n", "0.1", "Bedienerzeit: 0\n"},
        {"xboard\n", "2.25", "Bedienerzeit: 200\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.start) + c.increment);
        Engine e({{8, "LOG-FILE [ON or OFF]=ON"}});
        EngineRun r = e.run(std::string(c.start) + "new\nlevel 0 0:10 " + c.increment + "\ngo\nquit\n");
        EXPECT_EQ(r.status, 0);
        EXPECT_TRUE(has(e.dir.read("BRN_LOG.001"), c.logged)) << e.dir.read("BRN_LOG.001");
    }
}

}  // namespace
}  // namespace brennik::test
