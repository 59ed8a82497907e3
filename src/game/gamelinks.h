// What the game services need of the shell and the UCI face beyond what
// the search's links already give them (search/searchlinks.h: the flags,
// clocks, output and log): the book's and the learning file's switches and
// open files, whether the game began at the start position, and the
// announcement of the move played. The shell fills gameLinks where it
// defines the protocol flags (shell/globals.cpp); until then the book and
// learning are off and no move is announced.
#pragma once

#include <cstdint>
#include <cstdio>

#include "board/position.h"

namespace brennik {

class Search;

struct GameLinks {
    // The book: its switch, its two files and the index's record count
    // (start-up opens them), and whether the game began at the start.
    const uint8_t* bookEnabled;
    FILE* const* bookIndex;
    FILE* const* bookData;
    const uint32_t* bookIndexCount;
    const int16_t* fromStartPosition;
    // The learning file: its switch, which learning turns off when the file
    // fails, and the open file.
    uint8_t* learningEnabled;
    FILE* const* learningFile;
    // The move played, as xboard or UCI hears it.
    void (*announceMove)(Search& search, int from, int to);
    void (*uciBestMove)(Search& search, int side, const Move& m, bool made, bool fromBook);
};

extern GameLinks gameLinks;

}  // namespace brennik
