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

// The rows the levels are interpolated from, tuned on the matches below;
// tools/calibrate.sh plays them again (tools/levels.py is the referee).
//
// Against Debian's stockfish 15.1 with UCI_LimitStrength at the same
// UCI_Elo, 10 s + 0.1 s, the balanced openings of tools/openings.fen with
// the colours alternated, Brennik on one thread without book or learning;
// Elo difference of the level with its 95 % error, mean time per move:
//   1400 (7000 nodes)     60 games +31 =2 -27  53.3 %  +23 +- 87   2 ms
//   1700 (80000 nodes)    60 games +32 =2 -26  55.0 %  +35 +- 88   6 ms
//   2000 (3000000 nodes)  60 games +24 =6 -30  45.0 %  -35 +- 84   143 ms
//   full strength vs 2000 30 games +12 =0 -18  40.0 %  -70 +- 129  256 ms
// Below stockfish's range (1350), the levels against each other, the same
// conditions (200 Elo apart should score about 24 %):
//   1000 vs 1200  200 games  22.0 %  -220 +- 55   1 ms each
//   1200 vs 1400  200 games  22.0 %  -220 +- 54   1 ms and 2 ms
//   800 vs 1000    60 games  24.2 %  -199 +- 102  1 ms each
// The pilots that led there (20 to 40 games each): 1700 at 40000, 50000,
// 60000, 100000 and 150000 nodes scored -127, -137, +70, +70 and +89; 2000
// at 600000 nodes with two lines -301, at 3000000 and 4000000 with one -9
// and +108; 1400 at 8000 nodes 0 and +35; 1200 with a depth cap of 2 or 3
// plies scored 12 % and 16.5 % against 1400.
// The top, 2000, is the engine's own full strength on this scale: at
// 60 s + 1 s full strength scored 6/16 against stockfish 2000 and 1/6
// against 2200 (about 1920 +- 170; stockfish's levels gain with time, the
// node budgets do not: level 1700 scored 1/8 against stockfish 1700 there),
// at 10 s + 0.1 s -70 +- 129 against 2000 above. A higher number would
// promise more than the engine has.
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
