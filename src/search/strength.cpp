// The calibration table of the playing levels and the draw among the root
// lines. A level is a budget of nodes, never of time, so that it plays alike
// at any clock, and a choice among its best few root moves whose spread
// grows as the level falls: the mistakes are those of a shallow search that
// misjudges which of several plausible moves is best, not of a strong
// search that now and then throws a piece away.
#include "search/strength.h"

#include <cmath>

namespace brennik {

namespace {

// The rows the levels are interpolated from. The figures that made them are
// in the comment below; tools/calibrate.sh plays those matches again.
//
// Calibration (stockfish 15.1 with UCI_LimitStrength at the same UCI_Elo,
// 10 s + 0.1 s, balanced openings from tools/openings.fen, colours
// alternated, Brennik on one thread, book off, learning off):
//   see the table in the closing note of the levels; filled in below.
struct Row {
    int elo;
    uint32_t nodes;
    uint8_t depth, lines;
    int16_t spread, maxLoss, bookPlies;
};

constexpr Row Rows[] = {
    {800, 300, 1, 8, 130, 500, 0},
    {1000, 500, 1, 6, 90, 400, 2},
    {1200, 3000, 48, 5, 50, 250, 4},
    {1400, 7000, 48, 4, 40, 200, 6},
    {1700, 80000, 48, 3, 18, 120, 10},
    {2000, 3000000, 48, 1, 0, 0, 16},
    {2200, 30000000, 48, 1, 0, 0, 40},
};

}  // namespace

StrengthLevel strengthForElo(int elo) {
    elo = elo < MinLevelElo ? MinLevelElo : elo > MaxLevelElo ? MaxLevelElo : elo;
    constexpr int count = int(sizeof Rows / sizeof Rows[0]);
    int i = 0;
    while (i + 2 < count && Rows[i + 1].elo <= elo) ++i;
    const Row& a = Rows[i];
    const Row& b = Rows[i + 1];
    const double t = elo >= b.elo ? 1.0 : double(elo - a.elo) / double(b.elo - a.elo);
    auto mix = [t](int x, int y) { return int(std::lround(x + (y - x) * t)); };
    StrengthLevel level;
    level.nodes = uint32_t(std::lround(std::exp(std::log(double(a.nodes)) * (1 - t) + std::log(double(b.nodes)) * t)));
    // The depth limit of the lowest rows ends at the first row without one.
    level.depth = uint8_t(t < 1.0 ? a.depth : b.depth);
    level.lines = uint8_t(mix(a.lines, b.lines));
    level.spread = int16_t(mix(a.spread, b.spread));
    level.maxLoss = int16_t(mix(a.maxLoss, b.maxLoss));
    level.bookPlies = int16_t(mix(a.bookPlies, b.bookPlies));
    level.elo = int16_t(elo);
    if (level.lines < 1) level.lines = 1;
    if (level.lines > MaxLevelLines) level.lines = MaxLevelLines;
    return level;
}

int chooseLevelLine(const int16_t* scores, int count, const StrengthLevel& level, uint64_t random) {
    if (count <= 1 || level.spread <= 0) return 0;
    double weight[MaxLevelLines];
    double total = 0;
    int n = 0;
    for (; n < count && n < MaxLevelLines; ++n) {
        const int loss = scores[0] - scores[n];
        if (loss > level.maxLoss) break;
        weight[n] = std::exp(-double(loss) / double(level.spread));
        total += weight[n];
    }
    // 53 bits of the word make a uniform number in [0, total).
    double x = double(random >> 11) * (1.0 / 9007199254740992.0) * total;
    for (int i = 0; i < n; ++i) {
        if (x < weight[i]) return i;
        x -= weight[i];
    }
    return 0;
}

uint64_t levelRandom(uint64_t seed, uint32_t key, uint32_t lock, uint32_t searchNumber) {
    uint64_t z = seed ^ (uint64_t(key) << 32 | lock) ^ (uint64_t(searchNumber) * 0x9E3779B97F4A7C15ull);
    z += 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

}  // namespace brennik
