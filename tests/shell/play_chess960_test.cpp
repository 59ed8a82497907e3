// Chess960 in the second xboard generation as xboard holds it: "variant
// fischerandom" after "new", the start by setboard (or none: the standard
// start), castling by each side on each wing read and written as O-O and
// O-O-O (the king taking its rook read too), the start in the log, and the
// next "new" standard chess again, searched exactly as before.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>

#include "shell/engine_process.h"
#include "shell/play_session.h"

namespace brennik::test {
namespace {

const char* const Handshake = "xboard\nprotover 2\n";
const char* const Chess960Game = "new\nvariant fischerandom\n";

// Every conversation opens with the second generation's handshake.
struct Engine : EngineFolder {
    Engine() : EngineFolder({{8, "LOG-FILE [ON or OFF]=ON"}}) {}
    EngineRun run(const std::string& input) const { return EngineFolder::run(std::string(Handshake) + input); }
};

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
bool hasLine(const std::string& text, const std::string& line) { return has("\n" + text, "\n" + line + "\n"); }

// Castling mates at once and no other move does: the king stands on the
// file its rook must open.
TEST(XboardChess960, EngineCastlesOnEachWingAsOO) {
    const struct {
        const char* fen;
        const char* announced;
        const char* result;
    } cases[] = {
        {"4rkr1/4p1p1/8/8/8/8/8/5K1R w H - 0 1", "move O-O", "1-0 {White mates}"},
        {"2rkr3/2p1p3/8/8/8/8/8/R2K4 w A - 0 1", "move O-O-O", "1-0 {White mates}"},
        {"5k1r/8/8/8/8/8/4P1P1/4RKR1 b h - 0 1", "move O-O", "0-1 {Black mates}"},
        {"r2k4/8/8/8/8/8/2P1P3/2RKR3 b a - 0 1", "move O-O-O", "0-1 {Black mates}"},
    };
    Engine e;
    for (const auto& c : cases) {
        EngineRun r = e.run(std::string(Chess960Game) + "setboard " + c.fen + "\nsd 3\ngo\nquit\n");
        EXPECT_EQ(r.status, 0);
        EXPECT_TRUE(hasLine(r.out, c.announced)) << c.fen << "\n" << r.out;
        EXPECT_TRUE(hasLine(r.out, c.result)) << c.fen << "\n" << r.out;
        EXPECT_FALSE(has(r.out, "tellusererror")) << r.out;
    }
    // Without the variant these are no positions of a standard game.
    EngineRun r = e.run("new\nsetboard 4rkr1/4p1p1/8/8/8/8/8/5K1R w H - 0 1\nquit\n");
    EXPECT_TRUE(has(r.out, "tellusererror Illegal position")) << r.out;
}

// The opponent's castling by each side on each wing, as O-O and O-O-O and
// as the king taking its rook; the engine answers, and the log has the
// start and the moves.
TEST(XboardChess960, OpponentCastlingIsRead) {
    const char* const start = "setboard rk4r1/pppppppp/8/8/8/8/PPPPPPPP/RK4R1 w AGag - 0 1\n";
    const struct {
        const char* moves;
        const char* white;
        const char* black;
    } cases[] = {
        {"O-O-O\nO-O\n", "White: b1a1\n", "Black: b8g8\n"},
        {"O-O\nO-O-O\n", "White: b1g1\n", "Black: b8a8\n"},
        {"b1a1\nb8a8\n", "White: b1a1\n", "Black: b8a8\n"},
        // Both castlings taken back, then the other wings.
        {"O-O-O\nO-O\nundo\nundo\nO-O\nO-O-O\n", "White: b1g1\n", "Black: b8a8\n"},
    };
    for (const auto& c : cases) {
        Engine e;
        EngineRun r = e.run(std::string(Chess960Game) + start + "force\n" + c.moves + "sd 2\ngo\nquit\n");
        EXPECT_FALSE(has(r.out, "Illegal move")) << r.out;
        EXPECT_TRUE(std::regex_search(r.out, std::regex(R"((^|\n)move [a-h][1-8][a-h][1-8]\n)"))) << r.out;
        const std::string log = e.dir.read("BRN_LOG.001");
        EXPECT_TRUE(has(log, "Chess960 start: rk4r1/pppppppp/8/8/8/8/PPPPPPPP/RK4R1 w KQkq - 0 1\n")) << log;
        EXPECT_TRUE(has(log, c.white)) << log;
        EXPECT_TRUE(has(log, c.black)) << log;
    }
    // The king's two-square step is no castling in the variant.
    Engine e;
    EngineRun r = e.run(std::string(Chess960Game) +
                        "force\ne2e4\ne7e5\ng1f3\nb8c6\nf1c4\nf8c5\ne1g1\nsd 2\ngo\nquit\n");
    EXPECT_TRUE(has(r.out, "\nIllegal move: e1g1\n")) << r.out;
    EXPECT_TRUE(has(r.out, "\nmove ")) << r.out;
}

// The predicted castling is hinted as O-O, and the opponent's O-O is the
// ponder hit.
TEST(XboardChess960, PonderHitOnCastling) {
    Engine e;
    PlaySession s(e.dir.path());
    s.send(std::string(Handshake) + Chess960Game +
           "setboard rk4r1/pppppppp/8/8/8/8/PPPPPPPP/RK4R1 b AGag - 0 1\nhard\nst 1\nblack\nponder b8g8\n");
    ASSERT_TRUE(s.sees("(^|\n)Hint: O-O\n")) << s.output();
    s.send("O-O\n");
    ASSERT_TRUE(s.sees("(^|\n)move \\S+\n")) << s.output();
    s.send("quit\n");
    EXPECT_EQ(s.finish(), 0);
    EXPECT_TRUE(has(e.dir.read("BRN_LOG.001"), "Move entered during PONDERING: Black: O-O\n"));
}

// The thinking lines of a search without their time column.
std::string withoutTimes(const std::string& out) {
    std::string kept;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (std::regex_match(line, m, std::regex(R"((\d+ -?\d+) \d+ (.*))")))
            kept += m.str(1) + " " + m.str(2) + "\n";
        else
            kept += line + "\n";
    }
    return kept;
}

// A "go" with no start set plays from the standard start; the next "new"
// is standard chess, castling e1g1, searched as after a standard game.
TEST(XboardChess960, NewReturnsToStandardChess) {
    Engine e;
    EngineRun r = e.run(std::string(Chess960Game) + "sd 2\ngo\nquit\n");
    EXPECT_TRUE(std::regex_search(r.out, std::regex(R"((^|\n)move [a-h][1-8][a-h][1-8]\n)"))) << r.out;

    const std::string standardGame = "new\nforce\ne2e4\ne7e5\ng1f3\nb8c6\nf1c4\nf8c5\ne1g1\nsd 7\ngo\n";
    const EngineRun before = e.run("new\nsetboard r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1\nsd 4\ngo\n" +
                                   standardGame + "quit\n");
    const EngineRun after = e.run(std::string(Chess960Game) +
                                  "setboard r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1\nsd 4\ngo\n" +
                                  standardGame + "quit\n");
    const size_t a = before.out.find("\nmove "), b = after.out.find("\nmove ");
    ASSERT_NE(a, std::string::npos) << before.out;
    ASSERT_NE(b, std::string::npos) << after.out;
    EXPECT_NE(before.out.find("\nmove ", a + 1), std::string::npos) << before.out;
    EXPECT_EQ(withoutTimes(before.out.substr(a + 1)), withoutTimes(after.out.substr(b + 1)));
    // e1h1 is no move of standard chess.
    r = e.run(std::string(Chess960Game) + "new\nforce\ne2e4\ne7e5\ng1f3\nb8c6\nf1c4\nf8c5\ne1h1\nsd 2\ngo\nquit\n");
    EXPECT_TRUE(has(r.out, "\nIllegal move: e1h1\n")) << r.out;
}

}  // namespace
}  // namespace brennik::test
