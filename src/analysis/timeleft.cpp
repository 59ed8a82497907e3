// The analysis's time left, from the positions' times by their place in
// the game.
#include "analysis/timeleft.h"

#include <algorithm>

namespace brennik {

TimeLeft::TimeLeft(std::vector<size_t> positions) {
    for (size_t n : positions) games_.push_back(Game{n, 0, 0, true});
}

void TimeLeft::started(size_t game, uint32_t now) {
    if (game < games_.size()) games_[game].last = now;
}

void TimeLeft::measured(size_t game, uint32_t now) {
    if (game >= games_.size()) return;
    Game& g = games_[game];
    const size_t place = g.done / PlaceWidth;
    if (place >= sum_.size()) {
        sum_.resize(place + 1, 0.0);
        count_.resize(place + 1, 0);
    }
    sum_[place] += double(now - g.last);
    ++count_[place];
    g.last = now;
    ++g.done;
}

void TimeLeft::finished(size_t game) {
    if (game < games_.size()) games_[game].open = false;
}

double TimeLeft::secondsLeft(int parallel) const {
    // Each place's mean once it rests on a few positions (one position can
    // be a table hit that takes nothing); a place without them, reached
    // or not, takes the slowest place measured so far, since the times
    // grow along a game more often than they shrink.
    std::vector<double> mean(sum_.size(), -1.0);
    double slowest = -1.0, any = -1.0;
    for (size_t p = 0; p < sum_.size(); ++p) {
        if (count_[p]) any = std::max(any, sum_[p] / double(count_[p]));
        if (count_[p] >= PlaceSamples) mean[p] = sum_[p] / double(count_[p]);
        slowest = std::max(slowest, mean[p]);
    }
    if (any < 0) return -1.0;
    if (slowest < 0) slowest = any;
    const double latest = slowest;
    double milliseconds = 0;
    size_t open = 0;
    for (const Game& g : games_) {
        if (!g.open || g.done >= g.total) continue;
        ++open;
        for (size_t k = g.done; k < g.total; ++k) {
            const size_t place = k / PlaceWidth;
            milliseconds += place < mean.size() && mean[place] >= 0 ? mean[place] : latest;
        }
    }
    const size_t running = std::max<size_t>(1, std::min<size_t>(open, size_t(std::max(parallel, 1))));
    return milliseconds / 1000.0 / double(running);
}

}  // namespace brennik
