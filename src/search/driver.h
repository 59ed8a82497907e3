// The move-selection driver: iterative deepening over the root moves.
// selectMove is a member of the search object (search/searchobject.h).
#pragma once

#include <cstdint>

#include "board/position.h"
#include "eval/evallinks.h"
#include "search/strength.h"

namespace brennik {

// Modes of selectMove.
constexpr int ModeThink = 1;   // normal search ending with a move, or analysis
constexpr int ModePonder = 2;  // search on the opponent's time
constexpr int ModeBook = 3;    // list the book moves ("bk")

// iterationDepth, engineSide and rootMoveBonus: the part the evaluation
// reads (eval/evallinks.h), through its object's rootReadings, which a
// search object points at its own driver.
struct DriverState : RootReadings {
    uint8_t maxDepth = 48;  // last iteration; "sd" sets it, a new game keeps it
    uint8_t gameOver = 0;   // the engine's move ended the game; a take-back clears it

    int16_t rootMoveCount = 0;   // legal root moves
    int16_t rootMoveIndex = 0;   // legal root moves taken so far in this iteration
    int16_t rootEval = 0;        // static evaluation of the root for the engine side
    int16_t passBest = 0;        // best score of the preliminary pass
    uint16_t preferredMove = 0;  // the root position's entry of PreferredMoves, else 0
    int16_t destinationCount[64] = {};  // root moves (legal or not) to each square
    uint32_t searchNumber = 0;   // counts the calls, so that input handling can tell searches apart

    // Several best lines for analysis: the UCI face and the xboard options
    // set the count (1 to MaxLines), the driver reads it at each call.
    uint8_t multiPv = 1;
    // The line a thinking line reports: 0 while one line is searched (the
    // lines carry no number), else 1 for the best line, 2 for the next...
    uint8_t lineShown = 0;
    // 1 while the lines of a finished iteration are printed one after
    // another, 0 for the progress within an iteration.
    uint8_t reportingLines = 0;

    // The playing level the faces set (full strength while it is off), and
    // the seed of its draws among the root lines.
    StrengthLevel level{};
    uint64_t levelSeed = 0;
};

// The most lines "MultiPV" asks for.
constexpr int MaxLines = 64;

// One of the best lines of an iteration when several are asked for: the
// root move's score and the expected line from it.
struct RootLine {
    Move move;
    int16_t score;
    uint16_t pv[MaxPly + 1];
    uint16_t pvFlags[MaxPly + 1];
};

// Values of one call that only the root procedures share.
struct RootState {
    int side, other;
    int first, end;      // the root segment of the move tree
    int alpha0, beta0;   // aspiration window of the first move
    int best;            // best score of the iteration so far
    int prevScore;       // score of the previous iteration
    int bestIndex;
    int lineCount;       // lines (at most `lines` of them) with an exact score in this iteration, best first
    int lines;           // the lines asked for, at most the legal root moves
    RootLine line[MaxLines];
    // The level of this search (off for analysis and the helpers), its node
    // budget in the counter's own nodes (0 for none), and the lines of its
    // last finished iteration, which the level chooses from.
    StrengthLevel level;
    uint32_t levelBudget;
    int levelLineCount;
    RootLine levelLine[MaxLevelLines];
};

// The fixed preferred move of a root position by its lock word, 0 for none.
uint16_t preferredMoveFor(uint32_t lock);

}  // namespace brennik
