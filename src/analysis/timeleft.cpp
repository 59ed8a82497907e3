// The analysis's time left, from each game's own pace and the order in
// which the workers get the games.
#include "analysis/timeleft.h"

#include <algorithm>
#include <functional>
#include <queue>

namespace brennik {

TimeLeft::TimeLeft(std::vector<size_t> positions) {
    for (size_t n : positions) games_.push_back(Game{n, 0, 0.0, 0, false, true});
}

void TimeLeft::started(size_t game, uint32_t now) {
    if (game >= games_.size()) return;
    games_[game].last = now;
    games_[game].started = true;
}

void TimeLeft::measured(size_t game, uint32_t now) {
    if (game >= games_.size()) return;
    Game& g = games_[game];
    const double took = double(now - g.last);
    g.milliseconds += took;
    g.last = now;
    ++g.done;
    milliseconds_ += took;
    ++measured_;
}

void TimeLeft::finished(size_t game) {
    if (game < games_.size()) games_[game].open = false;
}

double TimeLeft::secondsLeft(int parallel) const {
    if (measured_ == 0) return -1.0;
    const double runMean = milliseconds_ / double(measured_);
    // When each worker is free: those with a game after its own positions
    // still to come, the others now.
    const size_t workers = size_t(std::max(parallel, 1));
    std::priority_queue<double, std::vector<double>, std::greater<double>> freeAt;
    std::vector<double> waiting;  // the games no worker has yet, in order
    for (const Game& g : games_) {
        if (!g.open || g.done >= g.total) continue;
        const double mean = (g.milliseconds + RunWeight * runMean) / (double(g.done) + RunWeight);
        const double left = mean * double(g.total - g.done);
        if (g.started)
            freeAt.push(left);
        else
            waiting.push_back(left);
    }
    // More games begun than workers (none should be): the two to end
    // first count one after the other, on one worker.
    while (freeAt.size() > workers) {
        const double first = freeAt.top();
        freeAt.pop();
        const double second = freeAt.top();
        freeAt.pop();
        freeAt.push(first + second);
    }
    while (freeAt.size() < workers) freeAt.push(0.0);
    for (double left : waiting) {
        const double at = freeAt.top();
        freeAt.pop();
        freeAt.push(at + left);
    }
    double end = 0;
    while (!freeAt.empty()) {
        end = std::max(end, freeAt.top());
        freeAt.pop();
    }
    return end / 1000.0;
}

}  // namespace brennik
