// Fuzz target: the learning file. The input is BRENNIK.LRN; it is opened
// and loaded as at start-up, then the engine's first move of a game (e2e4
// after a search of iteration 5) is learned. The file is modelled byte for
// byte and must come out exactly as the model says: a file shorter than a
// header becomes a new empty file, any other file is left as it is by the
// load, and the write puts the record over a shallower one of the same
// position or at the next free slot, counting it in the header. The tables
// must hold exactly the whole records of the file (the last of each table
// index), the rest of them empty.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/position.h"
#include "board/setup.h"
#include "fuzz_engine.h"
#include "game/learning.h"
#include "search/driver.h"
#include "search/hashtable.h"
#include "search/timealloc.h"
#include "shell/config.h"
#include "shell/mainsearch.h"
#include "shell/startup.h"

namespace {

using namespace brennik;

constexpr uint32_t TableMask = 0xFFF;
constexpr int8_t SearchDepth = 5;
constexpr int16_t SearchScore = 12;
const Move E2E4{12, 28, 0, 0};

uint32_t little32(const std::string& s, size_t at) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data() + at);
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

LearnedRecord recordAt(const std::string& file, uint32_t slot) {
    return decodeRecord(reinterpret_cast<const unsigned char*>(file.data()) + size_t(slot) * LearnSlotBytes);
}

void putSlot(std::string& file, uint32_t slot, const unsigned char* bytes, size_t n) {
    const size_t at = size_t(slot) * LearnSlotBytes;
    if (file.size() < at + n) file.resize(at + n);
    std::memcpy(&file[at], bytes, n);
}

// What the load leaves: the file, and the slot of the next new record.
std::string loadedFile(const std::string& input, uint32_t& nextSlot) {
    nextSlot = 1;
    if (input.size() < size_t(LearnSlotBytes)) {
        std::string empty(LearnSlotBytes, '\0');
        empty[0] = 1;
        return empty;
    }
    const uint32_t count = little32(input, 0);
    const uint32_t slots = uint32_t(input.size() / LearnSlotBytes);
    if (count != 0 && count <= LearnSlotLimit) nextSlot = count < slots ? count : slots;
    return input;
}

// Every whole record in the table of its side at its key's index, the last
// one of an index standing; every other entry as the clear left it.
void requireTables(const std::string& file) {
    const uint32_t slots = uint32_t(file.size() / LearnSlotBytes);
    std::vector<int32_t> slotAt(2 * (TableMask + 1), 0);
    for (uint32_t slot = 1; slot < slots; ++slot) {
        const LearnedRecord r = recordAt(file, slot);
        slotAt[(r.side == White ? 0 : TableMask + 1) + (r.key & TableMask)] = int32_t(slot);
    }
    fuzz::require(hashTables.filledEntries == (slots > 0 ? slots - 1 : 0), "one filled entry a whole record");
    for (int side = 0; side < 2; ++side)
        for (uint32_t i = 0; i <= TableMask; ++i) {
            const HashEntry& e = hashTables.table[side][i];
            const int32_t slot = slotAt[side * (TableMask + 1) + i];
            if (slot == 0) {
                fuzz::require(e.lock == 0 && e.move == 0 && e.score == 0 && e.flags == 0 && e.depth == EmptyDepth &&
                                  e.age == 1,
                              "an entry no record names stays empty");
                continue;
            }
            const LearnedRecord r = recordAt(file, uint32_t(slot));
            fuzz::require(e.lock == r.lock && e.move == r.move && e.score == r.score && e.flags == r.bound &&
                              e.depth == r.depth && e.age == LearnedAge,
                          "an entry holds the last record of its index");
        }
}

// The record the engine's move writes, and where the file gets it.
std::string writtenFile(std::string file, uint32_t& nextSlot) {
    LearnedRecord r;
    r.lock = mainSearch.pos.hashLock;
    r.key = mainSearch.pos.hashKey;
    r.score = SearchScore;
    r.bound = BoundExact;
    r.depth = SearchDepth;
    r.side = White;
    r.move = moveKeyOf(E2E4.from, E2E4.to);
    unsigned char bytes[LearnSlotBytes];
    encodeRecord(r, bytes);
    const uint32_t slots = uint32_t(file.size() / LearnSlotBytes);
    for (uint32_t slot = 1; slot < slots; ++slot) {
        if (little32(file, size_t(slot) * LearnSlotBytes) != r.lock) continue;
        if (recordAt(file, slot).depth < r.depth) putSlot(file, slot, bytes, sizeof bytes);
        return file;
    }
    putSlot(file, nextSlot++, bytes, sizeof bytes);
    unsigned char header[4];
    const uint32_t count = little32(file, 0) + 1;
    for (int i = 0; i < 4; ++i) header[i] = uint8_t(count >> (8 * i));
    putSlot(file, 0, header, sizeof header);
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::prepareBoardProcess();
    fuzz::require(allocateHashTables(TableMask), "small tables");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    fuzz::writeFile("BRENNIK.LRN", input);
    fuzz::resetEngineState();
    mainSearch.setStartPosition();
    clearHashTable();
    learning = LearningState{};
    engineOptions.learningEnabled = 1;
    // Opened as start-up opens a file that is there.
    startup.learningFile = std::fopen("BRENNIK.LRN", "rb+");
    fuzz::require(startup.learningFile != nullptr, "the learning file opens");

    loadLearning();
    uint32_t nextSlot = 0;
    std::string expected = loadedFile(input, nextSlot);
    fuzz::require(engineOptions.learningEnabled == 1, "a file that can be written stays in use");
    fuzz::require(learning.learnSlotCount == nextSlot, "the next slot within the file and past the header");
    std::fflush(startup.learningFile);
    fuzz::require(fuzz::readFile("BRENNIK.LRN") == expected, "the load changes only a file without a header");
    requireTables(expected);

    // The engine's first move, after a search that went deep enough.
    mainSearch.timeAlloc.rootStage = 0;
    mainSearch.driver.iterationDepth = SearchDepth;
    writeLearning(mainSearch, White, E2E4, SearchScore, 0);
    const bool wholeBefore = expected.size() % LearnSlotBytes == 0;
    expected = writtenFile(expected, nextSlot);
    fuzz::require(engineOptions.learningEnabled == 1, "the write succeeds");
    fuzz::require(learning.learnSlotCount == nextSlot, "a new record moves the next slot on");
    std::fclose(startup.learningFile);
    startup.learningFile = nullptr;
    const std::string after = fuzz::readFile("BRENNIK.LRN");
    fuzz::require(after == expected, "the write changes only the record's slot and the header's count");
    fuzz::require(!wholeBefore || after.size() % LearnSlotBytes == 0, "a file of whole slots stays so");
    fuzz::require(fuzz::workingFiles() == 1, "no other file");
    fuzz::removeFile("BRENNIK.LRN");
    return 0;
}
