// The time left of an analysis, from made-up times and weights of its
// positions.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analysis/timeleft.h"

namespace brennik::test {
namespace {

TEST(TimeLeft, IsUnknownBeforeAnyPositionIsMeasured) {
    TimeLeft t({40, 40});
    EXPECT_LT(t.secondsLeft(1), 0.0);
    t.started(0, 1000);
    EXPECT_LT(t.secondsLeft(2), 0.0);
}

// Game 0 (40 positions) on a worker, 10 positions measured at 1 s each;
// games 1 (40) and 2 (20) not handed out yet. Game 0 has 30 s to go,
// games 1 and 2 count at the run's mean: 40 s and 20 s.
TimeLeft oneGameBegun() {
    TimeLeft t({40, 40, 20});
    uint32_t now = 0;
    t.started(0, now);
    for (int k = 0; k < 10; ++k) t.measured(0, now += 1000);
    return t;
}

TEST(TimeLeft, HandsTheGamesInOrderToTheWorkerFreeFirst) {
    const TimeLeft t = oneGameBegun();
    const struct {
        int parallel;
        double seconds;
    } table[] = {
        {1, 30 + 40 + 20},  // one after the other
        {2, 30 + 20},       // game 1 on the idle worker, game 2 after game 0
        {3, 40},            // each on a worker of its own: game 1 is the last to end
        {8, 40},
        {0, 90},            // no parallel search counts as one
    };
    for (const auto& row : table) EXPECT_NEAR(t.secondsLeft(row.parallel), row.seconds, 1e-9) << row.parallel;
}

TEST(TimeLeft, CountsEachGameAtItsOwnPaceBlendedWithTheRuns) {
    TimeLeft t = oneGameBegun();
    // Game 1 begins with two quick positions (0.1 s): the run's mean is
    // 10.2 s / 12 = 0.85 s; with eight positions of it blended in, game 0
    // goes on at (10 + 8 * 0.85) / 18 = 0.9333 s a position (30 left:
    // 28 s), game 1 at (0.2 + 6.8) / 10 = 0.7 s (38 left: 26.6 s, not the
    // 3.8 s its own mean would give), game 2 at the run's 0.85 s (17 s).
    uint32_t now = 10000;
    t.started(1, now);
    t.measured(1, now += 100);
    t.measured(1, now += 100);
    const struct {
        int parallel;
        double seconds;
    } table[] = {
        {1, 28.0 + 26.6 + 17.0},  // two games begun on one worker (none should be): one after the other
        {2, 26.6 + 17.0},         // game 2 after game 1, which ends first
        {3, 28.0},
    };
    for (const auto& row : table) EXPECT_NEAR(t.secondsLeft(row.parallel), row.seconds, 1e-9) << row.parallel;

    // A game done or given up counts no more; nor does one whose
    // positions are all measured but whose report is still to come.
    t.finished(0);
    EXPECT_NEAR(t.secondsLeft(2), 26.6, 1e-9);  // game 2 on the worker game 0 left
    for (int k = 0; k < 38; ++k) t.measured(1, now += 700);
    // 50 positions measured, 36.8 s in all: game 2 at 0.736 s a position.
    EXPECT_NEAR(t.secondsLeft(2), 20 * 0.736, 1e-9);
    t.finished(1);
    t.started(2, now);
    EXPECT_NEAR(t.secondsLeft(2), 20 * 0.736, 1e-9);
    for (int k = 0; k < 20; ++k) t.measured(2, now += 500);
    EXPECT_NEAR(t.secondsLeft(2), 0.0, 1e-9);
}

// The positions still to come count at their weights times the time per
// weight measured so far.
TEST(TimeLeft, ALaterStretchThatWeighsMoreCountsMore) {
    // 40 positions, the last 10 ten times as heavy as the first 30.
    std::vector<double> weights(40, 1.0);
    for (size_t k = 30; k < 40; ++k) weights[k] = 10.0;
    TimeLeft t({40});
    t.weighed(0, weights);
    uint32_t now = 0;
    t.started(0, now);
    for (int k = 0; k < 10; ++k) t.measured(0, now += 100);
    // 100 ms per unit of weight, the game's own and the run's: 20 light
    // positions and 10 heavy ones to come, 120 units, 12 s (not the 3 s
    // its pace so far would give).
    EXPECT_NEAR(t.secondsLeft(1), 12.0, 1e-9);
    for (int k = 0; k < 20; ++k) t.measured(0, now += 100);
    EXPECT_NEAR(t.secondsLeft(1), 10.0, 1e-9);
}

// Two games begun at the same pace per weight; the heavier one ends last,
// and a game not begun counts at the run's pace per weight.
TEST(TimeLeft, GamesOfDifferentWeightsOnTheirWorkers) {
    TimeLeft t({10, 10, 10});
    t.weighed(0, std::vector<double>(10, 2.0));
    t.weighed(1, std::vector<double>(10, 8.0));
    t.weighed(2, std::vector<double>(10, 4.0));
    uint32_t now = 0;
    t.started(0, now);
    t.started(1, now);
    t.measured(0, now += 200);  // 100 ms per unit
    t.measured(1, now += 600);  // 800 ms since the start: 100 ms per unit
    // Game 0: 9 * 2 units, 1.8 s; game 1: 9 * 8, 7.2 s; game 2 after
    // game 0: 4 s more, 5.8 s.
    EXPECT_NEAR(t.secondsLeft(2), 7.2, 1e-9);
    EXPECT_NEAR(t.secondsLeft(1), 1.8 + 7.2 + 4.0, 1e-9);
}

// With every position weighing the same, the weights change nothing; a game
// left unweighed among weighed ones counts at their mean weight.
TEST(TimeLeft, EvenWeightsAreTheMeanTimeAndAnUnweighedGameTheMeanWeight) {
    TimeLeft even = oneGameBegun(), weighed({40, 40, 20});
    weighed.weighed(0, std::vector<double>(40, 3.0));
    weighed.weighed(1, std::vector<double>(40, 3.0));
    uint32_t now = 0;
    weighed.started(0, now);
    for (int k = 0; k < 10; ++k) weighed.measured(0, now += 1000);
    for (int parallel : {1, 2, 3}) EXPECT_NEAR(weighed.secondsLeft(parallel), even.secondsLeft(parallel), 1e-9);
}

TEST(TimeLeft, AGameWeighedShortEndsWhereItsWeightsEnd) {
    // The weighing stopped after 10 of 40 positions (a move it could not
    // play), as the judgement will: the rest count at the mean weight
    // until the game is finished.
    TimeLeft t({40});
    t.weighed(0, std::vector<double>(10, 1.0));
    t.started(0, 0);
    t.measured(0, 300);
    EXPECT_NEAR(t.secondsLeft(1), 39 * 0.3, 1e-9);
    t.finished(0);
    EXPECT_NEAR(t.secondsLeft(1), 0.0, 1e-9);
}

// A position's weight is its weighing search's nodes to the power, as a
// mean over it and two neighbours on either side (fewer at the ends); a
// position of no nodes (a table hit, or no legal move) counts as one node.
TEST(TimeLeft, WeightsFromNodes) {
    const double p = TimeLeft::WeightPower;
    const std::vector<uint32_t> nodes = {0, 1000, 1000, 1000, 1000, 64000};
    const std::vector<double> w = TimeLeft::positionWeights(nodes);
    ASSERT_EQ(w.size(), nodes.size());
    const double k = std::pow(1000.0, p), big = std::pow(64000.0, p);
    const double expected[] = {(1 + 2 * k) / 3, (1 + 3 * k) / 4, (1 + 4 * k) / 5, (4 * k + big) / 5, (3 * k + big) / 4,
                               (2 * k + big) / 3};
    for (size_t i = 0; i < w.size(); ++i) EXPECT_NEAR(w[i], expected[i], 1e-9 * expected[i]) << i;
    EXPECT_TRUE(TimeLeft::positionWeights({}).empty());
}

}  // namespace
}  // namespace brennik::test
