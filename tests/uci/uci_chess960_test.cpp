// Chess960 under UCI: the UCI_Chess960 option, castling read and written as
// the king taking its own rook on each wing and by each side, Chess960 FENs
// refused while the option is off, the start position in the log, and a
// standard game after a Chess960 one searched exactly as before it.
#include <gtest/gtest.h>

#include <string>

#include "game/book_fixture.h"
#include "uci/uci_checks.h"
#include "uci/uci_session.h"

namespace brennik::test {
namespace {

class UciChess960Test : public ::testing::Test {
protected:
    void SetUp() override {
        dir.write("brennik.ini", configWith({{7, "LEARNING [ON or OFF]=OFF"}, {8, "LOG-FILE [ON or OFF]=ON"}}));
    }

    TempDir dir;
};

// Positions in which castling mates at once and no other move does: the
// king stands on the file its rook must open.
struct CastlingMate {
    const char* fen;
    const char* move;
};
const CastlingMate CastlingMates[] = {
    {"4rkr1/4p1p1/8/8/8/8/8/5K1R w H - 0 1", "f1h1"},    // white, king side: Kg1 Rf1
    {"2rkr3/2p1p3/8/8/8/8/8/R2K4 w A - 0 1", "d1a1"},    // white, queen side: Kc1 Rd1
    {"5k1r/8/8/8/8/8/4P1P1/4RKR1 b h - 0 1", "f8h8"},    // black, king side
    {"r2k4/8/8/8/8/8/2P1P3/2RKR3 b a - 0 1", "d8a8"},    // black, queen side
};

TEST_F(UciChess960Test, CastlingIsTheKingTakingItsRook) {
    UciSession s(dir.path());
    ASSERT_TRUE(s.ready("setoption name UCI_Chess960 value true\nucinewgame\n"));
    for (const CastlingMate& c : CastlingMates) {
        const std::string position = std::string("position fen ") + c.fen;
        s.search(position, "go depth 3");
        EXPECT_EQ(s.best, c.move) << c.fen << "\n" << s.output();
        expectLegal(s, position, s.best);
    }
    // Both sides castle on each wing in a game from a Chess960 start (king
    // on b1, rooks on a1 and g1), then the engine plays on.
    const std::string game = "position fen rk4r1/pppppppp/8/8/8/8/PPPPPPPP/RK4R1 w AGag - 0 1 moves b1a1 b8g8";
    s.search(game, "go depth 4");
    expectLegal(s, game, s.best);
    const std::string other = "position fen rk4r1/pppppppp/8/8/8/8/PPPPPPPP/RK4R1 w AGag - 0 1 moves b1g1 b8a8";
    s.search(other, "go depth 4");
    expectLegal(s, other, s.best);
    // The king's two-square step is no castling under these rules.
    const std::string before = s.output();
    s.send("position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 e1g1\n");
    ASSERT_TRUE(s.ready());
    EXPECT_NE(s.output().find("info string position: illegal move e1g1", before.size()), std::string::npos)
        << s.output().substr(before.size());
    // The standard start is position 518: castling as e1h1.
    const std::string standard = "position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 e1h1 f8c5";
    s.search(standard, "go depth 4");
    expectLegal(s, standard, s.best);
    EXPECT_EQ(s.quit(), 0);
    // The log records where each Chess960 game began.
    const std::string log = dir.read("BRN_LOG.001");
    EXPECT_NE(log.find("Chess960 start: 2rkr3/2p1p3/8/8/8/8/8/R2K4 w Q - 0 1\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Chess960 start: rk4r1/pppppppp/8/8/8/8/PPPPPPPP/RK4R1 w KQkq - 0 1\n"), std::string::npos)
        << log;
}

TEST_F(UciChess960Test, OffMeansStandardChess) {
    UciSession s(dir.path());
    ASSERT_TRUE(s.ready());
    // A start no standard game has is refused; so is the king taking its rook.
    for (const char* line : {"position fen 4rkr1/4p1p1/8/8/8/8/8/5K1R w H - 0 1",
                             "position fen rk4r1/pppppppp/8/8/8/8/PPPPPPPP/RK4R1 w AGag - 0 1"}) {
        const std::string before = s.output();
        s.send(std::string(line) + "\n");
        ASSERT_TRUE(s.ready());
        EXPECT_NE(s.output().find("info string position: invalid FEN", before.size()), std::string::npos) << line;
    }
    const std::string before = s.output();
    s.send("position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 e1h1\n");
    ASSERT_TRUE(s.ready());
    EXPECT_NE(s.output().find("info string position: illegal move e1h1", before.size()), std::string::npos);
    // The Shredder form of standard rights is read as KQkq.
    const std::string shredder = "position fen r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w HAha - 0 1 moves e1g1 e8c8";
    s.search(shredder, "go depth 3");
    expectLegal(s, shredder, s.best);
    EXPECT_EQ(s.quit(), 0);
}

// The same standard searches before and after a Chess960 game, node for
// node; the option off again, castling is e1g1.
TEST_F(UciChess960Test, StandardGameAfterAChess960One) {
    const std::string position = "position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6";
    std::string first, second;
    {
        UciSession s(dir.path());
        ASSERT_TRUE(s.ready("ucinewgame\n"));
        first = s.search(position, "go depth 9");
        EXPECT_EQ(s.quit(), 0);
    }
    UciSession s(dir.path());
    ASSERT_TRUE(s.ready("setoption name UCI_Chess960 value true\nucinewgame\n"));
    s.search("position fen rk4r1/pppppppp/8/8/8/8/PPPPPPPP/RK4R1 w AGag - 0 1 moves b1a1", "go depth 5");
    ASSERT_TRUE(s.ready("setoption name UCI_Chess960 value false\nucinewgame\n"));
    second = s.search(position, "go depth 9");
    expectSameSearch(first, second);
    expectLegal(s, position, "e1g1");
    EXPECT_EQ(s.quit(), 0);
}

// The book describes standard chess: a Chess960 game from the standard
// start is searched, the same start under standard rules plays from it.
TEST(UciChess960Book, BookStaysOut) {
    TempDir dir;
    EngineRun r = prepareBookFolder(dir, {BookFixturePgn, BookFixtureMoreGames});
    ASSERT_EQ(r.status, 0) << r.err;
    UciSession s(dir.path());
    std::string out = s.search("setoption name UCI_Chess960 value true\nucinewgame\nposition startpos", "go depth 5");
    EXPECT_EQ(out.find("info string book move"), std::string::npos) << out;
    EXPECT_FALSE(infoLines(out).empty()) << out;
    out = s.search("setoption name UCI_Chess960 value false\nucinewgame\nposition startpos", "go depth 5");
    EXPECT_NE(out.find("info string book move"), std::string::npos) << out;
    EXPECT_EQ(s.quit(), 0);
}

}  // namespace
}  // namespace brennik::test
