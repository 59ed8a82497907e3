// The time an analysis still needs, from the times its positions took so
// far. At a fixed depth the time a position takes varies most from game to
// game: one game's middlegame takes five times its opening, another's
// ending next to nothing. So each game's positions still to come count at
// the mean time of that game's own positions measured so far, blended with
// the mean of all positions measured (which alone counts for a game not
// begun), and the games are handed out in order to the worker that is free
// first, as the tool hands them out: the time left is when the last worker
// is done, not the sum of the games' times shared among the workers.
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
    // The game's first search starts at now (milliseconds): a worker has it.
    void started(size_t game, uint32_t now);
    // One more of the game's positions was searched by now.
    void measured(size_t game, uint32_t now);
    // The game needs no more time (done, or given up).
    void finished(size_t game);
    // The seconds left when parallel searches run at the same time; -1
    // before any position was measured.
    double secondsLeft(int parallel) const;

    // The positions' worth of the mean of all positions measured that a
    // game's own mean is blended with: a game's first few positions (one
    // of them a table hit that takes nothing) do not yet set its pace.
    static constexpr double RunWeight = 8.0;

private:
    struct Game {
        size_t total = 0, done = 0;
        double milliseconds = 0;  // the sum of its positions measured
        uint32_t last = 0;
        bool started = false, open = true;
    };
    std::vector<Game> games_;
    double milliseconds_ = 0;  // all positions measured
    size_t measured_ = 0;
};

}  // namespace brennik
