// The learning file BRENNIK.LRN: positions whose search results the engine
// remembers from game to game. A file of 16-byte slots, little-endian on
// every machine: slot 0 is the header (the number of the next free slot,
// then twelve spare bytes), every later slot a record. Start-up opens the
// file (startup.learningFile); start-up and every new game load it into the
// transposition tables; the engine's moves add to it.
#pragma once

#include <cstdint>
#include <cstdio>

#include "board/position.h"

namespace brennik {

class Search;

constexpr int LearnSlotBytes = 16;
// Past this many slots new records go to slot 1 again, overwriting the
// oldest, while the header's count keeps growing.
constexpr uint32_t LearnSlotLimit = 16384;
// The age learned entries get: old once the search age has passed it.
constexpr uint8_t LearnedAge = 32;

struct LearningState {
    uint32_t learnSlotCount = 1;  // slot of the next new record
};

extern LearningState learning;

// One record as it stands in the file.
struct LearnedRecord {
    uint32_t lock = 0;   // hashLock of the root position
    uint32_t key = 0;    // hashKey of the root position
    int16_t score = 0;   // the chosen move's score, for the side to move
    uint8_t bound = 0;   // 1: exact
    int8_t depth = 0;    // iteration the search reached
    uint8_t side = 0;    // side to move (the engine's side)
    uint16_t move = 0;   // moveKey of the chosen move
};

void encodeRecord(const LearnedRecord& r, unsigned char* bytes);
LearnedRecord decodeRecord(const unsigned char* bytes);
uint32_t readLittle32(const unsigned char* bytes);

// Writes the header of a new file (slot count 1, spare bytes zero) and sets
// learnSlotCount to 1. False when it could not be written.
bool writeEmptyLearningHeader(FILE* f);

// Loads every whole record of the file into the transposition tables as an
// exact entry of age 32, whatever the slots held, and sets learnSlotCount
// from the header. Needs learning on and the file open.
void loadLearning();

// Whether a search result is worth remembering: s is the score of the move
// to play, e the best score of the preliminary pass, and previous the score
// of the engine's previous move (used only from the third half-move on).
// Positions where both searches saw a clear advantage, or both a clear
// disadvantage, are not learned.
bool worthLearning(int e, int s, int gameCount, int previous);

// After a search in think mode, before the chosen move is made: remembers
// the root position's result when the search went deep enough, early
// enough in the game. passBest is the best score of the driver's
// preliminary pass. A file that cannot be written turns learning off.
void writeLearning(Search& search, int side, const Move& move, int score, int passBest);

}  // namespace brennik
