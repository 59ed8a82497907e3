// "brennik-tool eval": the score line first, then the stage, the threat code
// and every accumulator for white and black.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace brennik::test {

namespace {

struct EvalRun {
    std::string out;
    int status;
};

EvalRun runEval(const std::string& fen) {
    std::string cmd = std::string(BRENNIK_TOOL_PATH) + " eval " + fen + " 2>/dev/null";
    EvalRun r{"", -1};
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    const int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

}  // namespace

TEST(ToolEval, StartPositionTrace) {
    const EvalRun r = runEval("");
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("score ", 0), 0u) << r.out;
    for (const char* label : {"\nGameStage 0\n", "\nthreatCode 0\n", "\nSideBonus ", "\nPositionalScore ",
                              "\nLazyKingDanger ", "\nPawnScore ", "\nPassedPawnScore ", "\nLooseMaterialScore ",
                              "\nPieceScore ", "\nMobilityScore ", "\nKingSafetyScore ", "\nKingPressureScore ",
                              "\nControlScore "})
        EXPECT_NE(r.out.find(label), std::string::npos) << label;
}

TEST(ToolEval, ScoreIsForTheSideToMove) {
    const EvalRun w = runEval("\"4k3/8/8/8/8/8/8/R3K3 w - - 0 1\"");
    const EvalRun b = runEval("\"4k3/8/8/8/8/8/8/R3K3 b - - 0 1\"");
    ASSERT_EQ(w.status, 0);
    ASSERT_EQ(b.status, 0);
    const int ws = std::stoi(w.out.substr(6)), bs = std::stoi(b.out.substr(6));
    EXPECT_GT(ws, 500);
    EXPECT_LT(bs, -500);
}

TEST(ToolEval, UnreadablePositionIsRefused) {
    EXPECT_EQ(runEval("\"not a position\"").status, 2);
}

}  // namespace brennik::test
