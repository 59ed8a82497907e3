// The time an analysis still needs, from the times its positions took so
// far. At a fixed depth a position's time varies most from game to game and
// within a game: one game's middlegame takes five times its opening, another
// spends half its time on a mating attack in its last quarter, which nothing
// in its first positions shows. So, where the depth allows, every position
// is first searched a few plies shallower (weighPositions) and weighed by
// that search's nodes: the positions still to come count at their weights
// times the time per weight that the game's own positions took so far,
// blended with that of all positions measured (which alone counts for a
// game not begun). Unweighed, every position weighs the same and this is
// the mean time per position. The games are handed out in order to the
// worker that is free first, as the tool hands them out: the time left is
// when the last worker is done, not the sum of the games' times shared
// among the workers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace brennik {

class TimeLeft {
public:
    // Positions per game, in the order of the games, which is the order
    // they are handed to the workers.
    explicit TimeLeft(std::vector<size_t> positions);
    // The game's positions' weights, in the order they are searched. A
    // game not weighed (all are, or none) counts its positions at the mean
    // weight of those weighed, or 1.
    void weighed(size_t game, std::vector<double> weights);
    // The game's first search starts at now (milliseconds): a worker has it.
    void started(size_t game, uint32_t now);
    // One more of the game's positions was searched by now.
    void measured(size_t game, uint32_t now);
    // The game needs no more time (done, or given up).
    void finished(size_t game);
    // The seconds left when parallel searches run at the same time; -1
    // before any position was measured.
    double secondsLeft(int parallel) const;

    // The positions' worth of the whole run's pace that a game's own pace
    // is blended with: a game's first few positions (one of them a table
    // hit that takes nothing) do not yet set it.
    static constexpr double RunWeight = 8.0;

    // The weighing search is this many plies less deep than the judgement's
    // (about 4 % of its time at depth 9), and runs only when it still has
    // a ply.
    static constexpr int WeighPlies = 3;
    // The weights from the weighing search's node counts. A position's
    // time at full depth grows less than in proportion to its nodes a few
    // plies shallower: the deep search gains more from the tables in the
    // big trees. The power and the mean over the position's neighbours
    // (two either side: a mating attack or a hard ending lasts several
    // moves) were the best of those tried on 20 games at depths 7 to 9,
    // and held on 18 games made afterwards.
    static constexpr double WeightPower = 0.7;
    static constexpr int WeightNeighbours = 2;
    static std::vector<double> positionWeights(const std::vector<uint32_t>& nodes);

private:
    struct Game {
        size_t total = 0, done = 0;
        double milliseconds = 0;  // the sum of its positions measured
        double weightDone = 0;    // and of their weights
        std::vector<double> weights;
        uint32_t last = 0;
        bool started = false, open = true;
    };
    double weight(const Game& g, size_t position) const;
    std::vector<Game> games_;
    double weighedSum_ = 0;  // of all positions weighed
    size_t weighedCount_ = 0;
    double milliseconds_ = 0, weight_ = 0;  // all positions measured
    size_t measured_ = 0;
};

}  // namespace brennik
