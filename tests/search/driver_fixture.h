// Whole searches through the move-selection driver at a fixed depth: the
// clock, protocol and start-up state of a GUI game with "sd", and a think
// step that plays and announces the engine's move.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "board/board.h"
#include "search/driver.h"
#include "search/search_fixture.h"
#include "search/timealloc.h"
#include "shell/clocks.h"
#include "shell/mainsearch.h"
#include "shell/protocol.h"
#include "shell/startup.h"

namespace brennik::test {

class DriverTest : public SearchTest {
protected:
    void SetUp() override {
        SearchTest::SetUp();
        protocol = ProtocolFlags{};
        timeControl = TimeControl{};
        timeControl.timeControlMode = FixedDepth;
        timeControl.clockInUse = 0;
        mainSearch.timeAlloc = TimeAllocation{};
        startup.cmdlineSearch = 0;
        engineOptions.logEnabled = 0;
        mainSearch.driver.gameOver = 0;
        mainSearch.pos.sideToMove = White;
    }
    // Runs the driver in think mode for the side to move with the depth
    // limit of "sd depth"; answers what it printed.
    std::string think(int depth) {
        mainSearch.driver.maxDepth = uint8_t(depth + 2);
        mainSearch.driver.iterationDepth = 0;
        mainSearch.pos.ply = 1;
        ::testing::internal::CaptureStdout();
        mainSearch.selectMove(mainSearch.pos.sideToMove, ModeThink);
        return ::testing::internal::GetCapturedStdout();
    }
    static bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
};

}  // namespace brennik::test
