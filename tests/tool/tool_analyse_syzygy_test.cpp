// brennik-tool analyse --syzygy: positions within the tables are judged by
// them. In KP-KP, 1... Kh4 turns the draw into a loss (a blunder), while
// 1... Kg6 2. Kf3 Kf6 keeps the draw at every move (no mistake, though the
// search alone calls two of them one); the evals are the tables' (0.00 for
// the draw, 84.99 for the win). Bad folders are told on standard error and
// the judging goes on.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "search/syzygy_tables.h"
#include "shell/engine_process.h"

namespace brennik::test {
namespace {

const char* const Games =
    "[Event \"lost\"]\n[Result \"*\"]\n[FEN \"8/8/8/6pk/2P5/4K3/8/8 b - - 0 1\"]\n[SetUp \"1\"]\n\n1... Kh4 2. c5 g4 *\n\n"
    "[Event \"held\"]\n[Result \"*\"]\n[FEN \"8/8/8/6pk/2P5/4K3/8/8 b - - 0 1\"]\n[SetUp \"1\"]\n\n1... Kg6 2. Kf3 Kf6 *\n";

struct ToolOutcome {
    int status;
    std::string out, err;
};

ToolOutcome analyse(const TempDir& dir, const std::string& args) {
    const std::string cmd = "cd '" + dir.path().string() + "' && " + BRENNIK_TOOL_PATH + " analyse " + args +
                            " >stdout.txt 2>stderr.txt </dev/null";
    const int st = std::system(cmd.c_str());
    return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, dir.read("stdout.txt"), dir.read("stderr.txt")};
}

std::string flat(std::string text) {
    for (char& c : text)
        if (c == '\n') c = ' ';
    return text;
}

TEST(ToolAnalyseSyzygy, TheTablesJudgeTheEnding) {
    BRENNIK_NEED_TABLES(folder);
    TempDir dir;
    dir.write("games.pgn", Games);
    const ToolOutcome r = analyse(dir, "--depth 5 --jobs 1 --syzygy '" + (dir / "missing").string() + ":" + folder + "' games.pgn");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string out = flat(r.out);
    EXPECT_NE(out.find("1... Kh4 $4"), std::string::npos) << r.out;
    EXPECT_NE(out.find("2. c5 {[%eval 84.99]}"), std::string::npos) << r.out;
    EXPECT_NE(out.find("1... Kg6 {[%eval 0.00]} 2. Kf3 {[%eval 0.00]} 2... Kf6 {[%eval 0.00]}"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("Black: accuracy 100 %, inaccuracies 0, mistakes 0, blunders 0"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("brennik-tool: Syzygy: no folder "), std::string::npos) << r.err;
    // Without the tables the search alone finds fault with the drawn game.
    const ToolOutcome alone = analyse(dir, "--depth 5 --jobs 1 games.pgn");
    ASSERT_EQ(alone.status, 0);
    EXPECT_EQ(flat(alone.out).find("1... Kg6 {[%eval 0.00]} 2. Kf3 {[%eval 0.00]} 2... Kf6 {[%eval 0.00]}"), std::string::npos)
        << alone.out;
}

}  // namespace
}  // namespace brennik::test
