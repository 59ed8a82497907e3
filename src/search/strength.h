// Playing levels in Elo: what a level may search and how it chooses among
// the better root moves, from the calibration table in strength.cpp. The
// driver reads the level of its DriverState at the start of each search; the
// faces set it from their options (UCI_LimitStrength and UCI_Elo), so a
// change during a search holds from the next one on.
#pragma once

#include <cstdint>

namespace brennik {

// The Elo range of the options, on the scale of stockfish's UCI_Elo.
constexpr int MinLevelElo = 800;
constexpr int MaxLevelElo = 2000;
constexpr int DefaultLevelElo = 1500;

// The most root lines a level searches with exact scores.
constexpr int MaxLevelLines = 8;

// One level. A zero node budget is full strength: nothing below applies.
struct StrengthLevel {
    uint32_t nodes = 0;      // search per move, in the counted nodes the thinking lines show
    uint8_t depth = 48;      // last iteration
    uint8_t lines = 1;       // best root moves kept with exact scores to choose from
    int16_t spread = 0;      // centipawns: a move this much below the best is 1/e as likely
    int16_t maxLoss = 0;     // no move further below the best than this is chosen
    int16_t bookPlies = 0;   // the book answers only in the game's first plies
    int16_t elo = 0;         // the level's number, for the log
    bool active() const { return nodes != 0; }
};

// The level for an Elo number (clamped to the range): the table's rows,
// with the node budget interpolated geometrically and the rest linearly
// between neighbouring rows.
StrengthLevel strengthForElo(int elo);

// The line to play of count lines (scores best first, count >= 1), drawn
// with the weights exp(-(best - score) / spread) among those within maxLoss
// of the best, from a uniform 64-bit random word. Index 0 without a spread.
int chooseLevelLine(const int16_t* scores, int count, const StrengthLevel& level, uint64_t random);

// A 64-bit word mixed from a seed and the search's identity (splitmix64):
// the same seed, position and search number draw the same move.
uint64_t levelRandom(uint64_t seed, uint32_t key, uint32_t lock, uint32_t searchNumber);

}  // namespace brennik
