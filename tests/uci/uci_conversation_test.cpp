// The UCI conversation through the real engine: identification and
// options, positions with moves, every kind of "go", "stop", "ponderhit",
// "isready" during a search, mate scores, a mated engine, and bad input
// answered with "info string" and no change.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "search/tablebase.h"
#include "uci/uci_checks.h"
#include "uci/uci_session.h"
#include "version.h"

namespace brennik::test {
namespace {

class UciTest : public ::testing::Test {
protected:
    void SetUp() override { dir.write("brennik.ini", configWith({{7, "LEARNING [ON or OFF]=OFF"}})); }

    TempDir dir;
};


// Listed only by a build with the endgame tables.
const char* const SyzygyOptions =
    "option name SyzygyPath type string default <empty>\n"
    "option name SyzygyProbeDepth type spin default 1 min 1 max 100\n"
    "option name Syzygy50MoveRule type check default true\n"
    "option name SyzygyProbeLimit type spin default 7 min 0 max 7\n";

TEST_F(UciTest, UciNamesTheEngineAndListsTheOptionsWithTheIniValues) {
    dir.write("brennik.ini", configWith({{1, "HASHSIZE [2 - 384 MB]=6"},
                                         {3, "COMBINATION [ON or OFF]=ON"},
                                         {4, "CHESS KNOWLEDGE [ON or OFF]=OFF"},
                                         {7, "LEARNING [ON or OFF]=OFF"},
                                         {8, "LOG-FILE [ON or OFF]=ON"}}));
    UciSession s(dir.path());
    ASSERT_TRUE(s.identified) << s.output();
    const std::string expected = std::string("id name Brennik ") + BrennikVersion +
                                 "\n"
                                 "id author the Brennik developers\n"
                                 "option name Hash type spin default 6 min 2 max 81920\n"
                                 "option name Clear Hash type button\n"
                                 "option name Ponder type check default true\n"
                                 "option name OwnBook type check default false\n"
                                 "option name Learning type check default false\n"
                                 "option name Log type check default true\n"
                                 "option name Selectivity type spin default 1 min 0 max 4\n"
                                 "option name Combination type check default true\n"
                                 "option name Chess Knowledge type check default false\n"
                                 "option name Move Overhead type spin default 10 min 0 max 5000\n"
                                 "option name UCI_AnalyseMode type check default false\n"
                                 "option name MultiPV type spin default 1 min 1 max 64\n"
                                 "option name Threads type spin default 1 min 1 max 128\n"
                                 "option name UCI_Chess960 type check default false\n"
                                 "option name UCI_LimitStrength type check default false\n"
                                 "option name UCI_Elo type spin default 1500 min 800 max 2000\n" +
                                 std::string(tablebasesBuiltIn() ? SyzygyOptions : "") + "uciok\n";
    EXPECT_EQ(s.output(), expected);
    // The log records the conversation.
    ASSERT_TRUE(s.ready());
    EXPECT_EQ(s.quit(), 0);
    const std::string log = dir.read("BRN_LOG.001");
    EXPECT_NE(log.find("uci\n"), std::string::npos) << log;
    EXPECT_NE(log.find("isready\nreadyok\n"), std::string::npos) << log;
}

TEST_F(UciTest, PositionWithMovesThenGoDepth) {
    struct Case {
        const char* position;
        const char* go;
        const char* best;  // empty: any legal move
    } cases[] = {
        // Fool's mate for black.
        {"position startpos moves f2f3 e7e5 g2g4", "go depth 4", "d8h4"},
        // Castling as the king's move, then black answers.
        {"position fen r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1 moves e1g1", "go depth 6", ""},
        // En passant and a promotion.
        {"position startpos moves e2e4 a7a6 e4e5 d7d5 e5d6", "go depth 6", ""},
        {"position fen 4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "go depth 6", "a7a8q"},
        {"position fen 4k3/8/8/8/8/8/p7/4K3 w - - 0 1 moves e1d2 a2a1n", "go depth 6", ""},
    };
    UciSession s(dir.path());
    for (const Case& c : cases) {
        const std::string out = s.search(c.position, c.go);
        ASSERT_NE(out, "") << c.position << "\n" << s.output();
        if (*c.best) {
            EXPECT_EQ(s.best, c.best) << c.position << "\n" << out;
        }
        expectLegal(s, c.position, s.best);
        const std::vector<InfoLine> info = infoLines(out);
        ASSERT_FALSE(info.empty()) << out;
        // "go depth n" ends with the depth the info lines count.
        const int depth = std::stoi(std::string(c.go).substr(9));
        EXPECT_EQ(info.back().depth, depth) << out;
        EXPECT_EQ(out.find("info string"), std::string::npos) << out;
        EXPECT_EQ(out.find(". ... "), std::string::npos) << out;
    }
    EXPECT_EQ(s.quit(), 0);
}

TEST_F(UciTest, GoMovetimeAndClocksAreHonoured) {
    UciSession s(dir.path());
    const std::string start = "position startpos moves e2e4 e7e5";
    // The reported times: a second per move is used, but not overrun by
    // more than the engine's own stopping step.
    std::string out = s.search(start, "go movetime 1000");
    std::vector<InfoLine> info = infoLines(out);
    ASSERT_FALSE(info.empty()) << out;
    EXPECT_GE(info.back().time, 500) << out;
    EXPECT_LE(info.back().time, 1500) << out;
    expectLegal(s, start, s.best);
    // A clock: 2 s left with an increment of 0.25 s, the allotment far below.
    out = s.search(start, "go wtime 2000 btime 60000 winc 250 binc 250");
    info = infoLines(out);
    ASSERT_NE(s.best, "") << s.output();
    if (!info.empty()) {
        EXPECT_LE(info.back().time, 1000) << out;
    }
    // Moves to go: ten moves in 20 s, one of them well inside the clock.
    out = s.search(start, "go wtime 20000 btime 20000 movestogo 10");
    info = infoLines(out);
    ASSERT_NE(s.best, "") << s.output();
    if (!info.empty()) {
        EXPECT_LT(info.back().time, 20000) << out;
    }
    // Only the other side's clock: the engine plays on it rather than
    // searching forever.
    out = s.search(start, "go btime 3000");
    ASSERT_NE(s.best, "") << s.output();
    expectLegal(s, start, s.best);
    // A node limit stops the search near it.
    out = s.search(start, "go nodes 300000");
    info = infoLines(out);
    ASSERT_FALSE(info.empty()) << out;
    EXPECT_LE(info.back().nodes, 300000 + 20000) << out;
    EXPECT_GE(info.back().nodes, 150000) << out;
    EXPECT_EQ(s.quit(), 0);
}

TEST_F(UciTest, SearchmovesRestrictsTheRootMoves) {
    UciSession s(dir.path());
    for (const char* only : {"a2a3", "h2h4", "b1a3"}) {
        std::string out = s.search("position startpos", std::string("go depth 6 searchmoves ") + only);
        EXPECT_EQ(s.best, only) << out;
        for (const InfoLine& l : infoLines(out))
            if (!l.pv.empty()) {
                EXPECT_EQ(l.pv.substr(0, 4), only) << out;
            }
    }
    // Two allowed moves, one of them the mate.
    std::string out = s.search("position startpos moves f2f3 e7e5 g2g4", "go depth 5 searchmoves a7a6 d8h4");
    EXPECT_EQ(s.best, "d8h4") << out;
    EXPECT_EQ(s.quit(), 0);
}

TEST_F(UciTest, IsreadyDuringASearchIsAnsweredAndTheSearchGoesOn) {
    UciSession s(dir.path());
    s.send("position startpos moves e2e4\ngo infinite\n");
    ASSERT_TRUE(s.sees(R"((^|\n)info depth 8 )", 60)) << s.output();
    for (int i = 0; i < 5; ++i) {
        s.send("isready\n");
        std::smatch m = s.waitFor(R"((^|\n)readyok\n)", 30);
        ASSERT_FALSE(m.empty()) << s.output();
        EXPECT_EQ(m.prefix().str().find("bestmove"), std::string::npos) << s.output();
    }
    // Still thinking: deeper iterations follow.
    ASSERT_TRUE(s.sees(R"((^|\n)info depth (1[1-9]|[2-9]\d) )", 120)) << s.output();
    EXPECT_EQ(s.output().find("bestmove"), std::string::npos);
    s.send("stop\n");
    ASSERT_NE(s.untilBestMove(30), "") << s.output();
    EXPECT_EQ(s.quit(), 0);
}

// In a position whose search ends by itself at once (a mate in one), an
// infinite or ponder search still waits for "stop" or "ponderhit".
TEST_F(UciTest, InfiniteAndPonderAnswerOnlyAfterStopOrPonderhit) {
    const std::string mateInOne = "position startpos moves f2f3 e7e5 g2g4";
    struct Case {
        const char* go;
        const char* release;
    } cases[] = {
        {"go infinite", "stop"},
        {"go", "stop"},
        {"go ponder wtime 60000 btime 60000", "stop"},
        {"go ponder wtime 60000 btime 60000", "ponderhit"},
    };
    for (const Case& c : cases) {
        UciSession s(dir.path());
        s.send(mateInOne + "\n" + c.go + "\n");
        ASSERT_TRUE(s.sees("score mate 1 ", 60)) << c.go << "\n" << s.output();
        // isready is answered meanwhile, bestmove is not sent.
        ASSERT_TRUE(s.ready()) << s.output();
        EXPECT_TRUE(s.untilBestMove(1.5).empty()) << c.go << "\n" << s.output();
        s.send(std::string(c.release) + "\n");
        ASSERT_NE(s.untilBestMove(30), "") << c.go << "\n" << s.output();
        EXPECT_EQ(s.best, "d8h4");
        EXPECT_EQ(s.quit(), 0);
    }
}

TEST_F(UciTest, PonderhitKeepsTheSearchAndPlaysOnTheClock) {
    UciSession s(dir.path());
    const std::string position = "position startpos moves e2e4 e7e5 g1f3";
    s.send(position + "\ngo ponder wtime 3000 btime 3000 winc 0 binc 0\n");
    ASSERT_TRUE(s.sees(R"((^|\n)info depth 9 )", 120)) << s.output();
    // Pondering ignores the clock: no answer before the hit.
    EXPECT_TRUE(s.untilBestMove(1).empty()) << s.output();
    const size_t before = s.output().size();
    s.send("ponderhit\n");
    const std::string out = s.untilBestMove(30);
    ASSERT_NE(out, "") << s.output();
    // The search went on from where it was: neither its depth nor its node
    // count starts again.
    const std::vector<InfoLine> pondered = infoLines(s.output().substr(0, before));
    const std::vector<InfoLine> after = infoLines(s.output().substr(before));
    ASSERT_FALSE(pondered.empty());
    ASSERT_FALSE(after.empty()) << out;
    EXPECT_GE(after.back().depth, pondered.back().depth);
    EXPECT_GE(after.back().nodes, pondered.back().nodes);
    expectLegal(s, position, s.best);
    // The ponder move is legal after the engine's move.
    ASSERT_NE(s.ponder, "");
    expectLegal(s, position + " " + s.best, s.ponder);

    // A ponder search that is stopped answers too, and the game stays as
    // the position gave it: a "go" without a new position searches it.
    const std::string next = position + " " + s.best + " " + s.ponder;
    s.send(next + "\ngo ponder wtime 3000 btime 3000\n");
    ASSERT_TRUE(s.sees(R"((^|\n)info depth 7 )", 120)) << s.output();
    s.send("stop\n");
    ASSERT_NE(s.untilBestMove(30), "") << s.output();
    const std::string stopped = s.best;
    s.send("go depth 6\n");
    ASSERT_NE(s.untilBestMove(60), "") << s.output();
    expectLegal(s, next, s.best);
    expectLegal(s, next, stopped);
    EXPECT_EQ(s.quit(), 0);
}

TEST_F(UciTest, MateScoresCountMovesAndAMatedEngineAnswers0000) {
    struct Case {
        const char* position;
        const char* score;  // of the last info line
        const char* best;
    } cases[] = {
        {"position startpos moves f2f3 e7e5 g2g4", "mate 1", "d8h4"},
        // Black's only move Kb8 runs into Rh8 mate.
        {"position fen k7/8/1K6/8/8/8/8/7R b - - 0 1", "mate -1", "a8b8"},
        // Mate in two: 1. Ra7 (or any waiting rook move) Kb8 2. Rh8 mate is
        // not forced; 1. Kb6 Kb8 2. Rh8 mate is.
        {"position fen k7/8/2K5/8/8/8/8/7R w - - 0 1", "mate 2", ""},
    };
    UciSession s(dir.path());
    for (const Case& c : cases) {
        const std::string out = s.search(c.position, "go depth 8");
        const std::vector<InfoLine> info = infoLines(out);
        ASSERT_FALSE(info.empty()) << c.position << "\n" << out;
        EXPECT_EQ(info.back().score, c.score) << c.position << "\n" << out;
        if (*c.best) {
            EXPECT_EQ(s.best, c.best) << out;
        }
    }
    // Mated and stalemated: no move, and no game-end texts.
    for (const char* position : {"position fen 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1",
                                 "position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1",
                                 "position startpos moves f2f3 e7e5 g2g4 d8h4"}) {
        const std::string out = s.search(position, "go wtime 10000 btime 10000");
        EXPECT_EQ(s.best, "0000") << position << "\n" << out;
        EXPECT_EQ(out.find("1/2-1/2"), std::string::npos) << out;
        EXPECT_EQ(out.find("0-1"), std::string::npos) << out;
        // Asked again, the side without a move still has none.
        s.send("go depth 6\n");
        ASSERT_NE(s.untilBestMove(), "") << s.output();
        EXPECT_EQ(s.best, "0000") << position << "\n" << s.output();
    }
    EXPECT_EQ(s.quit(), 0);
    EXPECT_EQ(s.output().find("resign"), std::string::npos);
    EXPECT_EQ(s.output().find("Hint"), std::string::npos);
}

// "go mate n" answers once a mate in at most n moves is proven, and
// otherwise at the other limits of its line; bestmove always follows.
TEST_F(UciTest, GoMateAnswersOnceTheMateIsProvenOrAtItsOtherLimits) {
    struct Case {
        const char* position;
        const char* go;
        const char* score;  // of the last info line; empty: no mate expected
        int depth;          // of the last info line; 0: any
    } cases[] = {
        {"position fen 7k/8/6K1/8/8/8/8/1Q6 w - - 0 1", "go mate 1", "mate 1", 0},
        {"position fen 7k/8/6K1/8/8/8/8/1Q6 w - - 0 1", "go mate 3", "mate 1", 0},
        {"position fen k7/8/2K5/8/8/8/8/7R w - - 0 1", "go mate 2", "mate 2", 0},
        {"position fen k7/8/8/3K4/8/8/8/7R w - - 0 1", "go mate 3", "mate 3", 0},
        {"position fen k7/8/1K6/8/8/8/8/2R5 b - - 0 1", "go mate 1 depth 6", "mate -2", 6},
        // A mate in seven is no mate in three: the depth or the clock ends it.
        {"position fen k7/8/8/8/3K4/8/8/7R w - - 0 1", "go mate 3 depth 7", "", 7},
        {"position startpos moves e2e4 e7e5", "go mate 2 depth 6", "", 6},
        {"position startpos moves e2e4 e7e5", "go mate 2 movetime 300", "", 0},
        {"position startpos moves e2e4 e7e5", "go mate 2 wtime 1000 btime 1000", "", 0},
    };
    for (const Case& c : cases) {
        UciSession s(dir.path());
        const auto started = std::chrono::steady_clock::now();
        const std::string out = s.search(c.position, c.go, 120);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        ASSERT_NE(out, "") << c.position << " " << c.go << "\n" << s.output();
        std::printf("%s, %s: bestmove %s after %.1f ms\n", c.position, c.go, s.best.c_str(), ms);
        EXPECT_EQ(out.find("info string"), std::string::npos) << out;
        const std::vector<InfoLine> info = infoLines(out);
        ASSERT_FALSE(info.empty()) << out;
        if (*c.score) {
            EXPECT_EQ(info.back().score, c.score) << c.go << "\n" << out;
        } else {
            EXPECT_EQ(info.back().score.substr(0, 3), "cp ") << c.go << "\n" << out;
        }
        if (c.depth) {
            EXPECT_EQ(info.back().depth, c.depth) << c.go << "\n" << out;
        }
        expectLegal(s, c.position, s.best);
        EXPECT_EQ(s.quit(), 0);
    }
}

// Limits that leave no room for a search still give a legal move, with a
// scored line before it.
TEST_F(UciTest, DegenerateLimitsAnswerAScoreAndALegalMove) {
    const char* limits[] = {"go depth 0",  "go depth 1",      "go nodes 0",        "go nodes 1",
                            "go mate 0",   "go movetime 0",   "go movetime 1",     "go wtime 0 btime 0",
                            "go wtime 1 btime 1 winc 0 binc 0", "go btime 0", "go depth -3 nodes 1"};
    const std::string positions[] = {"position startpos", "position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6"};
    UciSession s(dir.path());
    for (const std::string& position : positions)
        for (const char* go : limits) {
            const std::string out = s.search(position, go, 60);
            ASSERT_NE(out, "") << go << "\n" << s.output();
            const std::vector<InfoLine> info = infoLines(out);
            ASSERT_FALSE(info.empty()) << go << "\n" << out;
            EXPECT_NE(info.back().pv, "") << go << "\n" << out;
            expectLegal(s, position, s.best);
        }
    // Without a move: mated and stalemated sides say so in the score.
    for (const auto& [position, score] : {std::pair{"position fen 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", "score mate 0"},
                                          std::pair{"position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "score cp 0"}}) {
        const std::string out = s.search(position, "go nodes 1");
        EXPECT_EQ(s.best, "0000") << out;
        EXPECT_NE(out.find(std::string("info depth 0 ") + score + "\n"), std::string::npos) << out;
    }
    EXPECT_EQ(s.quit(), 0);
}

// Any run of blanks and tabs separates words, and white space around a line
// changes nothing: the first line included.
TEST_F(UciTest, BlanksAndTabsSeparateWordsEverywhere) {
    for (const char* first : {" uci", "uci ", "\tuci\t", "  uci \t ", "uci\r"}) {
        PlaySession s(dir.path());
        s.send(std::string(first) + "\n");
        ASSERT_TRUE(s.sees("(^|\n)uciok\n", 30)) << "[" << first << "]\n" << s.output();
        s.send("\t isready \t\n");
        ASSERT_TRUE(s.sees("(^|\n)readyok\n", 30)) << "[" << first << "]\n" << s.output();
        s.send("quit\n");
        EXPECT_EQ(s.finish(), 0);
    }
    // A blank line before it does not choose the protocol.
    {
        PlaySession s(dir.path());
        s.send(" \t \n\nuci\n");
        ASSERT_TRUE(s.sees("(^|\n)uciok\n", 30)) << s.output();
        s.send("quit\n");
        EXPECT_EQ(s.finish(), 0);
    }
    UciSession s(dir.path());
    s.send("setoption\tname\tHash\tvalue\t8\nsetoption name  Clear \t Hash\nsetoption name Selectivity\t value  3 \n");
    ASSERT_TRUE(s.ready());
    const std::string out = s.search("  position\tstartpos\t moves\te2e4  \te7e5\t", "\tgo\tdepth\t6\t");
    ASSERT_NE(out, "") << s.output();
    EXPECT_EQ(infoLines(out).back().depth, 6) << out;
    expectLegal(s, "position startpos moves e2e4 e7e5", s.best);
    s.send("position\tfen\t7k/8/6K1/8/8/8/8/1Q6\tw\t-\t-\t0\t1\ngo  \t mate\t\t1\n");
    ASSERT_NE(s.untilBestMove(), "") << s.output();
    EXPECT_EQ(s.best, "b1b8");
    // During a search too.
    s.send("position startpos\ngo\tinfinite\n");
    ASSERT_TRUE(s.sees("info depth", 30)) << s.output();
    s.send("\tisready\t\n");
    ASSERT_TRUE(s.sees("(^|\n)readyok\n", 30)) << s.output();
    s.send(" stop\t\n");
    ASSERT_NE(s.untilBestMove(30), "") << s.output();
    EXPECT_EQ(s.output().find("info string"), std::string::npos) << s.output();
    s.send("uci\n");
    ASSERT_TRUE(s.sees("uciok\n"));
    EXPECT_NE(s.output().find("option name Hash type spin default 8 "), std::string::npos) << s.output();
    EXPECT_NE(s.output().find("option name Selectivity type spin default 3 "), std::string::npos) << s.output();
    EXPECT_EQ(s.quit(), 0);
}

// The info lines: time and speed from the real clock, never ahead of the
// GUI's; the selective depth at least the depth; the tables' use in per
// mille; the root move being searched once a search has run for a second.
TEST_F(UciTest, InfoLinesTellTheRealTimeAndWhatTheSearchKnows) {
    UciSession s(dir.path());
    const std::string position = "position startpos moves e2e4 e7e5 g1f3";
    for (const char* go : {"go wtime 50 btime 50", "go depth 1", "go nodes 500", "go movetime 100", "go depth 8",
                           "go wtime 3000 btime 3000 winc 100 binc 100"}) {
        s.send(position + "\n");
        ASSERT_TRUE(s.ready());
        const auto sent = std::chrono::steady_clock::now();
        s.send(std::string(go) + "\n");
        const std::string out = s.untilBestMove(60);
        const double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - sent).count();
        ASSERT_NE(out, "") << go << "\n" << s.output();
        const std::vector<InfoLine> info = infoLines(out);
        ASSERT_FALSE(info.empty()) << go << "\n" << out;
        for (const InfoLine& l : info) {
            EXPECT_LE(double(l.time), wall) << go << "\n" << out;
            EXPECT_GE(l.seldepth, l.depth) << go << "\n" << out;
            EXPECT_GE(l.hashfull, 0) << out;
            EXPECT_LE(l.hashfull, 1000) << out;
        }
        // Speeds agree with the nodes and the time of their line.
        const std::regex speed(R"(time (\d+) nodes (\d+) nps (\d+))");
        for (std::sregex_iterator it(out.begin(), out.end(), speed), end; it != end; ++it) {
            const double ms = std::stod((*it)[1]), nodes = std::stod((*it)[2]), nps = std::stod((*it)[3]);
            EXPECT_GE(nps, nodes * 1000 / (ms + 1) - 1) << it->str();
            if (ms > 0) {
                EXPECT_LE(nps, nodes * 1000 / ms + 1) << it->str();
            }
        }
        EXPECT_EQ(out.find("currmove"), std::string::npos) << go << "\n" << out;
    }
    // A longer search names its root moves, numbered among the legal ones.
    const size_t before = s.output().size();
    s.send(position + "\ngo infinite\n");
    ASSERT_TRUE(s.sees(R"((^|\n)info depth \d+ currmove )", 120)) << s.output();
    ASSERT_TRUE(s.sees(R"((^|\n)info depth \d+ seldepth )", 120)) << s.output();
    s.send("stop\n");
    ASSERT_NE(s.untilBestMove(30), "") << s.output();
    const std::string out = s.output().substr(before);
    const std::regex current(R"((^|\n)info depth (\d+) currmove (\S+) currmovenumber (\d+)\n)");
    int seen = 0;
    for (std::sregex_iterator it(out.begin(), out.end(), current), end; it != end; ++it, ++seen) {
        EXPECT_GE(std::stoi((*it)[4]), 1);
        EXPECT_LE(std::stoi((*it)[4]), 29) << it->str();  // black's moves after 2. Nf3
    }
    EXPECT_GT(seen, 0) << out;
    // The tables fill as the search goes on.
    EXPECT_GT(infoLines(out).back().hashfull, 0) << out;
    EXPECT_EQ(s.quit(), 0);
}

TEST_F(UciTest, SetoptionOfEachKindChangesTheRunOnly) {
    const std::string ini = configWith({{7, "LEARNING [ON or OFF]=OFF"}});
    UciSession s(dir.path());
    s.send("setoption name Hash value 4\n"
           "setoption name Clear Hash\n"
           "setoption name ponder value false\n"
           "setoption name Learning value true\n"
           "setoption name Log value true\n"
           "setoption name Selectivity value 3\n"
           "setoption name Combination value true\n"
           "setoption name Chess Knowledge value false\n"
           "setoption name Move Overhead value 250\n"
           "setoption name UCI_AnalyseMode value true\n");
    ASSERT_TRUE(s.ready()) << s.output();
    const size_t before = s.output().size();
    s.send("uci\n");
    ASSERT_TRUE(s.sees("uciok\n"));
    const std::string listing = s.output().substr(before);
    for (const char* line : {"option name Hash type spin default 4 min 2 max 81920\n",
                             "option name Ponder type check default false\n",
                             "option name Learning type check default true\n",
                             "option name Log type check default true\n",
                             "option name Selectivity type spin default 3 min 0 max 4\n",
                             "option name Combination type check default true\n",
                             "option name Chess Knowledge type check default false\n",
                             "option name Move Overhead type spin default 250 min 0 max 5000\n",
                             "option name UCI_AnalyseMode type check default true\n"})
        EXPECT_NE(listing.find(line), std::string::npos) << line << listing;
    EXPECT_EQ(s.output().find("info string"), std::string::npos) << s.output();
    // The engine plays on with them; the log and the learning file now exist.
    std::string out = s.search("position startpos moves e2e4", "go depth 6");
    const std::string game = "position startpos moves e2e4 " + s.best;
    expectLegal(s, "position startpos moves e2e4", s.best);
    // Knowledge back on changes the piece values under a game in progress;
    // a failing position line leaves that game playable with them.
    // A refused position line leaves nothing to search; the game given
    // again plays with them.
    s.send("setoption name Chess Knowledge value true\nposition fen garbage\n");
    out = s.search("", "go depth 6");
    EXPECT_EQ(s.best, "0000") << out;
    out = s.search(game, "go depth 6");
    expectLegal(s, game, s.best);
    // Without book files, OwnBook cannot be switched on.
    s.send("setoption name OwnBook value true\n");
    ASSERT_TRUE(s.ready());
    EXPECT_NE(s.output().find("info string OwnBook"), std::string::npos) << s.output();
    EXPECT_EQ(s.quit(), 0);
    EXPECT_TRUE(dir.exists("BRN_LOG.001"));
    EXPECT_TRUE(dir.exists("BRENNIK.LRN"));
    EXPECT_EQ(dir.read("brennik.ini"), ini);
    EXPECT_NE(dir.read("BRN_LOG.001").find("bestmove " + s.best), std::string::npos);
}

// A position line that cannot be taken in full never leaves the game before
// it: the start and the moves up to the first bad one are taken, or, without
// a usable start, "go" answers "bestmove 0000".
TEST_F(UciTest, APositionLineIsTakenUpToItsFirstBadMoveOrRefused) {
    const std::string longFen = "position fen " + std::string(200, '8');
    const std::string longWord = "position startpos moves e2e4 " + std::string(300, 'e');
    struct Case {
        const char* line;
        const char* taken;  // the game the engine then plays in; empty: none
        const char* named;  // what the info string names
    } cases[] = {
        {"position fen garbage", "", "invalid FEN garbage"},
        {"position fen 8/8/8/8/8/8/8/8 w - - 0 1", "", "invalid FEN"},
        {"position fen 4k3/8/8/8/8/8/8/4K2R b K - 0 1 extra fields beyond six", "", "the FEN is too long"},
        {"position fen 4k3/8/8/8/8/8/4R3/4K3 w - - 0 1", "", "invalid FEN"},  // white could take the king
        {"position fen", "", "the FEN is missing"},
        {"position fen moves e2e4", "", "the FEN is missing"},
        {"position", "", "expected"},
        {"position middlegame", "", "expected"},
        {longFen.c_str(), "", "the FEN is too long"},
        {"position fen 4k3/8/8/8/8/8/8/4K3 w - - 0 1 moves e1e3", "position fen 4k3/8/8/8/8/8/8/4K3 w - - 0 1",
         "illegal move e1e3 (ply 1)"},
        {"position startpos moves e2e5", "position startpos", "illegal move e2e5 (ply 1)"},
        {"position startpos moves e2e4 e7e5 e1e3", "position startpos moves e2e4 e7e5", "illegal move e1e3 (ply 3)"},
        {"position startpos moves e2e4 e7e5 Sf3 g1f3", "position startpos moves e2e4 e7e5", "illegal move Sf3 (ply 3)"},
        {"position startpos moves e7e8q", "position startpos", "illegal move e7e8q (ply 1)"},
        {"position startpos moves e2e4 xyz1", "position startpos moves e2e4", "illegal move xyz1 (ply 2)"},
        {longWord.c_str(), "position startpos moves e2e4", "illegal move eeee"},
        {"position startpos e2e4", "position startpos", "unexpected e2e4"},
        {"position startpos moves e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5c6 d7c6 e1g1 f7f6 g1g3",
         "position startpos moves e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5c6 d7c6 e1g1 f7f6", "illegal move g1g3 (ply 11)"},
    };
    UciSession s(dir.path());
    const std::string good = "position startpos moves d2d4 d7d5 c1g5";
    for (const Case& c : cases) {
        // A game in progress before the bad line, the engine's move on the board.
        s.search(good, "go depth 4");
        const size_t before = s.output().size();
        s.send(std::string(c.line) + "\n");
        ASSERT_TRUE(s.ready()) << c.line;
        const std::string said = s.output().substr(before);
        EXPECT_NE(said.find(std::string("info string position: ") + c.named), std::string::npos) << c.line << "\n" << said;
        // Refused, it stays so for every "go" until a good line.
        for (int again = 0; again < (*c.taken ? 1 : 2); ++again) {
            const std::string out = s.search("", "go depth 4");
            ASSERT_NE(out, "") << c.line << "\n" << s.output();
            if (*c.taken) {
                expectLegal(s, c.taken, s.best);
            } else {
                EXPECT_EQ(s.best, "0000") << c.line << "\n" << out;
                EXPECT_NE(out.find("info string go: no position to search"), std::string::npos) << out;
            }
        }
    }
    // Waiting for "stop" even so, when "go infinite" finds nothing to search.
    s.send("position fen garbage\ngo infinite\n");
    EXPECT_TRUE(s.untilBestMove(1).empty()) << s.output();
    s.send("stop\n");
    ASSERT_NE(s.untilBestMove(30), "") << s.output();
    EXPECT_EQ(s.best, "0000");
    // A good line, or a new game, ends it.
    s.send("position fen garbage\nucinewgame\n");
    ASSERT_NE(s.search("", "go depth 4"), "");
    expectLegal(s, "position startpos", s.best);
    EXPECT_EQ(s.quit(), 0);
}

// White a queen up; both sides shuffle a knight and push their pawns.
const char* const QueenUp = "position fen 4k1n1/pppppppp/8/8/8/8/PPPPPPPP/3QK1N1 w - - 0 1";

// The moves of a long game from QueenUp: a pawn move by each side, then
// twenty rounds of the knights out and back (every position of a round comes
// again in the next), fifteen times: 1230 plies, never more than 80 of them
// without a pawn move. Without pawns, the rounds alone, as many and two more.
std::string longGame(bool pawns) {
    const char* white[] = {"a2a3", "b2b3", "c2c3", "d2d3", "e2e3", "g2g3", "h2h3", "f2f4",
                           "a3a4", "b3b4", "c3c4", "d3d4", "e3e4", "g3g4", "h3h4"};
    const char* black[] = {"a7a6", "b7b6", "c7c6", "d7d6", "e7e6", "g7g6", "h7h6", "f7f5",
                           "a6a5", "b6b5", "c6c5", "d6d5", "e6e5", "g6g5", "h6h5"};
    const std::string round = " g1f3 g8f6 f3g1 f6g8";
    std::string moves;
    for (int i = 0; i < 15; ++i) {
        moves += pawns ? std::string(" ") + white[i] + " " + black[i] : std::string();
        for (int r = 0; r < 20; ++r) moves += round;
    }
    if (!pawns) moves += round + round + round + round;
    return moves;
}

// A game longer than the history holds is taken whole, and the search sees
// the repetitions since the last pawn move and the fifty-move count as it
// would with the whole game.
TEST_F(UciTest, LongGamesKeepRepetitionsAndTheFiftyMoveCount) {
    const std::string game = longGame(true);
    ASSERT_EQ(game.size() / 5, 1230u);
    UciSession s(dir.path());
    // Growing as a GUI sends it: the history fills and is emptied on the way.
    for (size_t plies = 50; plies <= 1230; plies += 76) {
        const std::string line = std::string(QueenUp) + " moves" + game.substr(0, plies * 5);
        const size_t before = s.output().size();
        ASSERT_NE(s.search(line, "go depth 4"), "") << plies;
        EXPECT_EQ(s.output().find("info string", before), std::string::npos) << plies;
        expectLegal(s, line, s.best);
    }
    struct Case {
        std::string line;
        const char* go;
        bool drawn;
    } cases[] = {
        // Knights home, white to move: Nf3 brings a position for the 21st time.
        {std::string(QueenUp) + " moves" + game, "go depth 5 searchmoves g1f3", true},
        {std::string(QueenUp) + " moves" + game, "go depth 5 searchmoves g1h3", false},
        // Without a pawn move for 1216 plies the fifty moves have long passed.
        {std::string(QueenUp) + " moves" + longGame(false), "go depth 5 searchmoves g1h3", true},
        // The same short of the fifty moves.
        {std::string(QueenUp) + " moves" + longGame(false).substr(0, 96 * 5), "go depth 5 searchmoves g1h3", false},
    };
    for (const Case& c : cases) {
        for (const char* how : {"", "ucinewgame\n"}) {
            const std::string out = s.search(how + c.line, c.go);
            const std::vector<InfoLine> info = infoLines(out);
            ASSERT_FALSE(info.empty()) << c.go << "\n" << out;
            EXPECT_EQ(out.find("info string"), std::string::npos) << out;
            if (c.drawn) {
                EXPECT_EQ(info.back().score, "cp 0") << c.go << "\n" << out;
            } else {
                EXPECT_GT(std::stoi(info.back().score.substr(3)), 500) << c.go << "\n" << out;
            }
        }
    }
    // The line arriving during a search, without "stop" first.
    s.send("position startpos\ngo infinite\n");
    ASSERT_TRUE(s.sees("info depth", 30)) << s.output();
    s.send(std::string(QueenUp) + " moves" + game + "\n");
    ASSERT_NE(s.untilBestMove(30), "") << s.output();
    const std::string out = s.search("", "go depth 5 searchmoves g1f3");
    ASSERT_FALSE(infoLines(out).empty()) << out;
    EXPECT_EQ(infoLines(out).back().score, "cp 0") << out;
    EXPECT_EQ(s.quit(), 0);
}

// A line beyond the engine's room for one (over 200,000 plies) is taken up
// to where the room ends.
TEST_F(UciTest, ALineBeyondTheRoomIsTakenUpToItsEnd) {
    std::string line = std::string(QueenUp) + " moves";
    while (line.size() < (size_t(1) << 20) + 1000) line += " g1f3 g8f6 f3g1 f6g8";
    UciSession s(dir.path());
    s.send(line + " e2e4\nisready\n");
    ASSERT_TRUE(s.sees("(^|\n)readyok\n", 120)) << s.rest();
    EXPECT_NE(s.output().find("info string position: the line is too long; the game is taken up to ply "),
              std::string::npos)
        << s.rest();
    const std::string out = s.search("", "go depth 4");
    ASSERT_NE(out, "");
    expectLegal(s, QueenUp, s.best);
    EXPECT_EQ(s.quit(), 0);
}

// Hash sizes a GUI offers beyond the engine's range get the nearest one
// (the sizes above the machine's memory: TableSizes.GuiBudgetsWithinTheMachine).
TEST_F(UciTest, HashSizesOutsideTheRangeAreClamped) {
    struct Case {
        const char* value;
        int megabytes;
    } cases[] = {{"1", 2}, {"0", 2}, {"385", 385}, {"8", 8}};
    UciSession s(dir.path());
    for (const Case& c : cases) {
        const size_t before = s.output().size();
        s.send(std::string("setoption name Hash value ") + c.value + "\n");
        ASSERT_TRUE(s.ready()) << c.value;
        const std::string said = s.output().substr(before);
        if (c.megabytes == std::atoi(c.value)) {
            EXPECT_EQ(said.find("info string"), std::string::npos) << said;
        } else {
            EXPECT_NE(said.find(std::string("info string setoption: Hash takes 2 to 81920 MB, ") + c.value +
                                " is set to " + std::to_string(c.megabytes)),
                      std::string::npos)
                << said;
        }
        s.send("uci\n");
        ASSERT_TRUE(s.sees("uciok\n"));
        EXPECT_NE(s.output().rfind("option name Hash type spin default " + std::to_string(c.megabytes) + " min 2 "),
                  std::string::npos)
            << c.value;
        ASSERT_NE(s.search("position startpos", "go depth 5"), "") << c.value;
    }
    EXPECT_EQ(s.quit(), 0);
}

// Move Overhead is kept back from the time the GUI gives.
TEST_F(UciTest, MoveOverheadLowersTheTimeUsed) {
    UciSession s(dir.path());
    const std::string position = "position startpos moves e2e4 e7e5";
    long used[2];
    for (int i = 0; i < 2; ++i) {
        s.send(std::string("setoption name Move Overhead value ") + (i == 0 ? "0" : "800") + "\nucinewgame\n");
        const std::string out = s.search(position, "go movetime 1000");
        ASSERT_FALSE(infoLines(out).empty()) << out;
        used[i] = infoLines(out).back().time;
        std::printf("movetime 1000, Move Overhead %d: %ld ms\n", i == 0 ? 0 : 800, used[i]);
    }
    EXPECT_LT(used[1], used[0]);
    // All of a clock kept back: the engine still moves, at once.
    s.send("setoption name Move Overhead value 5000\n");
    ASSERT_NE(s.search(position, "go wtime 3000 btime 3000"), "");
    expectLegal(s, position, s.best);
    EXPECT_EQ(s.quit(), 0);
}

TEST_F(UciTest, MalformedInputIsAnsweredAndChangesNothing) {
    const char* badLines[] = {
        "setoption name Hash value abc",
        "setoption name Hash value -5",
        "setoption name Move Overhead value 5001",
        "setoption name Move Overhead value fast",
        "setoption name Hash",
        "setoption name Ponder value maybe",
        "setoption name Selectivity value 5",
        "setoption name Nothing Like This value 3",
        "setoption Hash 8",
        "frobnicate now",
        "go searchmoves e2e5 depth 4",
    };
    UciSession s(dir.path());
    const std::string good = "position startpos moves e2e4 c7c5";
    s.send(good + "\n");
    ASSERT_TRUE(s.ready());
    const size_t optionsEnd = s.output().size();
    for (const char* bad : badLines) {
        const size_t before = s.output().size();
        s.send(std::string(bad) + "\n");
        if (std::string(bad).rfind("go ", 0) == 0) {
            ASSERT_NE(s.untilBestMove(), "") << s.output();
        }
        ASSERT_TRUE(s.ready()) << bad;
        EXPECT_NE(s.output().find("info string", before), std::string::npos) << bad << "\n" << s.output().substr(before);
    }
    // The game is the one before: white to move after 1. e4 c5.
    s.send("go depth 6\n");
    ASSERT_NE(s.untilBestMove(), "") << s.output();
    expectLegal(s, good, s.best);
    // The options are unchanged.
    s.send("uci\n");
    ASSERT_TRUE(s.sees("uciok\n"));
    const std::string listing = s.output().substr(s.output().rfind("id name"));
    EXPECT_EQ(listing, s.output().substr(0, optionsEnd - std::string("readyok\n").size()));
    // A go with a bad number still searches, with the rest of its limits.
    const std::string out = s.search(good, "go wtime abc depth 6");
    EXPECT_NE(out.find("info string go: wtime needs a number"), std::string::npos) << out;
    ASSERT_FALSE(infoLines(out).empty()) << out;
    EXPECT_EQ(infoLines(out).back().depth, 6) << out;
    EXPECT_EQ(s.quit(), 0);
}

TEST_F(UciTest, UcinewgameAndQuitAndTheEndOfInput) {
    {
        UciSession s(dir.path());
        s.search("position startpos moves e2e4", "go depth 5");
        s.send("ucinewgame\n");
        ASSERT_TRUE(s.ready());
        // A "go" without a position searches the game's position: after
        // "ucinewgame" the start, white to move.
        s.send("go depth 5\n");
        ASSERT_NE(s.untilBestMove(), "");
        expectLegal(s, "position startpos", s.best);
        EXPECT_EQ(s.quit(), 0);
    }
    {
        // "quit" during an infinite search ends the program.
        UciSession s(dir.path());
        s.send("position startpos\ngo infinite\n");
        ASSERT_TRUE(s.sees("info depth"));
        s.send("quit\n");
        EXPECT_EQ(s.finish(30), 0);
    }
    {
        // So does the end of input.
        UciSession s(dir.path());
        s.send("position startpos\ngo infinite\n");
        ASSERT_TRUE(s.sees("info depth"));
        s.closeInput();
        EXPECT_EQ(s.finish(30), 0);
    }
}

}  // namespace
}  // namespace brennik::test
