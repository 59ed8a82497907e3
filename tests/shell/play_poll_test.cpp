// Input while the engine thinks: the waiting-input test on a pipe and on a
// terminal, and the handling of each command a search reacts to (ponder
// hit, unexpected move, "?", "exit", "quit", "force", the clock commands,
// "analyze" and the analysis status ".").
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "board/board.h"
#include "board/position.h"
#include "board/setup.h"
#include "platform/platform.h"
#include "search/driver.h"
#include "search/searchstate.h"
#include "shell/clocks.h"
#include "shell/commands.h"
#include "shell/input.h"
#include "shell/mainsearch.h"
#include "shell/polling.h"
#include "shell/protocol.h"

namespace brennik {
void handleInputWhileThinking();
}

namespace brennik::test {
namespace {

// Standard input replaced by a pipe the test writes to.
class StdinPipe {
public:
    StdinPipe() {
        saved_ = dup(0);
        if (pipe(fds_) == 0) dup2(fds_[0], 0);
    }
    ~StdinPipe() {
        dup2(saved_, 0);
        close(saved_);
        close(fds_[0]);
        if (fds_[1] >= 0) close(fds_[1]);
    }
    void write(const std::string& s) { ASSERT_EQ(::write(fds_[1], s.data(), s.size()), ssize_t(s.size())); }
    void closeWriter() {
        close(fds_[1]);
        fds_[1] = -1;
    }

private:
    int saved_ = -1;
    int fds_[2] = {-1, -1};
};

TEST(InputWaiting, PipeNeverBlocksAndTheReadGetsTheBytes) {
    StdinPipe in;
    EXPECT_FALSE(inputWaiting());
    in.write("e2e4\n");
    EXPECT_TRUE(inputWaiting());
    char buf[16] = {};
    EXPECT_EQ(readInput(buf, sizeof buf), 5);
    EXPECT_STREQ(buf, "e2e4\n");
    EXPECT_FALSE(inputWaiting());
    // The end of input counts as waiting: the read then reports it.
    in.closeWriter();
    EXPECT_TRUE(inputWaiting());
    EXPECT_EQ(readInput(buf, sizeof buf), 0);
}

TEST(InputWaiting, TerminalLineIsSeen) {
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    int saved = dup(0);
    dup2(slave, 0);
    EXPECT_FALSE(inputWaiting());
    ASSERT_EQ(write(master, "go\n", 3), 3);
    // The terminal delivers the line after its line feed.
    bool seen = false;
    for (int i = 0; i < 200 && !seen; ++i) {
        seen = inputWaiting();
        if (!seen) usleep(5000);
    }
    EXPECT_TRUE(seen);
    char buf[16] = {};
    EXPECT_EQ(readInput(buf, sizeof buf), 3);
    EXPECT_STREQ(buf, "go\n");
    dup2(saved, 0);
    close(saved);
    close(slave);
    close(master);
}

class PollTest : public ::testing::Test {
protected:
    void SetUp() override {
        static bool built = false;
        if (!built) buildBoardTables();
        built = true;
        mainSearch.setStartPosition();
        clearInput();
        protocol = ProtocolFlags{};
        control = SearchControl{};
        mainSearch.nodeCount = mainSearch.nextPoll = 0;
        timeControl = TimeControl{};
        mainSearch.timeLimits = TimeLimits{};
        mainSearch.driver.iterationDepth = 6;
        mainSearch.driver.engineSide = White;
        mainSearch.driver.rootMoveCount = 20;
        mainSearch.driver.rootMoveIndex = 5;
    }
    void TearDown() override {
        clearInput();
        protocol = ProtocolFlags{};
        control = SearchControl{};
        mainSearch.nodeCount = mainSearch.nextPoll = 0;
        timeControl = TimeControl{};
        mainSearch.timeLimits = TimeLimits{};
        mainSearch.driver.maxDepth = 48;
        mainSearch.driver.iterationDepth = 0;
    }
    // Puts lines into CBuf as if they had been read during the search.
    void pending(const std::string& s) {
        std::memcpy(input.CBuf + input.length, s.data(), s.size());
        input.length = uint16_t(input.length + s.size());
        input.CBuf[input.length] = '\0';
    }
    std::string buffer() const { return std::string(input.CBuf, input.length); }
    StdinPipe in;
};

TEST_F(PollTest, PonderHitTurnsPonderingIntoTheRealSearch) {
    // Black pondering with e7e5 predicted; the raise depends on the allotment.
    const struct {
        int32_t before, after;
    } raises[] = {{100, 100}, {300, 400}, {500, 600}, {501, 701}, {1500, 1700}, {1501, 1801}};
    for (const auto& r : raises) {
        SCOPED_TRACE(r.before);
        protocol.ponderMove = moveKeyOf(52, 36);
        control.pondering = 1;
        protocol.ponderHit = 0;
        mainSearch.timeLimits.Responsetime = r.before;
        pending("e7e5\n");
        pollInput(mainSearch, 1);
        EXPECT_EQ(protocol.ponderHit, 1);
        EXPECT_EQ(control.pondering, 0);
        EXPECT_EQ(control.stopRequested, 0);
        EXPECT_EQ(mainSearch.timeLimits.Responsetime, r.after);
        EXPECT_EQ(buffer(), "");
    }
    // A "?" already waiting stops the search that the hit started.
    control.pondering = 1;
    pending("e7e5\n?\n");
    pollInput(mainSearch, 1);
    EXPECT_EQ(protocol.ponderHit, 1);
    EXPECT_EQ(control.stopRequested, 1);
}

TEST_F(PollTest, PonderHitKeepsWithinTheFreshClock) {
    // The ponder search planned 85 from the clock before the engine's last
    // move; the GUI now reports 65 left. Either order of "time" and move.
    for (const char* lines : {"time 65\ne7e5\n", "e7e5\ntime 65\n"}) {
        SCOPED_TRACE(lines);
        ++mainSearch.driver.searchNumber;
        timeControl.timeControlMode = Conventional;
        timeControl.clockInUse = 1;
        protocol.ponderMove = moveKeyOf(52, 36);
        protocol.ponderHit = 0;
        control = SearchControl{};
        mainSearch.nodeCount = mainSearch.nextPoll = 0;
        control.pondering = 1;
        control.searchStart = int32_t(tickCount() / 10);
        mainSearch.timeLimits.Responsetime = 85;
        mainSearch.timeLimits.hardLimit = 85;
        pending(lines);
        pollInput(mainSearch, 1);
        pollInput(mainSearch, 1);
        EXPECT_EQ(protocol.ponderHit, 1);
        EXPECT_LE(mainSearch.timeLimits.Responsetime, control.elapsed + 32);
        EXPECT_LE(mainSearch.timeLimits.hardLimit, control.elapsed + 32);
        EXPECT_EQ(buffer(), "");
    }
    // A clock with room to spare changes nothing.
    ++mainSearch.driver.searchNumber;
    control = SearchControl{};
    mainSearch.nodeCount = mainSearch.nextPoll = 0;
    control.pondering = 1;
    control.searchStart = int32_t(tickCount() / 10);
    mainSearch.timeLimits.Responsetime = 300;
    mainSearch.timeLimits.hardLimit = 900;
    pending("time 6000\ne7e5\n");
    pollInput(mainSearch, 1);
    EXPECT_EQ(mainSearch.timeLimits.Responsetime, 400);
    EXPECT_EQ(mainSearch.timeLimits.hardLimit, 900);
}

TEST_F(PollTest, UnexpectedMoveStopsAndWaitsForTheCommandLoop) {
    protocol.ponderMove = moveKeyOf(52, 36);
    control.pondering = 1;
    pending("d7d5 sd 3\nlevel 40 5 0\n");
    pollInput(mainSearch, 1);
    EXPECT_EQ(control.stopRequested, 1);
    EXPECT_EQ(protocol.ponderHit, 0);
    // The rest of its line is dropped; the move comes back as a line of its
    // own, ahead of what came after it.
    EXPECT_EQ(buffer(), "d7d5\nlevel 40 5 0\n");
    EXPECT_EQ(mainSearch.driver.maxDepth, 48);
    // Once stopped, nothing more is handled.
    pollInput(mainSearch, 1);
    EXPECT_EQ(buffer(), "d7d5\nlevel 40 5 0\n");
}

TEST_F(PollTest, ClockCommandsArePairs) {
    pending("time 12000 otim 11000\n");
    pollInput(mainSearch, 1);
    EXPECT_EQ(timeControl.engineClock, 12000);
    EXPECT_EQ(timeControl.opponentClock, 11000);
    EXPECT_EQ(control.stopRequested, 0);
    timeControl.baseSeconds = 9;
    pending("st 5\n");
    pollInput(mainSearch, 1);
    EXPECT_EQ(timeControl.timeControlMode, FixedTimePerMove);
    EXPECT_EQ(timeControl.TimeC[0], 500);
    EXPECT_EQ(timeControl.TimeC[1], 500);
    EXPECT_EQ(timeControl.baseSeconds, 9);
    pending("sd 4\n");
    pollInput(mainSearch, 1);
    EXPECT_EQ(mainSearch.driver.maxDepth, 6);
    EXPECT_EQ(control.stopRequested, 0);
    EXPECT_EQ(buffer(), "");
}

TEST_F(PollTest, StopWords) {
    struct Case {
        const char* line;
        uint8_t analyze, pondering;
        uint8_t stop, quit, force, analyzeAfter;
    } cases[] = {
        {"?\n", 0, 0, 1, 0, 0, 0},
        {"exit\n", 1, 1, 1, 0, 0, 0},
        {"analyze\n", 1, 1, 0, 0, 0, 1},
        {"force\n", 0, 0, 0, 0, 1, 0},
        {"black white hard easy post\n", 0, 0, 0, 0, 0, 0},
        // "quit" during a normal search waits for the move ...
        {"quit\n", 0, 0, 0, 1, 0, 0},
        // ... but stops a ponder or analysis search, which would never end.
        {"quit\n", 0, 1, 1, 1, 0, 0},
        {"quit\n", 1, 1, 1, 1, 0, 1},
        // Any other word counts as a move and stops the search.
        {"new\n", 0, 0, 1, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        clearInput();
        protocol = ProtocolFlags{};
        control = SearchControl{};
        mainSearch.nodeCount = mainSearch.nextPoll = 0;
        protocol.analyzeMode = c.analyze;
        control.pondering = c.pondering;
        pending(c.line);
        pollInput(mainSearch, 1);
        EXPECT_EQ(control.stopRequested, c.stop);
        EXPECT_EQ(protocol.quitRequested, c.quit);
        EXPECT_EQ(protocol.forceMode, c.force);
        EXPECT_EQ(protocol.analyzeMode, c.analyzeAfter);
    }
}

TEST_F(PollTest, AnalysisStatus) {
    protocol.analyzeMode = 1;
    control.pondering = 1;
    mainSearch.nodeCount = 1234;
    control.searchStart = int32_t(tickCount() / 10);
    pending(".\n");
    ::testing::internal::CaptureStdout();
    pollInput(mainSearch, 1);
    std::string out = ::testing::internal::GetCapturedStdout();
    // elapsed, nodes shown doubled, depth + 2, moves left, moves.
    ASSERT_EQ(out.rfind("stat01: ", 0), 0u) << out;
    EXPECT_NE(out.find(" 2468 8 15 20 \n"), std::string::npos) << out;
    EXPECT_EQ(control.stopRequested, 0);
    // Before iteration 5 it answers nothing.
    mainSearch.driver.iterationDepth = 4;
    pending(".\n");
    ::testing::internal::CaptureStdout();
    pollInput(mainSearch, 1);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

TEST_F(PollTest, ModeTwoOnlyKeepsTheClock) {
    control.searchStart = int32_t(tickCount() / 10) + 100000;  // in the future
    pending("?\n");
    mainSearch.nodeCount = 7;
    pollInput(mainSearch, 2);
    EXPECT_EQ(control.elapsed, 0);
    EXPECT_EQ(control.stopRequested, 0);
    pollInput(mainSearch, 1);
    EXPECT_EQ(control.stopRequested, 1);
    EXPECT_EQ(mainSearch.nextPoll, 50007u);
}

TEST_F(PollTest, EndOfInputStopsOnlyASearchThatWouldNotEnd) {
    in.closeWriter();
    pollInput(mainSearch, 1);
    EXPECT_EQ(protocol.quitRequested, 1);
    EXPECT_EQ(control.stopRequested, 0);
    control.pondering = 1;
    pollInput(mainSearch, 1);
    EXPECT_EQ(control.stopRequested, 1);
}

}  // namespace
}  // namespace brennik::test
