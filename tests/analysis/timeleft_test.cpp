// The time left of an analysis, from made-up times of its positions.
#include <gtest/gtest.h>

#include "analysis/timeleft.h"

namespace brennik::test {
namespace {

TEST(TimeLeft, CountsEachPositionAtTheTimeOfItsPlaceInTheGame) {
    TimeLeft t({40, 40});
    EXPECT_LT(t.secondsLeft(1), 0.0);  // nothing measured yet
    uint32_t now = 1000;
    t.started(0, now);
    // The opening fast, the middlegame ten times slower.
    for (int k = 0; k < 16; ++k) t.measured(0, now += 100);
    for (int k = 0; k < 16; ++k) t.measured(0, now += 1000);
    // Game 0: 8 positions of a place not yet reached, at the latest time;
    // game 1: 16 at 0.1 s, 16 at 1 s, 8 at 1 s.
    EXPECT_NEAR(t.secondsLeft(1), 8.0 + 1.6 + 16.0 + 8.0, 1e-9);
    EXPECT_NEAR(t.secondsLeft(2), (8.0 + 1.6 + 16.0 + 8.0) / 2, 1e-9);
    EXPECT_NEAR(t.secondsLeft(8), (8.0 + 1.6 + 16.0 + 8.0) / 2, 1e-9);  // two games, two searches at most
    // Two quick positions of a new place (table hits) do not yet make it
    // quick: its remaining six still count at the slowest place's time.
    t.measured(0, now += 1);
    t.measured(0, now += 1);
    EXPECT_NEAR(t.secondsLeft(1), 6.0 + 1.6 + 16.0 + 8.0, 1e-9);
    t.finished(1);
    EXPECT_NEAR(t.secondsLeft(2), 6.0, 1e-9);
    for (int k = 0; k < 6; ++k) t.measured(0, now += 500);
    EXPECT_NEAR(t.secondsLeft(1), 0.0, 1e-9);
}

}  // namespace
}  // namespace brennik::test
