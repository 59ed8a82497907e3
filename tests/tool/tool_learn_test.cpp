// "brennik-tool learn": the header's slot count, one line per whole record,
// notes on a damaged file, and a missing file as an error.
#include <gtest/gtest.h>

#include <string>

#include "game/learning_bytes.h"
#include "shell/engine_process.h"

namespace brennik::test {
namespace {

// Builds one 16-byte slot, little-endian: lock, key, score, a byte of 1, depth, side, a zero byte,
// move. The score goes through uint16_t to keep its two's complement bits, so -310 is stored as
// 65226. The zero must be a char, since a "\0" literal would append nothing. A move is from * 64 +
// to with a1 as 0, so e2e4 is 12 * 64 + 28 = 796.
std::string record(uint32_t lock, uint32_t key, int16_t score, int8_t depth, uint8_t side, uint16_t move) {
    return little(lock, 4) + little(key, 4) + little(uint16_t(score), 2) + '\x01' + char(depth) + char(side) + '\0' +
           little(move, 2);
}

EngineRun learn(const TempDir& dir, const std::vector<std::string>& args = {}) {
    std::vector<std::string> all = {"learn"};
    all.insert(all.end(), args.begin(), args.end());
    return runProgram(BRENNIK_TOOL_PATH, dir.path(), all, "");
}

// Rows print side, depth, score, although a slot stores score, depth, side.
const std::string Columns = "slot lock key side depth score move\n";

TEST(ToolLearn, ListsTheRecordsOfTheFileInTheCurrentDirectory) {
    TempDir dir;
    // e2e4 for white at iteration 7; g8f6 for black, a negative score.
    dir.write("BRENNIK.LRN", learnHeader(3) + record(0xDEADBEEF, 46830685, 25, 7, 0, 12 * 64 + 28) +
                                 record(5735376, 0x80000001, -310, 5, 1, 62 * 64 + 45));
    EngineRun r = learn(dir);
    EXPECT_EQ(r.status, 0);
    // The header's count includes its own slot 0, so 3 means records in slots 1 and 2. Lock and
    // key must print unsigned: 0x80000001 is 2147483649, not a negative number.
    EXPECT_EQ(r.out, "slotCount 3\n" + Columns +
                         "1 3735928559 46830685 white 7 25 e2e4\n"
                         "2 5735376 2147483649 black 5 -310 g8f6\n");
    EXPECT_EQ(r.err, "");
}

// In the cut-short case the header and one record make 2 whole slots, so slot 2 is written next
// whatever the header says. Move 0xFFFF gives from-square 1023, hence the "?".
TEST(ToolLearn, DamagedFilesAreListedUpToTheLastWholeSlot) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string out;
    } cases[] = {
        {"new file", learnHeader(1), "slotCount 1\n" + Columns},
        {"last slot cut short", learnHeader(3) + record(1, 2, 3, 6, 0, 0) + "\x01\x02\x03\x04\x05",
         "slotCount 3\n" + Columns + "1 1 2 white 6 3 a1a1\nnote: 5 bytes after slot 1 are no whole slot and are ignored\n"
         "note: the header counts 3 slots but the file holds 2 whole ones; the next new record goes to slot 2\n"},
        {"count 0", learnHeader(0), "slotCount 0\n" + Columns + "note: a slot count of 0; the next new record goes to slot 1\n"},
        {"no whole header", std::string("\x01\x00", 2), "note: 2 bytes, no whole header; the engine starts such a file again empty\n"},
        {"move beyond the board", learnHeader(2) + record(1, 2, 3, 6, 1, 0xFFFF), "slotCount 2\n" + Columns + "1 1 2 black 6 3 ?\n"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        dir.write("other.lrn", c.bytes);
        EngineRun r = learn(dir, {"other.lrn"});
        // Damage is reported as notes on standard output and leaves the status at 0.
        EXPECT_EQ(r.status, 0) << c.name;
        EXPECT_EQ(r.out, c.out) << c.name;
    }
}

TEST(ToolLearn, MissingFileIsAnError) {
    TempDir dir;
    EngineRun r = learn(dir);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    // The error must name the default file, as no argument was given.
    EXPECT_NE(r.err.find("BRENNIK.LRN"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace brennik::test
