// The command-line tool as a user runs it: output format and refusals.
#include <gtest/gtest.h>

#include <string>

#include "tool/tool_process.h"

namespace brennik::test {

namespace {

// Trailing newlines are skipped first: for "a\nb\n" end is 2 and start is 1, giving "b". Without
// an earlier newline the text is taken from its beginning, and an empty string gives an empty one.
std::string lastLine(const std::string& s) {
    size_t end = s.find_last_not_of('\n');
    size_t start = s.rfind('\n', end);
    return s.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1) + 1);
}

}  // namespace

TEST(Tool, VersionIsTheBuildsVersion) {
    ToolRun r = runTool("--version");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, std::string("brennik-tool ") + BRENNIK_VERSION + "\n");
}

// Asked for, the usage goes to standard output with every command and every
// option, and the tool ends with status 0.
TEST(Tool, HelpNamesEveryCommandAndOption) {
    for (const char* args : {"--help", "-h", ""}) {
        SCOPED_TRACE(args);
        ToolRun r = runTool(args);
        EXPECT_EQ(r.status, 0);
        for (const char* word : {"perft", "divide", "hash", "eval", "evalspeed", "bench", "learn", "book build",
                                 "--plies", "--min-games", "--out DIR", "book show", "--dir", "book random", "analyse",
                                 "--depth", "--time", "--jobs", "--threads", "--out FILE.pgn", "--svg", "--rule",
                                 "chances", "centipawns", "--no-explain", "--strip", "--version", "--help"})
            EXPECT_NE(r.out.find(word), std::string::npos) << word << "\n" << r.out;
    }
}

TEST(Tool, Perft) {
    ToolRun r = runTool("perft 3");
    EXPECT_EQ(r.status, 0);
    // Without a FEN the count starts from the initial position, which has 20, 400 and 8902 move
    // sequences at depths 1 to 3.
    EXPECT_EQ(lastLine(r.out), "8902");
    r = runTool("perft 2 \"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -\"");
    EXPECT_EQ(lastLine(r.out), "2039");
    // An unquoted FEN is joined back together.
    r = runTool("perft 2 r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -");
    EXPECT_EQ(lastLine(r.out), "2039");
}

TEST(Tool, DivideListsRootMovesInGenerationOrder) {
    ToolRun r = runTool("divide 2 \"4k3/1P6/8/8/8/8/8/R3K2R w KQ -\"");
    EXPECT_EQ(r.status, 0);
    // King last among the pieces, then the pawn with its four promotions,
    // then castling.
    EXPECT_NE(r.out.find("b7b8q "), std::string::npos);
    EXPECT_NE(r.out.find("b7b8n "), std::string::npos);
    // A move missing on the left gives npos, the largest size_t, so the comparison fails. The
    // space after each move keeps the search to the whole move text.
    EXPECT_LT(r.out.find("e1d1 "), r.out.find("b7b8q "));
    EXPECT_LT(r.out.find("b7b8r "), r.out.find("e1g1 "));
    EXPECT_LT(r.out.find("e1g1 "), r.out.find("e1c1 "));
    ToolRun total = runTool("perft 2 \"4k3/1P6/8/8/8/8/8/R3K2R w KQ -\"");
    // Divide ends with the sum over its root moves, which must equal perft at the same depth.
    EXPECT_EQ(lastLine(r.out), lastLine(total.out));
}

// The castling field picks the rules: a right that is no standard one makes
// the position Chess960, castling the king taking its rook (counts from
// stockfish with UCI_Chess960).
TEST(Tool, PerftAndDivideOfChess960Positions) {
    ToolRun r = runTool("perft 3 \"rk4r1/pppppppp/8/8/8/8/PPPPPPPP/RK4R1 w AGag - 0 1\"");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(lastLine(r.out), "13494");
    r = runTool("perft 3 \"bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9\"");
    EXPECT_EQ(lastLine(r.out), "12189");
    r = runTool("divide 1 \"rk4r1/pppppppp/8/8/8/8/PPPPPPPP/RK4R1 w KQkq - 0 1\"");
    EXPECT_NE(r.out.find("\nb1g1 1\nb1a1 1\n"), std::string::npos) << r.out;
    EXPECT_EQ(lastLine(r.out), "24");
    // Standard rights in either form: the standard rules and e1g1.
    r = runTool("divide 1 \"r3k2r/8/8/8/8/8/8/R3K2R w HAha - 0 1\"");
    EXPECT_NE(r.out.find("\ne1g1 1\n"), std::string::npos) << r.out;
}

TEST(Tool, Hash) {
    ToolRun r = runTool("hash");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "46830685 23281555 22176061\n");
    r = runTool("hash \"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1\"");
    // The inner find gives the first space and the outer one the second, so only the first two of
    // the numbers are compared.
    EXPECT_EQ(r.out.substr(0, r.out.find(' ', r.out.find(' ') + 1)), "67039636 5735376");
}

TEST(Tool, RefusesBadInputWithStatusTwo) {
    const char* cases[] = {"frobnicate", "--helpme", "-x", "perft", "perft x", "perft -1", "perft 99", "perft 3x",
                           "perft 2 \"8/8/8 w\"", "hash \"rnbqkbnr/pppppppp w\"", "divide 2 \"nonsense\"",
                           "perft 1 \"4k3/8/8/8/8/8/8/4K3 w K -\""};
    for (const char* args : cases) {
        ToolRun r = runTool(args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_EQ(r.out, "") << args;
    }
}

}  // namespace brennik::test
