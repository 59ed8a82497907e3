// The analysis's time left, from each game's own pace, the weights of its
// positions and the order in which the workers get the games.
#include "analysis/timeleft.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <queue>

namespace brennik {

TimeLeft::TimeLeft(std::vector<size_t> positions) {
    for (size_t n : positions) {
        Game g;
        g.total = n;
        games_.push_back(g);
    }
}

std::vector<double> TimeLeft::positionWeights(const std::vector<uint32_t>& nodes) {
    std::vector<double> raw, weights;
    // A position the table answers at once still costs a little.
    for (uint32_t n : nodes) raw.push_back(std::pow(double(std::max<uint32_t>(n, 1)), WeightPower));
    const size_t count = raw.size();
    for (size_t i = 0; i < count; ++i) {
        const size_t from = i >= size_t(WeightNeighbours) ? i - WeightNeighbours : 0;
        const size_t to = std::min(count, i + WeightNeighbours + 1);
        double sum = 0;
        for (size_t k = from; k < to; ++k) sum += raw[k];
        weights.push_back(sum / double(to - from));
    }
    return weights;
}

void TimeLeft::weighed(size_t game, std::vector<double> weights) {
    if (game >= games_.size()) return;
    Game& g = games_[game];
    // Weighed after positions were measured (none should be): their
    // weights so far stay as they were counted.
    if (g.done > 0) return;
    for (double& w : weights) {
        if (!(w > 0)) w = 1.0;
        weighedSum_ += w;
        ++weighedCount_;
    }
    g.weights = std::move(weights);
}

double TimeLeft::weight(const Game& g, size_t position) const {
    if (position < g.weights.size()) return g.weights[position];
    return weighedCount_ > 0 ? weighedSum_ / double(weighedCount_) : 1.0;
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
    const double w = weight(g, g.done);
    g.milliseconds += took;
    g.weightDone += w;
    g.last = now;
    ++g.done;
    milliseconds_ += took;
    weight_ += w;
    ++measured_;
}

void TimeLeft::finished(size_t game) {
    if (game < games_.size()) games_[game].open = false;
}

double TimeLeft::secondsLeft(int parallel) const {
    if (measured_ == 0) return -1.0;
    // The run's time per weight, and the weight of its mean position: a
    // game's own pace is blended with RunWeight such positions of the run's.
    const double runPace = weight_ > 0 ? milliseconds_ / weight_ : 0.0;
    const double meanWeight = weight_ / double(measured_);
    // When each worker is free: those with a game after its own positions
    // still to come, the others now.
    const size_t workers = size_t(std::max(parallel, 1));
    std::priority_queue<double, std::vector<double>, std::greater<double>> freeAt;
    std::vector<double> waiting;  // the games no worker has yet, in order
    for (const Game& g : games_) {
        if (!g.open || g.done >= g.total) continue;
        const double blend = RunWeight * meanWeight;
        const double pace = (g.milliseconds + blend * runPace) / (g.weightDone + blend);
        double weightLeft = 0;
        for (size_t k = g.done; k < g.total; ++k) weightLeft += weight(g, k);
        const double left = pace * weightLeft;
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
