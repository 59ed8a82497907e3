// Learning file access: the record layout, the load into the transposition
// tables and the record written after the engine's search. The file is
// never held in memory; every access seeks first, so that reads and writes
// never follow each other on the stream without a positioning between them.
//
// Order of writes: a new record is written and flushed before the header
// counts it, so an engine killed in between leaves a record the header does
// not count yet (the next new record simply takes that slot again), never a
// counted slot that holds half a record.
#include "game/learning.h"

#include "board/board.h"

#include <algorithm>
#include <cstdlib>

#include "game/gamelinks.h"
#include "search/driver.h"
#include "search/hashtable.h"
#include "search/searchobject.h"
#include "search/timealloc.h"

namespace brennik {

LearningState learning;

namespace {

// Positions learned only while the game is young: the opening and the early
// middlegame, before this half-move.
constexpr int LastLearnedPly = 60;
constexpr int ShallowestLearned = 5;

void putLittle(unsigned char* bytes, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) bytes[i] = uint8_t(v >> (8 * i));
}

long slotOffset(uint32_t slot) { return long(slot) * LearnSlotBytes; }

bool readAt(FILE* f, long offset, unsigned char* bytes, size_t n) {
    return std::fseek(f, offset, SEEK_SET) == 0 && std::fread(bytes, 1, n, f) == n;
}

bool writeAt(FILE* f, long offset, const unsigned char* bytes, size_t n) {
    return std::fseek(f, offset, SEEK_SET) == 0 && std::fwrite(bytes, 1, n, f) == n && std::fflush(f) == 0;
}

// A file the engine cannot write to is not used any further this run.
void stopLearning() { *gameLinks.learningEnabled = 0; }

void enterIntoTable(const LearnedRecord& r) {
    HashEntry& e = hashEntryAt(r.side == White ? White : Black, r.key & hashTables.mask);
    e.lock = r.lock;
    e.depth = r.depth;
    e.score = r.score;
    e.flags = r.bound;
    e.move = r.move;
    e.age = LearnedAge;
    ++hashTables.filledEntries;
}

// The slot of the first record for the position with this lock, with the
// record; 0 when there is none. Only whole slots count.
uint32_t findRecord(FILE* f, uint32_t lock, LearnedRecord& found) {
    unsigned char bytes[LearnSlotBytes];
    if (std::fseek(f, slotOffset(1), SEEK_SET) != 0) return 0;
    for (uint32_t slot = 1; std::fread(bytes, 1, sizeof bytes, f) == sizeof bytes; ++slot) {
        if (readLittle32(bytes) == lock) {
            found = decodeRecord(bytes);
            return slot;
        }
    }
    return 0;
}

}  // namespace

uint32_t readLittle32(const unsigned char* b) {
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

void encodeRecord(const LearnedRecord& r, unsigned char* b) {
    putLittle(b, r.lock, 4);
    putLittle(b + 4, r.key, 4);
    putLittle(b + 8, uint16_t(r.score), 2);
    b[10] = r.bound;
    b[11] = uint8_t(r.depth);
    b[12] = r.side;
    b[13] = 0;
    putLittle(b + 14, r.move, 2);
}

LearnedRecord decodeRecord(const unsigned char* b) {
    LearnedRecord r;
    r.lock = readLittle32(b);
    r.key = readLittle32(b + 4);
    r.score = int16_t(uint16_t(b[8] | b[9] << 8));
    r.bound = b[10];
    r.depth = int8_t(b[11]);
    r.side = b[12];
    r.move = uint16_t(b[14] | b[15] << 8);
    return r;
}

bool writeEmptyLearningHeader(FILE* f) {
    unsigned char header[LearnSlotBytes] = {};
    putLittle(header, 1, 4);
    learning.learnSlotCount = 1;
    return writeAt(f, 0, header, sizeof header);
}

void loadLearning() {
    FILE* f = *gameLinks.learningFile;
    if (!*gameLinks.learningEnabled || !f) return;
    unsigned char bytes[LearnSlotBytes];
    if (!readAt(f, 0, bytes, sizeof bytes)) {
        // Shorter than a header, as a file is when the engine was stopped
        // between creating it and writing its header: it holds no record,
        // so it starts again as a new file.
        if (!writeEmptyLearningHeader(f)) stopLearning();
        return;
    }
    const uint32_t slotCount = readLittle32(bytes);
    uint32_t slots = 1;  // whole slots, the header included
    for (; std::fread(bytes, 1, sizeof bytes, f) == sizeof bytes; ++slots) enterIntoTable(decodeRecord(bytes));
    // A count of 0 would put the next record over the header, and one past
    // the end of the file would leave a gap of zero slots before it.
    if (slotCount > LearnSlotLimit || slotCount == 0)
        learning.learnSlotCount = 1;
    else
        learning.learnSlotCount = std::min(slotCount, slots);
}

bool worthLearning(int e, int s, int gameCount, int previous) {
    if ((e > -150 || s > -150) && (e < 200 || s < 200 || std::abs(e - s) > 200)) return true;
    return gameCount >= 2 && (previous > -150 || s > -150) && (previous < 150 || s < 150);
}

void writeLearning(Search& search, int side, const Move& move, int score, int passBest) {
    FILE* f = *gameLinks.learningFile;
    // The file's positions and moves are standard chess.
    if (!*gameLinks.learningEnabled || !f || search.pos.chess960) return;
    if (search.timeAlloc.rootStage != 0 && search.timeAlloc.rootStage != 1) return;
    if (search.driver.iterationDepth < ShallowestLearned || search.pos.gameCount >= LastLearnedPly) return;
    const int previous = search.pos.gameCount >= 1 ? search.gameHistory[search.pos.gameCount - 1].score : 0;
    if (!worthLearning(passBest, score, search.pos.gameCount, previous)) return;

    LearnedRecord r;
    r.lock = search.pos.hashLock;
    r.key = search.pos.hashKey;
    r.score = int16_t(score);
    r.bound = BoundExact;
    r.depth = int8_t(search.driver.iterationDepth);
    r.side = uint8_t(side);
    r.move = moveKeyOf(move.from, move.to);
    unsigned char bytes[LearnSlotBytes];
    encodeRecord(r, bytes);

    LearnedRecord old;
    if (const uint32_t slot = findRecord(f, r.lock, old)) {
        // Only a deeper search replaces what was learned.
        if (old.depth < r.depth && !writeAt(f, slotOffset(slot), bytes, sizeof bytes)) stopLearning();
        return;
    }
    if (!writeAt(f, slotOffset(learning.learnSlotCount), bytes, sizeof bytes)) {
        stopLearning();
        return;
    }
    ++learning.learnSlotCount;
    unsigned char header[4];
    if (!readAt(f, 0, header, sizeof header)) return;
    putLittle(header, readLittle32(header) + 1, 4);
    if (!writeAt(f, 0, header, sizeof header)) stopLearning();
}

}  // namespace brennik
