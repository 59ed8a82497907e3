// The time left of an analysis, from made-up times of its positions.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace brennik::test
