// Standard algebraic notation: the forms databases write, refusals, and a
// round trip through random games that meets castling, promotions, en
// passant and disambiguation.
#include <gtest/gtest.h>

#include <string>

#include "board/board.h"
#include "board/san.h"
#include "search/search_fixture.h"
#include "shell/mainsearch.h"

namespace brennik::test {
namespace {

// Checks findSanMove, which turns a text into a move, and moveToSan, which does the reverse. A
// table of texts covers the reader with its refusals, random games send the writer's output back
// through the reader, and a few fixed positions pin down the writer's exact strings. Both
// functions work on the position in mainSearch before the move is played, so a move is made on the
// board only after its text has been checked.
class SanTest : public SearchTest {};

struct SanCase {
    const char* fen;
    const char* text;
    SanResult result;
    // Empty for the refusals, where the move is not looked at. Otherwise it is compared with form
    // 0 of moveToText, so a promotion includes its letter, as in a7a8q.
    const char* move;  // coordinates of the move found
};

TEST_F(SanTest, ReadsTheFormsOfTheDatabases) {
    const char* start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
    const char* castles = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
    const char* promotes = "1n5k/P7/8/8/8/8/8/K7 w - - 0 1";
    const char* knights = "k7/8/8/8/8/8/8/KN3N2 w - - 0 1";
    // Both rooks stand on the a-file and reach a2, so only the origin rank can tell them apart;
    // the knights above differ by file.
    const char* rooks = "k7/8/8/8/R7/8/8/R6K w - - 0 1";
    const char* enPassant = "k7/8/8/3pP3/8/8/8/K7 w - d6 0 1";
    // Unreadable is for texts that do not parse, such as Nf9 or a8=K. Illegal is for well-formed
    // ones that no move fits: e5 from the start, a8 without a promotion piece, or Kg1 for
    // castling. Check signs are not held against the board: exd6+ is found although the pawn on d6
    // gives no check.
    const SanCase cases[] = {
        {start, "e4", SanResult::Found, "e2e4"},
        {start, "Nf3", SanResult::Found, "g1f3"},
        {start, "Nf3!?", SanResult::Found, "g1f3"},
        {start, "Ngf3", SanResult::Found, "g1f3"},
        {start, "Ng1f3", SanResult::Found, "g1f3"},
        {start, "e5", SanResult::Illegal, ""},
        {start, "Nf9", SanResult::Unreadable, ""},
        {start, "--", SanResult::Unreadable, ""},
        {start, "O-O", SanResult::Illegal, ""},
        {castles, "O-O", SanResult::Found, "e1g1"},
        {castles, "0-0", SanResult::Found, "e1g1"},
        {castles, "O-O-O+", SanResult::Found, "e1c1"},
        {castles, "0-0-0", SanResult::Found, "e1c1"},
        {castles, "Kg1", SanResult::Illegal, ""},
        {promotes, "a8=Q", SanResult::Found, "a7a8q"},
        {promotes, "a8Q", SanResult::Found, "a7a8q"},
        {promotes, "a8=N", SanResult::Found, "a7a8n"},
        {promotes, "axb8=R+", SanResult::Found, "a7b8r"},
        {promotes, "axb8=q", SanResult::Found, "a7b8q"},
        {promotes, "a8", SanResult::Illegal, ""},
        {promotes, "a8=K", SanResult::Unreadable, ""},
        {knights, "Nd2", SanResult::Ambiguous, ""},
        {knights, "Nbd2", SanResult::Found, "b1d2"},
        {knights, "Nfd2", SanResult::Found, "f1d2"},
        {rooks, "Ra2", SanResult::Ambiguous, ""},
        {rooks, "R1a2", SanResult::Found, "a1a2"},
        {rooks, "R4a2", SanResult::Found, "a4a2"},
        {rooks, "Rb1#", SanResult::Found, "a1b1"},
        {enPassant, "exd6", SanResult::Found, "e5d6"},
        {enPassant, "exd6+", SanResult::Found, "e5d6"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.text);
        setFen(c.fen);
        Move m{};
        EXPECT_EQ(mainSearch.findSanMove(mainSearch.pos.sideToMove, c.text, m), c.result);
        if (c.result == SanResult::Found) {
            mainSearch.moveToText(m.from, m.to, m.flags);
            EXPECT_STREQ(mainSearch.MoveTexts.form[0], c.move);
        }
    }
}

TEST_F(SanTest, RandomGamesReadBackTheirOwnNotation) {
    // The fixed seed makes the games repeat from run to run. The generator returns its upper 31
    // bits, since the low bits of a power-of-two congruential generator have short periods.
    uint64_t state = 12345;
    auto next = [&] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return uint32_t(state >> 33);
    };
    int castlings = 0, promotions = 0, enPassants = 0, disambiguated = 0;
    for (int game = 0; game < 300; ++game) {
        mainSearch.setStartPosition();
        mainSearch.pos.ply = 1;
        int side = White;
        for (int ply = 0; ply < 200; ++ply) {
            // Large enough for any position, as no legal chess position has more than 218 moves.
            Move legal[256];
            int n = 0;
            mainSearch.generateMoves(side);
            for (int i = mainSearch.moveTree.treeStart[1]; i < mainSearch.moveTree.treeStart[2]; ++i) {
                const Move m = mainSearch.moveTree.tree[i];
                mainSearch.makeMove(side, m);
                // Generated moves may leave the own king attacked, so each is tried on the board
                // and taken back. The king's square is read from entry 0 of the piece list after
                // the move, which tests a king move on its new square.
                if (!mainSearch.isAttacked(mainSearch.pos.pieceList[side][0], side ^ 1)) legal[n++] = m;
                mainSearch.unmakeMove(side, m);
            }
            // Without a legal move the game is over, and the remainder by n below would divide by
            // zero.
            if (n == 0 || mainSearch.pos.gameCount >= 600) break;
            const Move m = legal[next() % uint32_t(n)];
            char san[16];
            mainSearch.moveToSan(side, m, san);
            Move back{};
            // This has to stop the test, since back holds a usable move only when the result is
            // Found.
            ASSERT_EQ(mainSearch.findSanMove(side, san, back), SanResult::Found) << san;
            ASSERT_EQ(back.from, m.from) << san;
            ASSERT_EQ(back.to, m.to) << san;
            // Of the flags, only the promotion and its piece are compared; the squares do not
            // settle those, as a8=Q and a8=N share theirs.
            ASSERT_EQ(back.flags & (FlagPromotion | FlagPromoKind), m.flags & (FlagPromotion | FlagPromoKind)) << san;
            castlings += (m.flags & FlagCastle) != 0;
            promotions += (m.flags & FlagPromotion) != 0;
            enPassants += (m.flags & FlagEnPassant) != 0;
            disambiguated += san[0] >= 'B' && san[0] <= 'R' && san[1] >= 'a' && san[1] <= 'h' &&
                             ((san[2] >= 'a' && san[2] <= 'h') || san[2] == 'x' || (san[2] >= '1' && san[2] <= '8'));
            mainSearch.makeMove(side, m);
            side ^= 1;
        }
    }
    // A zero would mean the games no longer reach that kind of move, and the round trip would pass
    // without having tested it.
    EXPECT_GT(castlings, 0);
    EXPECT_GT(promotions, 0);
    EXPECT_GT(enPassants, 0);
    EXPECT_GT(disambiguated, 0);
}

TEST_F(SanTest, WritesChecksAndMates) {
    setFen("6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1");
    char san[16];
    mainSearch.moveToSan(White, findMove("d1", "d8"), san);
    EXPECT_STREQ(san, "Rd8#");
    // With the f7 pawn gone the king can step to f7, so the same rook move is a check and no
    // longer mate.
    setFen("6k1/6pp/8/8/8/8/5PPP/3R2K1 w - - 0 1");
    mainSearch.moveToSan(White, findMove("d1", "d8"), san);
    EXPECT_STREQ(san, "Rd8+");
    setFen("k7/8/8/8/8/8/8/KN3N2 w - - 0 1");
    mainSearch.moveToSan(White, findMove("b1", "d2"), san);
    EXPECT_STREQ(san, "Nbd2");
    setFen("k7/8/8/8/R7/8/8/R6K w - - 0 1");
    mainSearch.moveToSan(White, findMove("a4", "a2"), san);
    // The rank is written because both rooks share the file, and the rook on a2 still checks a8
    // along the open file.
    EXPECT_STREQ(san, "R4a2+");
}

}  // namespace
}  // namespace brennik::test
