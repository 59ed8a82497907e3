// The playing levels' table and draw: the range is clamped, weaker levels
// search less and spread their choice wider, and the draw among the root
// lines keeps to the lines within reach of the best, by their weights.
#include <gtest/gtest.h>

#include <cstdint>

#include "search/strength.h"

namespace brennik::test {
namespace {

TEST(Strength, TheRangeIsClampedAndWeakerLevelsSearchLessAndSpreadWider) {
    EXPECT_EQ(strengthForElo(100).elo, MinLevelElo);
    EXPECT_EQ(strengthForElo(99999).elo, MaxLevelElo);
    EXPECT_EQ(strengthForElo(-5).nodes, strengthForElo(MinLevelElo).nodes);
    StrengthLevel previous = strengthForElo(MinLevelElo);
    for (int elo = MinLevelElo + 50; elo <= MaxLevelElo; elo += 50) {
        SCOPED_TRACE(elo);
        const StrengthLevel l = strengthForElo(elo);
        EXPECT_TRUE(l.active());
        EXPECT_GE(l.nodes, previous.nodes);
        EXPECT_GE(l.depth, previous.depth);
        EXPECT_LE(l.lines, previous.lines);
        EXPECT_LE(l.spread, previous.spread);
        EXPECT_GE(l.bookPlies, previous.bookPlies);
        EXPECT_GE(l.lines, 1);
        EXPECT_LE(l.lines, MaxLevelLines);
        previous = l;
    }
    // The top plays its best line only.
    EXPECT_EQ(strengthForElo(MaxLevelElo).lines, 1);
    EXPECT_FALSE(StrengthLevel{}.active());
}

TEST(Strength, TheDrawKeepsWithinReachOfTheBestByTheWeights) {
    StrengthLevel level;
    level.nodes = 1000;
    level.spread = 50;
    level.maxLoss = 120;
    const int16_t scores[] = {30, 30, -20, -89, -91, -400};
    int count[6] = {};
    constexpr int Draws = 20000;
    for (uint32_t i = 0; i < Draws; ++i) ++count[chooseLevelLine(scores, 6, level, levelRandom(7, 0x1234, 0x5678, i))];
    // Beyond maxLoss (120 below 30) never.
    EXPECT_EQ(count[4], 0);
    EXPECT_EQ(count[5], 0);
    // Weights 1, 1, e^-1, e^-2.38: shares 0.40, 0.40, 0.15, 0.04.
    EXPECT_NEAR(count[0] / double(Draws), 0.40, 0.03);
    EXPECT_NEAR(count[1] / double(Draws), 0.40, 0.03);
    EXPECT_NEAR(count[2] / double(Draws), 0.15, 0.02);
    EXPECT_NEAR(count[3] / double(Draws), 0.04, 0.01);
    // No spread, or one line: the best.
    level.spread = 0;
    EXPECT_EQ(chooseLevelLine(scores, 6, level, 0xFFFFFFFFFFFFFFFFull), 0);
    level.spread = 50;
    EXPECT_EQ(chooseLevelLine(scores, 1, level, 0xFFFFFFFFFFFFFFFFull), 0);
    // The same seed and search draw the same; another search may not.
    EXPECT_EQ(levelRandom(1, 2, 3, 4), levelRandom(1, 2, 3, 4));
    EXPECT_NE(levelRandom(1, 2, 3, 4), levelRandom(1, 2, 3, 5));
}

}  // namespace
}  // namespace brennik::test
