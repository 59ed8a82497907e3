// The endgame tables under xboard: protocol 2 announces egt="syzygy" and
// takes "egtpath syzygy PATH", telling bad tables once in comment lines;
// the first generation neither hears of the tables nor answers egtpath.
#include <gtest/gtest.h>

#include <string>

#include "search/syzygy_tables.h"
#include "shell/engine_process.h"

namespace brennik::test {
namespace {

int count(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST(XboardTablebase, Protocol2AnnouncesAndTakesTheTables) {
    BRENNIK_NEED_TABLES(folder);
    TempDir dir;
    dir.write("brennik.ini", configWith({{7, "LEARNING [ON or OFF]=OFF"}}));
    const std::string input = "xboard\nprotover 2\negtpath syzygy " + (dir / "missing").string() + ":" + folder +
                              "\nsetboard 5b1k/8/R7/8/6K1/8/8/8 w - - 0 1\nsd 6\ngo\n";
    EngineRun r = runEngine(dir.path(), input + "quit\n", {}, 120);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(count(r.out, "feature egt=\"syzygy\"\n"), 1) << r.out;
    EXPECT_EQ(count(r.out, "\n# Syzygy: no folder "), 1) << r.out;
    // xboard takes a line holding any of these for a failed start and quits
    // (Debian's xboard sends egtpath for a folder most machines lack).
    for (const char* fatal : {"not found", "No such file", "Permission denied", "can't alloc", "unknown host",
                              "No remote directory"})
        EXPECT_EQ(r.out.find(fatal), std::string::npos) << fatal;
    EXPECT_EQ(count(r.out, "\n# Syzygy: 70 tables of up to 4 pieces loaded\n"), 1) << r.out;
    EXPECT_NE(r.out.find("\nmove g4g5\n"), std::string::npos) << r.out;  // the one winning move
}

// xboard sends egtpath before every game, and xboard reads the engine's
// error stream with its output: the same folders again keep the tables
// without a reload, other folders reload them, and neither says a word on
// the error stream (the library's complaint about its unmapping there ended
// an xboard match as a failed start).
TEST(XboardTablebase, EgtpathBeforeEveryGameKeepsTheStreamsClean) {
    BRENNIK_NEED_TABLES(folder);
    TempDir dir;
    dir.write("brennik.ini", configWith({{7, "LEARNING [ON or OFF]=OFF"}}));
    const std::string game = "new\nforce\nsetboard 5b1k/8/R7/8/6K1/8/8/8 w - - 0 1\nsd 6\ngo\n";
    const std::string same = "egtpath syzygy " + folder + "\n";
    const std::string other = "egtpath syzygy " + folder + "/\n";
    EngineRun r = runEngine(dir.path(), "xboard\nprotover 2\n" + same + game + same + game + other + game + same + game +
                                            "quit\n", {}, 120);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(count(r.out, "\n# Syzygy: 70 tables of up to 4 pieces loaded\n"), 4) << r.out;
    EXPECT_EQ(count(r.out, "\nmove g4g5\n"), 4) << r.out;
}

TEST(XboardTablebase, TheFirstGenerationHearsNothingOfThem) {
    TempDir dir;
    dir.write("brennik.ini", configWith({{7, "LEARNING [ON or OFF]=OFF"}}));
    EngineRun r = runEngine(dir.path(), "xboard\negtpath syzygy /nowhere\nquit\n", {}, 60);
    EXPECT_EQ(r.out.find("egt"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Syzygy"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace brennik::test
