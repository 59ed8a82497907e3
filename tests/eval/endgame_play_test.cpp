// The search plays won endings out with the endgame evaluation: the engine
// on both sides, a fixed depth per move, must mate or queen within the
// moves the position needs (with some slack for a shallow search).
#include <gtest/gtest.h>

#include <string>

#include "board/board.h"
#include "search/driver_fixture.h"
#include "shell/mainsearch.h"

namespace brennik::test {

class EndgamePlay : public DriverTest {
protected:
    struct Outcome {
        bool mated = false;     // the winner's last move mated
        bool queened = false;   // the winner has a new queen
        int winnerMoves = 0;    // moves the winner played
        std::string output;     // everything the engine printed
    };

    // Plays the position out, each side searching to `depth` ("sd depth"),
    // until the game ends, the winner queens or makes `maxMoves` moves.
    Outcome playOut(const std::string& fen, int depth, int maxMoves) {
        setFen(fen);
        mainSearch.driver.gameOver = 0;
        const int winner = mainSearch.pos.sideToMove;
        const int queens = mainSearch.pos.kindCount[winner][Queen];
        Outcome out;
        while (!mainSearch.driver.gameOver && out.winnerMoves < maxMoves) {
            const int side = mainSearch.pos.sideToMove;
            out.output += think(depth);
            if (side != winner) continue;
            ++out.winnerMoves;
            if (mainSearch.pos.kindCount[winner][Queen] > queens) {
                out.queened = true;
                break;
            }
        }
        out.mated = out.output.find(winner == White ? "1-0 {White mates}" : "0-1 {Black mates}") != std::string::npos;
        return out;
    }
};

TEST_F(EndgamePlay, KingAndRookMate) {
    // The lone king in the centre: mate in 16 at most.
    for (const char* fen : {"8/8/8/4k3/8/8/8/R3K3 w - - 0 1", "8/8/8/8/3K4/8/8/r3k3 b - - 0 1"}) {
        const Outcome o = playOut(fen, 4, 24);
        EXPECT_TRUE(o.mated) << fen << "\n" << o.output;
    }
}

TEST_F(EndgamePlay, BishopAndKnightMate) {
    // Mate in 26 at most from a fair start; the king has to be walked from
    // the wrong corner to the bishop's.
    const Outcome o = playOut("7k/8/5K2/8/8/8/8/3BN3 w - - 0 1", 5, 40);
    EXPECT_TRUE(o.mated) << o.output;
}

TEST_F(EndgamePlay, KingAndPawnQueens) {
    // The king in front of its pawn with the opposition wins.
    const Outcome o = playOut("4k3/8/4K3/4P3/8/8/8/8 w - - 0 1", 4, 12);
    EXPECT_TRUE(o.queened || o.mated) << o.output;
}

}  // namespace brennik::test
