// Building the opening book from games in PGN: every position a game passes
// through in its first half-moves counts the game's result once, and the
// positions are written as the sorted index and data files the engine reads.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace brennik {

constexpr int DefaultBookPlies = 60;
// Moves are checked for legality up to the engine's game-length limit; later
// ones only for their form.
constexpr int CheckedGamePlies = 640;

struct BookBuildOptions {
    int plies = DefaultBookPlies;  // positions after half-moves 0..plies count
    uint32_t minGames = 1;         // positions seen in fewer games are left out
    std::string outDir = ".";
    std::vector<std::string> files;
    uint32_t progressEvery = 10000;  // games between progress lines
};

struct BookBuildSummary {
    uint64_t gamesRead = 0, gamesUsed = 0, gamesSkipped = 0;
    uint64_t positionsSeen = 0, positionsWritten = 0;
    uint64_t indexBytes = 0, dataBytes = 0;
};

// Reads the files and writes BRbook.ind and BRbook.dat into outDir (through
// temporary names, so a failed build leaves no half-written book). Skipped
// games and progress go to messages. Answers false, with a message, when a
// file cannot be read or the book cannot be written. The board tables must
// be built.
bool buildBook(const BookBuildOptions& options, BookBuildSummary& summary, FILE* messages);

}  // namespace brennik
