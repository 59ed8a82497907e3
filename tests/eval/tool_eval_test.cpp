// "brennik-tool eval": the score line first, then the stage, the threat code
// and every accumulator for white and black.
#include <gtest/gtest.h>

#include <string>

#include "tool/tool_process.h"

namespace brennik::test {

namespace {

ToolRun runEval(const std::string& fen) { return runTool("eval " + fen); }

}  // namespace

TEST(ToolEval, StartPositionTrace) {
    const ToolRun r = runEval("");
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("score ", 0), 0u) << r.out;
    for (const char* label : {"\nGameStage 0\n", "\nthreatCode 0\n", "\nSideBonus ", "\nPositionalScore ",
                              "\nLazyKingDanger ", "\nPawnScore ", "\nPassedPawnScore ", "\nLooseMaterialScore ",
                              "\nPieceScore ", "\nMobilityScore ", "\nKingSafetyScore ", "\nKingPressureScore ",
                              "\nControlScore "})
        EXPECT_NE(r.out.find(label), std::string::npos) << label;
}

TEST(ToolEval, ScoreIsForTheSideToMove) {
    const ToolRun w = runEval("\"4k3/8/8/8/8/8/8/R3K3 w - - 0 1\"");
    const ToolRun b = runEval("\"4k3/8/8/8/8/8/8/R3K3 b - - 0 1\"");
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
