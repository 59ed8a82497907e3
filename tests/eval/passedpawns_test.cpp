// Passed pawns: the square rule with the double step and the escorting
// king, for both colours and both sides to move.
#include <gtest/gtest.h>

#include <string>

#include "eval/mirror_fen.h"
#include "eval/attackmaps.h"
#include "eval/passedpawns.h"
#include "search/search_fixture.h"

namespace brennik::test {

class PassedPawnTest : public SearchTest {
protected:
    // kingCatchesPawn for the pawn on `square` of the position, evaluated
    // for the side to move.
    int catches(const std::string& fen, const char* at) {
        setFen(fen);
        attackMaps.SideToMove = int8_t(pos.sideToMove);
        const int s = square(at);
        return kingCatchesPawn(pos.color[s], s);
    }
};

TEST_F(PassedPawnTest, SquareRule) {
    struct Case {
        const char* fen;
        const char* pawn;
        int caught;
        const char* why;
    } cases[] = {
        {"7k/P7/8/8/8/8/8/4K3 w - - 0 1", "a7", 0, "about to promote, the king far away"},
        {"1k6/P7/8/8/8/8/8/4K3 w - - 0 1", "a7", 1, "the king next to the queening square"},
        {"8/P7/8/8/8/8/8/k3K3 w - - 0 1", "a7", 0, "the king below the pawn"},
        {"8/8/8/8/4P3/8/7k/K7 b - - 0 1", "e4", 0, "two ranks below is too late even with the move"},
        {"8/8/8/8/4P3/7k/8/K7 b - - 0 1", "e4", 1, "one rank below with the move is in time"},
        {"8/8/8/7k/8/8/4P3/K7 w - - 0 1", "e2", 1, "second rank, judged from e3: h5 is inside"},
        {"7k/8/8/8/8/8/1P6/7K w - - 0 1", "b2", 0, "second rank, judged from b3: h8 is outside"},
        {"6k1/8/8/8/8/8/1P6/7K w - - 0 1", "b2", 1, "g8 is inside the square of b3"},
        {"7k/8/8/8/8/8/1P6/7K b - - 0 1", "b2", 1, "with the move the king gains a step"},
        {"6k1/3K4/4P3/8/8/8/8/8 w - - 0 1", "e6", 0, "the own king escorts it home"},
        {"6k1/8/4P3/3K4/8/8/8/8 w - - 0 1", "e6", 1, "the own king too far from the queening square"},
        {"3k4/8/8/P7/8/1K6/8/8 w - - 0 1", "a5", 1, "rook pawn: the own king is not nearer the corner"},
        {"3k4/1K6/8/P7/8/8/8/8 w - - 0 1", "a5", 0, "rook pawn: the own king on the b-file nearer a8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(catches(c.fen, c.pawn), c.caught) << c.fen;
        // The same for black.
        const char mirrored[3] = {c.pawn[0], char('1' + '8' - c.pawn[1]), 0};
        EXPECT_EQ(catches(mirrorFen(c.fen), mirrored), c.caught) << mirrorFen(c.fen);
    }
}

}  // namespace brennik::test
