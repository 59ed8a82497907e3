// The time an analysis still needs, from the times its positions took so
// far. A position's time depends most on where it stands in its game: the
// opening is searched fast, the middlegame and the ending that follow it
// take many times longer at the same depth. So the times are kept by the
// position's place in its game, and each position still to come is counted
// at the time measured for its place, or where too little was measured
// there yet, at the time of the slowest place measured.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace brennik {

class TimeLeft {
public:
    // Positions per game, in the order of the games.
    explicit TimeLeft(std::vector<size_t> positions);
    // The game's first search starts at now (milliseconds).
    void started(size_t game, uint32_t now);
    // One more of the game's positions was searched by now.
    void measured(size_t game, uint32_t now);
    // The game needs no more time (done, or given up).
    void finished(size_t game);
    // The seconds left when parallel searches run at the same time; -1
    // before any position was measured.
    double secondsLeft(int parallel) const;

    // Half-moves per place in a game, and the positions a place's mean
    // needs before it counts.
    static constexpr size_t PlaceWidth = 16;
    static constexpr size_t PlaceSamples = 4;

private:
    struct Game {
        size_t total = 0, done = 0;
        uint32_t last = 0;
        bool open = true;
    };
    std::vector<Game> games_;
    std::vector<double> sum_;  // milliseconds per place
    std::vector<size_t> count_;
};

}  // namespace brennik
