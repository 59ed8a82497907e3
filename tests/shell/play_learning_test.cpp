// Learning through the protocol: the engine plays both sides of a short game
// at a fixed depth and the learning file holds one record per move; after a
// restart, and again after "new", the learned entries are in the tables and
// decide the search: a learned exact score for the position after the first
// move is what the engine then sees for that move.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "shell/engine_process.h"
#include "shell/play_session.h"

namespace brennik::test {
namespace {

const char* const MovePattern = R"((^|\n)\d+\. \.\.\. ([a-h][1-8][a-h][1-8][qrbn]?)\n)";

struct Listed {
    unsigned slot, lock, key;
    std::string side;
    int depth, score;
    std::string move;
};

// The records as brennik-tool lists the file in dir.
std::vector<Listed> listing(const TempDir& dir, unsigned& slotCount) {
    EngineRun r = runProgram(BRENNIK_TOOL_PATH, dir.path(), {"learn"}, "");
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<Listed> records;
    slotCount = 0;
    for (const auto& line : linesOf(r.out)) {
        std::istringstream in(line);
        if (line.rfind("slotCount ", 0) == 0) {
            std::string word;
            in >> word >> slotCount;
            continue;
        }
        Listed l;
        if (in >> l.slot >> l.lock >> l.key >> l.side >> l.depth >> l.score >> l.move) records.push_back(l);
    }
    return records;
}

void putLittle(std::string& bytes, size_t at, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) bytes[at + size_t(i)] = char(uint8_t(v >> (8 * i)));
}

// The score of the last thinking line before the move, and the move.
struct Played {
    int score = 0;
    std::string line, move;
};

Played nextMove(PlaySession& s) {
    Played p;
    auto m = s.waitFor(MovePattern);
    EXPECT_FALSE(m.empty()) << s.output();
    if (m.empty()) return p;
    p.move = m[2];
    const std::string before = m.prefix();
    std::smatch t;
    std::string text = before;
    const std::regex thinking(R"((^|\n)(\d+) (-?\d+) \d+ \d+ ([^\n]*))");
    for (std::smatch last; std::regex_search(text, last, thinking); text = last.suffix()) t = last;
    if (!t.empty()) {
        p.score = std::stoi(t[3]);
        p.line = t[4];
    }
    return p;
}

TEST(PlayLearning, LearnedPositionsAreUsedAfterRestartAndNew) {
    TempDir dir;
    dir.write("brennik.ini", configWith({}));

    std::vector<std::string> moves;
    {
        PlaySession s(dir.path());
        // Without pondering, each "go" makes the engine play the side to
        // move; "sd 3" ends every search at iteration 5.
        s.send("xboard\nnew\neasy\nsd 3\n");
        for (int i = 0; i < 4; ++i) {
            s.send("go\n");
            moves.push_back(nextMove(s).move);
        }
        s.send("quit\n");
        EXPECT_EQ(s.finish(), 0);
    }

    unsigned slotCount = 0;
    std::vector<Listed> records = listing(dir, slotCount);
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(slotCount, 5u);
    EngineRun start = runProgram(BRENNIK_TOOL_PATH, dir.path(), {"hash"}, "");
    std::istringstream words(start.out);
    unsigned startKey = 0, startLock = 0;
    words >> startKey >> startLock;
    EXPECT_EQ(records[0].lock, startLock);
    EXPECT_EQ(records[0].key, startKey);
    for (size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i].slot, i + 1);
        EXPECT_EQ(records[i].side, i % 2 == 0 ? "white" : "black");
        EXPECT_EQ(records[i].depth, 5);
        EXPECT_EQ(records[i].move, moves[i]);
    }
    std::string file = dir.read("BRENNIK.LRN");
    ASSERT_EQ(file.size(), 80u);
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(file[size_t(16 * k + 10)], 1) << "bound of slot " << k;

    // The position after the first move is now learned as lost for black,
    // far deeper than these searches go.
    putLittle(file, 16 * 2 + 8, uint16_t(int16_t(-900)), 2);
    putLittle(file, 16 * 2 + 11, 40, 1);
    dir.write("BRENNIK.LRN", file);

    PlaySession s(dir.path());
    s.send("xboard\nnew\neasy\nsd 3\npost\ngo\n");
    Played afterRestart = nextMove(s);
    EXPECT_EQ(afterRestart.move, moves[0]);
    EXPECT_EQ(afterRestart.score, 900) << s.output();
    // The expected line goes on with the learned reply.
    EXPECT_EQ(afterRestart.line.rfind(moves[0] + " " + moves[1], 0), 0u) << afterRestart.line;

    // "new" clears the tables and loads the file again.
    s.send("new\nsd 3\ngo\n");
    Played afterNew = nextMove(s);
    EXPECT_EQ(afterNew.move, moves[0]);
    EXPECT_EQ(afterNew.score, 900) << s.output();
    s.send("quit\n");
    EXPECT_EQ(s.finish(), 0);

    // Both searches saw a clear advantage: nothing new was learned, and the
    // shallower searches replaced nothing.
    EXPECT_EQ(dir.read("BRENNIK.LRN"), file);
}

TEST(PlayLearning, LearningOffLeavesNoFile) {
    TempDir dir;
    dir.write("brennik.ini", configWith({{7, "LEARNING [ON or OFF]=OFF"}}));
    PlaySession s(dir.path());
    s.send("xboard\nnew\neasy\nsd 3\ngo\n");
    EXPECT_FALSE(nextMove(s).move.empty());
    s.send("quit\n");
    EXPECT_EQ(s.finish(), 0);
    EXPECT_FALSE(dir.exists("BRENNIK.LRN"));
}

// A learning file that exists but cannot be opened for writing is neither
// truncated nor used; the engine plays on.
TEST(PlayLearning, UnwritableFileIsLeftAlone) {
    TempDir dir;
    dir.write("brennik.ini", configWith({}));
    std::filesystem::create_directory(dir / "BRENNIK.LRN");
    PlaySession s(dir.path());
    s.send("xboard\nnew\neasy\nsd 3\ngo\n");
    EXPECT_FALSE(nextMove(s).move.empty());
    s.send("quit\n");
    EXPECT_EQ(s.finish(), 0);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "BRENNIK.LRN"));
}

}  // namespace
}  // namespace brennik::test
