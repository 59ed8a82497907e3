// "brennik-tool eval": the score line first, then the stage, the threat code
// and every accumulator for white and black.
#include <gtest/gtest.h>

#include <string>

#include "tool/tool_process.h"

namespace brennik::test {

namespace {

// The text goes into the command line as it stands, so a FEN, which contains spaces, has to bring
// its own double quotes. An empty string leaves the bare command.
ToolRun runEval(const std::string& fen) { return runTool("eval " + fen); }

}  // namespace

TEST(ToolEval, StartPositionTrace) {
    const ToolRun r = runEval("");
    ASSERT_EQ(r.status, 0);
    // With start position 0, rfind can match only at index 0, so this is a starts-with test; a
    // score line further down would fail it.
    EXPECT_EQ(r.out.rfind("score ", 0), 0u) << r.out;
    // The leading newline ties a label to the start of a line, so "PassedPawnScore" cannot pass
    // for "PawnScore". Only the stage and the threat code are checked with their values.
    for (const char* label : {"\nGameStage 0\n", "\nthreatCode 0\n", "\nSideBonus ", "\nPositionalScore ",
                              "\nLazyKingDanger ", "\nPawnScore ", "\nPassedPawnScore ", "\nLooseMaterialScore ",
                              "\nPieceScore ", "\nMobilityScore ", "\nKingSafetyScore ", "\nKingPressureScore ",
                              "\nControlScore "})
        EXPECT_NE(r.out.find(label), std::string::npos) << label;
}

TEST(ToolEval, ScoreIsForTheSideToMove) {
    const ToolRun w = runEval("\"4k3/8/8/8/8/8/8/R3K3 w - - 0 1\"");
    const ToolRun b = runEval("\"4k3/8/8/8/8/8/8/R3K3 b - - 0 1\"");
    // Both statuses are asserted before the parse, because substr and stoi throw when the output
    // is too short or holds no number.
    ASSERT_EQ(w.status, 0);
    ASSERT_EQ(b.status, 0);
    // Skips the six characters of "score "; stoi then stops at the end of the number and ignores
    // the rest of the trace.
    const int ws = std::stoi(w.out.substr(6)), bs = std::stoi(b.out.substr(6));
    // The board is the same and only the side to move differs, so white's extra rook must change
    // sign. The bounds don't require exact opposites.
    EXPECT_GT(ws, 500);
    EXPECT_LT(bs, -500);
}

TEST(ToolEval, EndgameBranchAndRule) {
    struct Case {
        const char* fen;
        const char* branch;
        const char* rule;
    } cases[] = {
        {"", "none", "none"},
        {"\"4k3/8/8/8/8/8/8/1N2K1N1 w - - 0 1\"", "pawnless", "dead draw"},
        {"\"7k/8/5K2/8/8/8/8/2B1N3 b - - 0 1\"", "pawnless", "bishop and knight corner"},
        {"\"4k3/pp6/8/8/8/8/PPP5/4K3 w - - 0 1\"", "pawns", "none"},
        {"\"4k3/3b4/8/p7/4P3/8/5P2/2B1K3 w - - 0 1\"", "pieces", "opposite bishops"},
    };
    for (const Case& c : cases) {
        const ToolRun r = runEval(c.fen);
        ASSERT_EQ(r.status, 0) << c.fen;
        // The closing newline makes the whole line match, and "endgame rule none" cannot satisfy a
        // search for "endgame none".
        EXPECT_NE(r.out.find(std::string("\nendgame ") + c.branch + "\n"), std::string::npos) << c.fen << r.out;
        EXPECT_NE(r.out.find(std::string("\nendgame rule ") + c.rule + "\n"), std::string::npos) << c.fen << r.out;
        for (const char* label : {"\nPassedPawnScore ", "\nQueeningSteps ", "\nQueeningSquare ", "\nLastPasserSquare "})
            EXPECT_NE(r.out.find(label), std::string::npos) << label;
    }
    // Two extra knights must still give exactly zero; the newline after the 0 rules out a longer
    // number.
    EXPECT_EQ(runEval("\"4k3/8/8/8/8/8/8/1N2K1N1 w - - 0 1\"").out.rfind("score 0\n", 0), 0u);
}

TEST(ToolEval, PawnStructureAndAttackMapLines) {
    // A middlegame: white's e5 pawn is passed, the a-pawn isolated; the
    // rook on d4 is attacked by the knight on f5 and hangs.
    const ToolRun r = runEval("\"r5k1/pp4pp/8/4Pn2/3R4/8/P4PPP/3Q2K1 w - - 0 1\"");
    ASSERT_EQ(r.status, 0);
    for (const char* label : {"\nPawnStatic ", "\nPawnDynamic ", "\nDarkPawnCount ", "\nShelterQueenWing ",
                              "\nShelterKingWing ", "\nPawnFileLow ", "\nPawnFileHigh ", "\npawn files white\n",
                              "\npawn files black\n"})
        EXPECT_NE(r.out.find(label), std::string::npos) << label;
    // The search covers both colours' lists, but black has no e-pawn, so the match can only be
    // white's. Likewise black's a7 has b7 beside it, which leaves a2 as the isolated a-pawn.
    EXPECT_NE(r.out.find("\n  e: passed"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\n  a: isolated"), std::string::npos) << r.out;
    // White's count comes first, then black's; the column padding is part of the match.
    EXPECT_NE(r.out.find("\nHangingCount              1      0\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\nthreatCode 31\n"), std::string::npos) << r.out;
    // Files without pawns get no line.
    EXPECT_EQ(r.out.find("\n  c:"), std::string::npos) << r.out;
}

TEST(ToolEval, PieceTermAndKingSafetyLines) {
    // White's rook on the open e-file facing the king: 5 + 6 + 10.
    const ToolRun r = runEval("\"r2qk3/8/8/8/8/8/8/2Q1R1K1 w - - 0 1\"");
    ASSERT_EQ(r.status, 0);
    for (const char* label : {"\nKnights ", "\nBishops ", "\nQueens ", "\nKingTropism ", "\nRooksOnSeventh ",
                              "\nCastlingPending "})
        EXPECT_NE(r.out.find(label), std::string::npos) << label;
    EXPECT_NE(r.out.find("\nRooks                    21      5\n"), std::string::npos) << r.out;
    // A centralised king without the enemy queen: safe, though the driver keeps only min(0, .).
    const ToolRun k = runEval("\"r3k2r/pppppppp/8/8/4K3/8/PPPPPPPP/R6R w - - 0 1\"");
    ASSERT_EQ(k.status, 0);
    // White's raw 23 is cut to min(0, 23) = 0 here, while black's -28 passes unchanged.
    EXPECT_NE(k.out.find("\nKingSafetyScore           0    -28\n"), std::string::npos) << k.out;
    // The space after the label keeps KingSafetyScore from matching, which the check for an absent
    // line below depends on.
    EXPECT_NE(k.out.find("\nKingSafety               23    -28\n"), std::string::npos) << k.out;
    // The endgame has terms of its own.
    EXPECT_EQ(runEval("\"4k3/8/8/8/8/8/8/R3K3 w - - 0 1\"").out.find("\nKingSafety "), std::string::npos);
}

TEST(ToolEval, EvalSpeedCountsFullEvaluations) {
    const ToolRun r = runTool("evalspeed 1");
    ASSERT_EQ(r.status, 0);
    // Only the labels are checked, since the speed depends on the machine.
    for (const char* label : {"positions ", "\nevaluations ", "\nevaluations per second ", "\npawn table probes "})
        EXPECT_NE(r.out.find(label), std::string::npos) << label;
    EXPECT_EQ(runTool("evalspeed 0").status, 2);
}

TEST(ToolEval, UnreadablePositionIsRefused) {
    // The quotes keep the three words together as one argument, so it is the position text itself
    // that is refused.
    EXPECT_EQ(runEval("\"not a position\"").status, 2);
}

}  // namespace brennik::test
