// The move-selection driver on whole searches at a fixed depth: the move it
// plays and announces, mates, stalemate and kings-only endings, the stop
// after iteration 4 with one legal move, the depth limit, root draw
// marking, the expected reply, and the killer refresh.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "board/board.h"
#include "game/gameend.h"
#include "search/driver.h"
#include "search/driver_fixture.h"
#include "search/ordering.h"
#include "search/search_fixture.h"
#include "search/timealloc.h"
#include "shell/clocks.h"
#include "shell/input.h"
#include "shell/mainsearch.h"
#include "shell/output.h"
#include "shell/protocol.h"
#include "shell/startup.h"

namespace brennik::test {
namespace {

struct EndCase {
    const char* name;
    const char* fen;
    const char* announced;  // "" when no move is played
    const char* result;     // "" when no result line
    int sideAfter;
};

TEST_F(DriverTest, GameEnds) {
    const EndCase cases[] = {
        {"white mates at once", "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", "1. ... d1d8\n", "1-0 {White mates}\n",
         Black},
        {"black mates at once", "3r2k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1", "1. ... d8d1\n", "0-1 {Black mates}\n",
         White},
        {"stalemated engine", "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "", "1/2-1/2 {Stalemate}\n", Black},
        {"checkmated engine", "7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", "", "", White},
        {"capture to kings only", "8/8/8/8/8/k7/3q4/4K3 w - - 0 1", "1. ... e1d2\n",
         "1/2-1/2 {Insufficient material}\n", White},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setFen(c.fen);
        mainSearch.driver.gameOver = 0;
        std::string out = think(4);
        if (*c.announced)
            EXPECT_TRUE(has(out, c.announced)) << out;
        else
            EXPECT_FALSE(has(out, ". ... ")) << out;
        if (*c.result)
            EXPECT_TRUE(has(out, c.result)) << out;
        else
            EXPECT_FALSE(has(out, "1-0") || has(out, "0-1") || has(out, "1/2-1/2")) << out;
        EXPECT_EQ(mainSearch.driver.gameOver, 1);
        EXPECT_EQ(mainSearch.pos.sideToMove, c.sideAfter);
        // The reply is dropped only for a game already over before the
        // statistics are written; a kings-only ending is found after them.
        if (std::string(c.name) != "capture to kings only") {
            EXPECT_EQ(protocol.ponderMove, 0);
        }
        EXPECT_EQ(mainSearch.driver.iterationDepth, 0);
    }
}

TEST_F(DriverTest, MateEndsTheSearchAtTheEndOfThatIteration) {
    setFen("6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1");
    think(20);
    EXPECT_EQ(mainSearch.gameHistory[mainSearch.pos.gameCount].depth, 2);
    EXPECT_EQ(mainSearch.gameHistory[mainSearch.pos.gameCount].score, 9998);
}

TEST_F(DriverTest, OneLegalMoveStopsAfterIterationFour) {
    // The white king's only move takes the rook.
    setFen("7k/8/8/8/8/8/1r6/K7 w - - 0 1");
    std::string out = think(20);
    EXPECT_TRUE(has(out, "1. ... a1b2\n")) << out;
    EXPECT_EQ(mainSearch.driver.rootMoveCount, 1);
    EXPECT_EQ(mainSearch.gameHistory[mainSearch.pos.gameCount].depth, 4);
}

TEST_F(DriverTest, DepthLimitAndExpectedReply) {
    std::string out = think(3);
    // "sd 3": iteration 5 is the last, shown as depth 7 in the final line.
    EXPECT_EQ(mainSearch.gameHistory[mainSearch.pos.gameCount].depth, 5);
    EXPECT_TRUE(has(out, "\n1. ... ")) << out;
    EXPECT_TRUE(has(out, "7 ")) << out;
    EXPECT_EQ(mainSearch.pos.sideToMove, Black);
    EXPECT_EQ(mainSearch.driver.gameOver, 0);
    // The reply it expects is the second move of its line, and legal.
    ASSERT_NE(protocol.ponderMove, 0);
    EXPECT_EQ(protocol.ponderMove, mainSearch.pvLine.principalVariation[2]);
    mainSearch.generateLegalMoves(Black);
    bool found = false;
    for (int i = mainSearch.moveTree.treeStart[mainSearch.pos.ply];
         i < mainSearch.moveTree.treeStart[mainSearch.pos.ply + 1]; ++i)
        if (moveKeyOf(mainSearch.moveTree.tree[i].from, mainSearch.moveTree.tree[i].to) == protocol.ponderMove)
            found = true;
    EXPECT_TRUE(found);
    // The statistics of the move are in its game entry.
    EXPECT_GT(mainSearch.gameHistory[mainSearch.pos.gameCount].nodes, 0);
    EXPECT_EQ(mainSearch.gameHistory[mainSearch.pos.gameCount].fromBook, 0);
}

TEST_F(DriverTest, FritzModeLeavesNoExpectedReply) {
    protocol.fritzMode = 1;
    think(2);
    EXPECT_EQ(protocol.ponderMove, 0);
}

TEST_F(DriverTest, RootMoveRepeatingTwiceIsMarkedDrawn) {
    // Knights out and back twice: Ng8 now repeats the start position for
    // the third time.
    play("g1", "f3");
    play("g8", "f6");
    play("f3", "g1");
    play("f6", "g8");
    play("g1", "f3");
    play("g8", "f6");
    play("f3", "g1");
    think(2);
    bool seen = false;
    for (int i = mainSearch.moveTree.treeStart[1]; i < mainSearch.moveTree.treeStart[2]; ++i) {
        const Move& m = mainSearch.moveTree.tree[i];
        if (m.from == square("f6") && m.to == square("g8")) {
            seen = true;
            EXPECT_TRUE(m.flags & FlagGameEnd);
            EXPECT_EQ(m.score, 0);
        } else if (m.from == square("b8") && m.to == square("c6")) {
            EXPECT_FALSE(m.flags & FlagGameEnd);
        }
    }
    EXPECT_TRUE(seen);
}

TEST_F(DriverTest, AnalysisAndPonderPlayNothing) {
    // A ponder search that ends by itself (here at the depth limit) returns
    // without a move.
    const int16_t before = mainSearch.pos.gameCount;
    mainSearch.driver.maxDepth = 4;
    mainSearch.driver.iterationDepth = 0;
    ::testing::internal::CaptureStdout();
    mainSearch.selectMove(White, ModePonder);
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_FALSE(has(out, ". ... ")) << out;
    EXPECT_EQ(mainSearch.pos.gameCount, before);
    EXPECT_EQ(control.pondering, 1);
}

TEST_F(DriverTest, BookListingSearchesNothing) {
    mainSearch.driver.iterationDepth = 0;
    ::testing::internal::CaptureStdout();
    mainSearch.selectMove(White, ModeBook);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(mainSearch.driver.rootMoveCount, 20);
    EXPECT_EQ(mainSearch.pos.gameCount, 0);
    EXPECT_EQ(mainSearch.driver.iterationDepth, 0);
}

// The thinking lines of one search, each as its score and its moves.
struct ShownLine {
    int score;
    std::vector<std::string> moves;
};

// The thinking lines of a search's output up to the announced move.
std::vector<ShownLine> shownLines(const std::string& out) {
    std::vector<ShownLine> lines;
    size_t at = 0;
    while (at < out.size()) {
        size_t end = out.find('\n', at);
        if (end == std::string::npos) end = out.size();
        std::string l = out.substr(at, end - at);
        at = end + 1;
        if (l.find(". ... ") != std::string::npos) break;
        int depth, score;
        unsigned long time, nodes;
        int used = 0;
        if (std::sscanf(l.c_str(), "%d %d %lu %lu %n", &depth, &score, &time, &nodes, &used) < 4) continue;
        ShownLine s{score, {}};
        char move[16];
        int n = 0;
        for (const char* p = l.c_str() + used; std::sscanf(p, "%15s%n", move, &n) == 1; p += n) s.moves.push_back(move);
        lines.push_back(s);
    }
    return lines;
}

TEST_F(DriverTest, StoppedSearchPlaysTheScoreItLastShowed) {
    // A stop ("?") at every poll in turn: in fritz mode each poll takes one
    // line, so the stop is the line after n idle ones. Whichever search it
    // interrupts (the first move's, one of its re-searches, a later move's
    // narrow search or re-search), the move played keeps the score of the
    // last line shown for it: an interrupted search's value is never the
    // result, and never what the game entry records.
    protocol.fritzMode = 1;
    const char* fen = "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N2N2/PP2BPPP/R2QKB1R w KQ - 0 9";
    for (int n = 0;; ++n) {
        SCOPED_TRACE(n);
        ASSERT_LT(n, 500);  // the idle lines must fit into CBuf
        setFen(fen);
        clearHashTable();
        clearScoreTable();
        mainSearch.clearPawnTable();
        mainSearch.driver.gameOver = 0;
        clearInput();
        std::string lines;
        for (int j = 0; j < n; ++j) lines += "post\n";
        lines += "?\n";
        std::memcpy(input.CBuf, lines.data(), lines.size());
        input.length = uint16_t(lines.size());
        input.CBuf[input.length] = '\0';
        std::string out = think(6);
        auto shown = shownLines(out);
        ASSERT_GE(shown.size(), 1u) << out;
        EXPECT_EQ(mainSearch.gameHistory[mainSearch.pos.gameCount].score, shown.back().score) << out;
        // Stopped before the fourth iteration, only the final line shows.
        if (shown.size() >= 2) {
            EXPECT_EQ(shown[shown.size() - 1].score, shown[shown.size() - 2].score) << out;
        }
        // The search ran to its depth limit before the stop came.
        if (input.length != 0) break;
    }
    clearInput();
}

TEST(PreferredMoves, KnownLocksAndOthers) {
    EXPECT_EQ(preferredMoveFor(0x13016D18u), 1828);  // e4e5
    EXPECT_EQ(preferredMoveFor(0xE083CE2Cu), 1877);  // f4f3
    EXPECT_EQ(preferredMoveFor(0x2B2567ECu), 919);   // g2h3
    EXPECT_EQ(preferredMoveFor(0x12345678u), 0);
}

TEST(KillerRefresh, ExpectedLineBecomesFirstKillers) {
    uint16_t pv[MaxPly + 1] = {0, 100, 200, 300, 0, 400};
    for (int p = 0; p <= MaxPly; ++p) {
        mainSearch.killers.firstKiller[p] = 7;
        mainSearch.killers.secondKiller[p] = 9;
    }
    mainSearch.refreshKillers(pv);
    EXPECT_EQ(mainSearch.killers.firstKiller[1], 100);
    EXPECT_EQ(mainSearch.killers.firstKiller[2], 200);
    EXPECT_EQ(mainSearch.killers.firstKiller[3], 300);
    for (int p = 1; p <= 3; ++p) EXPECT_EQ(mainSearch.killers.secondKiller[p], 0);
    // Past the first empty entry nothing survives, not even entry 5.
    for (int p = 4; p <= MaxPly; ++p) {
        EXPECT_EQ(mainSearch.killers.firstKiller[p], 0) << p;
        EXPECT_EQ(mainSearch.killers.secondKiller[p], 0) << p;
    }
}

}  // namespace
}  // namespace brennik::test
