// Two engines play a whole game through the protocol, each with its own
// sudden-death clock kept by this test as a GUI keeps it: "time" and "otim"
// before every move, the wall-clock time of each reply charged to its side.
// Every move must be accepted by the other engine (so it is legal), and no
// clock may run out.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>

#include "sanitize/sanitized.h"
#include "shell/engine_process.h"
#include "shell/play_session.h"

namespace brennik::test {
namespace {

constexpr int MaxPlies = 200;
constexpr double ReplyDeadline = 30;  // seconds; far beyond any allotment here

struct Player {
    TempDir dir;
    std::unique_ptr<PlaySession> session;
    long clock = 0;  // centiseconds
    Player() {
        dir.write("brennik.ini", configWith({{7, "LEARNING [ON or OFF]=OFF"}}));
        session = std::make_unique<PlaySession>(dir.path());
    }
};

const char* const MovePattern = R"((^|\n)\d+\. \.\.\. ([a-h][1-8][a-h][1-8][qrbn]?)\n)";
const std::regex ResultLine(R"((1-0|0-1|1/2-1/2) \{[^}]*\}|(^|\n)resign\n)");

// Waits for the mover's next move; answers it, or "" when the game ended
// without one (a result line from either side) or the deadline passed.
std::string nextMove(Player& mover, Player& waiting, bool& ended) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(ReplyDeadline);
    while (std::chrono::steady_clock::now() < deadline) {
        auto m = mover.session->waitFor(MovePattern, 0.05);
        if (!m.empty()) return m[2];
        if (std::regex_search(mover.session->rest(), ResultLine) || std::regex_search(waiting.session->rest(), ResultLine)) {
            ended = true;
            return "";
        }
    }
    return "";
}

TEST(PlayGame, EngineAgainstEngineOnTheClock) {
    Player side[2];
    const long start = 1000;  // 10 seconds each, no increment
    for (auto& p : side) {
        p.clock = start;
        p.session->send("xboard\nnew\nlevel 0 0:10 0\n");
    }
    side[0].session->send("time 1000\notim 1000\ngo\n");
    int plies = 0;
    bool ended = false;
    std::string move, game;
    auto sent = std::chrono::steady_clock::now();
    while (plies < MaxPlies) {
        Player& mover = side[plies % 2];
        Player& waiting = side[(plies + 1) % 2];
        move = nextMove(mover, waiting, ended);
        auto now = std::chrono::steady_clock::now();
        if (ended) break;
        ASSERT_FALSE(move.empty()) << "no reply at ply " << plies + 1 << "\n" << mover.session->output();
        mover.clock -= long(std::chrono::duration<double>(now - sent).count() * 100);
        // The sanitizer build is several times slower and looks at its clock
        // only every 50000 nodes: there the game checks the moves and the
        // memory, not the time management.
        if (!Sanitized) {
            ASSERT_GT(mover.clock, 0) << "flag fell at ply " << plies + 1 << " after " << game << "\n"
                                      << mover.session->output();
        }
        ++plies;
        game += move + " ";
        // The game may end with this move.
        if (std::regex_search(mover.session->rest(), ResultLine)) {
            ended = true;
            break;
        }
        waiting.session->send("time " + std::to_string(waiting.clock) + "\notim " + std::to_string(mover.clock) +
                              "\n" + move + "\n");
        sent = std::chrono::steady_clock::now();
    }
    for (auto& p : side) {
        p.session->send("quit\n");
        EXPECT_EQ(p.session->finish(30), 0);
    }
    EXPECT_GT(plies, 0);
    // Either a declared end or the ply limit of this test.
    EXPECT_TRUE(ended || plies == MaxPlies);
    std::printf("game of %d plies, clocks left %ld and %ld centiseconds, %s\n", plies, side[0].clock, side[1].clock,
                ended ? "ended by a result line" : "stopped at the ply limit");
    std::printf("%s\n", game.c_str());
}

}  // namespace
}  // namespace brennik::test
