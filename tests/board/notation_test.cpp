// The FEN reader (well-formed and malformed texts) and the four move texts.
#include <gtest/gtest.h>

#include <cstring>

#include "board/board.h"
#include "board/invariants.h"
#include "board/makemove.h"
#include "board_fixture.h"
#include "shell/mainsearch.h"
#include "shell/protocol.h"

namespace brennik::test {

// Feeds FEN text to the engine's reader and checks the resulting position field by field, then
// checks the opposite direction: positions written back as FEN and single moves written as text.
// All tests work on the one mainSearch object, so each case loads its own position first and then
// inspects mainSearch.pos or the text buffers. Rejected texts are the exception: they are read
// over a position that must survive them, and one that plays on afterwards.
class NotationTest : public BoardTest {};

TEST_F(NotationTest, ReadsSideCastlingAndEnPassant) {
    ASSERT_TRUE(mainSearch.readPosition("setboard rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"));
    EXPECT_EQ(mainSearch.pos.sideToMove, Black);
    // The square is kept although no black pawn stands on d4 or f4 to capture there.
    EXPECT_EQ(mainSearch.pos.epSquare, sq("e3"));
    // A counter of 0 on king and corner squares means castling is still open, so KQkq leaves all
    // six at 0.
    for (const char* s : {"a1", "h1", "a8", "h8", "e1", "e8"}) EXPECT_EQ(mainSearch.pos.moveCount[sq(s)], 0) << s;
    // Ranks run from the eighth down, so the fifth group, 4P3, is rank 4: four empty files, then a
    // pawn on e.
    EXPECT_EQ(mainSearch.pos.piece[sq("e4")], Pawn);
    EXPECT_EQ(mainSearch.pos.color[sq("e2")], Empty);
    EXPECT_EQ(mainSearch.positionFaults(), "");
}

TEST_F(NotationTest, TextMayEndAfterTheSideToMove) {
    ASSERT_TRUE(mainSearch.readPosition("setboard 4k3/5ppp/8/8/8/8/PPP5/3K4 w"));
    EXPECT_EQ(mainSearch.pos.sideToMove, White);
    EXPECT_EQ(mainSearch.pos.epSquare, -1);
    // Without a castling field every corner counts as already moved, which leaves no right on
    // either side.
    for (const char* s : {"a1", "h1", "a8", "h8"}) EXPECT_EQ(mainSearch.pos.moveCount[sq(s)], 1) << s;
    EXPECT_EQ(mainSearch.pos.lastPawn[White], 3);
    EXPECT_EQ(mainSearch.pos.lastPawn[Black], 3);
}

TEST_F(NotationTest, CastlingFieldSetsCornerCounters) {
    ASSERT_TRUE(mainSearch.readPosition("setboard r3k2r/8/8/8/8/8/8/R3K2R w Kq -"));
    // K keeps h1 and q keeps a8. The rooks on a1 and h8 are present too but get 1, so the field
    // decides and not the rook's presence.
    EXPECT_EQ(mainSearch.pos.moveCount[sq("h1")], 0);
    EXPECT_EQ(mainSearch.pos.moveCount[sq("a8")], 0);
    EXPECT_EQ(mainSearch.pos.moveCount[sq("a1")], 1);
    EXPECT_EQ(mainSearch.pos.moveCount[sq("h8")], 1);
}

TEST_F(NotationTest, EnPassantOnlyOnRanksThreeAndSix) {
    struct Case {
        const char* text;
        // Expected square, or -1 for none. A wrong rank, a square off the board, a dash or a lone
        // file letter all give -1, yet the text is still accepted, unlike a bad castling field.
        int ep;
    } cases[] = {
        {"setboard 4k3/8/8/3pP3/8/8/8/4K3 w - d6", sq("d6")},
        {"setboard 4k3/8/8/8/3Pp3/8/8/4K3 b - d3", sq("d3")},
        {"setboard 4k3/8/8/3pP3/8/8/8/4K3 w - d5", -1},
        {"setboard 4k3/8/8/3pP3/8/8/8/4K3 w - z9", -1},
        {"setboard 4k3/8/8/3pP3/8/8/8/4K3 w - -", -1},
        {"setboard 4k3/8/8/3pP3/8/8/8/4K3 w - d", -1},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(mainSearch.readPosition(c.text)) << c.text;
        EXPECT_EQ(mainSearch.pos.epSquare, c.ep) << c.text;
    }
}

TEST_F(NotationTest, MalformedTextsAreRejectedAndChangeNothing) {
    // Each group must add up to exactly eight files: pppp5ppp already reaches 4 + 5 = 9 at the
    // digit. No castling rules are passed, so the default applies; it refuses rooks on b1 and g1
    // or a king on f1, placements of a kind that Chess960CastlingFields reads under other rules.
    const char* texts[] = {
        "",
        "setboard",
        "setboard ",
        "setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR",           // no side
        "setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq -",  // bad side
        "setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq -",           // seven ranks
        "setboard rnbqkbnr/pppppppp/8/8/8/8/8/PPPPPPPP/RNBQKBNR w - -",   // nine ranks
        "setboard rnbqkbnr/ppppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - -",    // nine on a rank
        "setboard rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w - -",     // digit 9
        "setboard rnbqkbnr/pppppppp/44/8/8/8/PPPPPPP/RNBQKBNR w - -",     // too few in a rank
        "setboard rnbqkbnr/pppp5ppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - -",     // digit past the rank end
        "setboard rnbqkbnr/pppxpppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - -",     // unknown letter
        "setboard 8/8/8/8/8/8/8/8 w - -",                                 // no kings
        "setboard 4k3/8/8/8/8/8/8/4KK2 w - -",                            // two white kings
        "setboard 4k2P/8/8/8/8/8/8/4K3 w - -",                            // pawn on the last rank
        "setboard 4k3/8/8/8/8/8/8/4K2p w - -",                            // pawn on the first rank
        "setboard 4k3/8/8",                                               // text ends in the board
        // Castling fields naming no rook beside the king on its back rank.
        "setboard 4k3/8/8/8/8/8/8/4K3 w K -",
        "setboard r3k2r/8/8/8/8/8/8/R3K2R w KQkqC -",
        "setboard r3k2r/8/8/8/8/8/8/4KR2 w Q -",
        "setboard r3k2r/8/8/8/8/8/R7/4K2R w Q -",
        "setboard r3k2r/8/8/8/8/8/8/R3K2R w E -",
        "setboard r3k2r/8/8/8/8/8/8/R3K2R w g -",
        // Two rooks named for one wing.
        "setboard 4k3/8/8/8/8/8/8/4KRR1 w FG -",
        // Rights standard chess has no castling for.
        "setboard 4k3/8/8/8/8/8/8/1R2K1R1 w KQ -",
        "setboard 4k3/8/8/8/8/8/8/R4K1R w KQ -",
    };
    for (const char* text : texts) {
        // Taken afresh for each text, so a failure is reported against the text that caused it.
        Position before = mainSearch.pos;
        EXPECT_FALSE(mainSearch.readPosition(text)) << text;
        EXPECT_EQ(std::memcmp(&before, &mainSearch.pos, sizeof mainSearch.pos), 0) << text;
    }
    // The engine stays usable: the old position still plays.
    mainSearch.generateMoves(White);
    // The gap between the two starts is the number of moves generated: 16 pawn moves and 4 knight
    // moves from the start position.
    EXPECT_EQ(mainSearch.moveTree.treeStart[2] - mainSearch.moveTree.treeStart[1], 20);
}

// Each right ends up on its rook's start square, whichever form names it;
// the standard rules' corner counters stay as they were.
TEST_F(NotationTest, Chess960CastlingFields) {
    struct Case {
        const char* fen;
        // FromField lets the position decide: HAha with kings and rooks on their standard squares
        // gives chess960 0, while a king on b1 or a rook on g1 gives 1.
        CastlingRules rules;
        int chess960;
        const char* homes;   // king, king-side rook, queen-side rook; white then black; "-" none
        // K and Q stand for the outermost rook on that wing. With rooks on a1 and b1, Qq means a1,
        // so a right on b1 has to be written as Bb.
        const char* field;   // the castling field written back
    } cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", CastlingRules::Chess960, 1, "e1h1a1e8h8a8", "KQkq"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1", CastlingRules::Chess960, 1, "e1h1a1e8h8a8", "KQkq"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1", CastlingRules::Standard, 0, "e1h1a1e8h8a8", "KQkq"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1", CastlingRules::FromField, 0, "e1h1a1e8h8a8", "KQkq"},
        {"rkrnnqbb/pppppppp/8/8/8/8/PPPPPPPP/RKRNNQBB w KQkq - 0 1", CastlingRules::FromField, 1, "b1c1a1b8c8a8", "KQkq"},
        {"rkrnnqbb/pppppppp/8/8/8/8/PPPPPPPP/RKRNNQBB w CAca - 0 1", CastlingRules::Chess960, 1, "b1c1a1b8c8a8", "KQkq"},
        {"rr2k3/pppppppp/8/8/8/8/PPPPPPPP/RR2K3 w Bb - 0 1", CastlingRules::Chess960, 1, "e1--b1e8--b8", "Bb"},
        {"rr2k3/pppppppp/8/8/8/8/PPPPPPPP/RR2K3 w Qq - 0 1", CastlingRules::Chess960, 1, "e1--a1e8--a8", "Qq"},
        {"4k2r/8/8/8/8/8/8/1R3KR1 w Gk - 0 1", CastlingRules::FromField, 1, "f1g1--e8h8--", "Kk"},
    };
    for (const Case& c : cases) {
        // The joined string is a temporary that lives until the end of the full expression, so the
        // pointer stays valid during the call.
        ASSERT_TRUE(mainSearch.readPosition((std::string("setboard ") + c.fen).c_str(), c.rules)) << c.fen;
        EXPECT_EQ(mainSearch.pos.chess960, c.chess960) << c.fen;
        std::string homes;
        for (int side = 0; side < 2; ++side)
            for (int i = 0; i < 3; ++i) {
                // A negative square means no such right. It still adds two characters, so every
                // slot keeps its place: e1--b1 is king e1, no king-side rook, queen-side rook b1.
                const int s = mainSearch.pos.castleHome[side][i];
                homes += s < 0 ? "--" : std::string{char('a' + fileOf(s)), char('1' + rankOf(s))};
            }
        EXPECT_EQ(homes, c.homes) << c.fen;
        EXPECT_EQ(mainSearch.castlingField(), c.field) << c.fen;
    }
    // A whole position written back, under each rule.
    ASSERT_TRUE(mainSearch.readPosition("setboard 1r2k2r/8/8/3pP3/8/8/8/1K5R w Hh d6 0 1", CastlingRules::FromField));
    // Hh comes back as Kk because h1 and h8 are the outermost king-side rooks.
    EXPECT_EQ(mainSearch.fenText(), "1r2k2r/8/8/3pP3/8/8/8/1K5R w Kk d6 0 1");
    // Follows a position with an en passant square and a king on b1, so anything left over from it
    // would show in the text.
    mainSearch.setStartPosition();
    EXPECT_EQ(mainSearch.fenText(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
}

TEST_F(NotationTest, MoveTexts) {
    struct Case {
        const char* fen;
        const char *from, *to;
        uint32_t flags;
        // Coordinates, then short text with German piece letters, then the same with the origin
        // rank, then with the origin file. Pawn moves leave the last form empty, and only the
        // first form names the promotion piece. Castling uses the last three for its three
        // spellings.
        const char* forms[4];
    } cases[] = {
        {nullptr, "g1", "f3", FlagQuiet, {"g1f3", "Sf3", "S1f3", "Sgf3"}},
        {nullptr, "e2", "e4", FlagQuiet, {"e2e4", "e4", "e4", ""}},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6", "e5", "d6", FlagEnPassant, {"e5d6", "ed", "ed6", ""}},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", "e8", "g8", FlagCastle, {"e8g8", "o-o", "0-0", "O-O"}},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e1", "c1", FlagCastle, {"e1c1", "o-o-o", "0-0-0", "O-O-O"}},
        {"4k3/4P3/8/8/8/8/8/4K3 w - -", "e7", "e8", PromoQueen, {"e7e8q", "e8", "e8", ""}},
        {"3rk3/4P3/8/8/8/8/8/4K3 w - -", "e7", "d8", PromoKnight, {"e7d8n", "ed", "ed8", ""}},
        {"4k3/8/8/8/8/8/8/R3K3 w - -", "a1", "a8", FlagQuiet, {"a1a8", "Ta8", "T1a8", "Taa8"}},
        {"4k3/8/8/8/8/8/8/3QK3 w - -", "d1", "h5", FlagQuiet, {"d1h5", "Dh5", "D1h5", "Ddh5"}},
        {"4k3/8/8/8/8/8/8/2B1K3 w - -", "c1", "g5", FlagQuiet, {"c1g5", "Lg5", "L1g5", "Lcg5"}},
        {nullptr, "e1", "e2", FlagQuiet, {"e1e2", "Ke2", "K1e2", "Kee2"}},
    };
    for (const auto& c : cases) {
        if (c.fen) setFen(c.fen); else mainSearch.setStartPosition();
        // Only squares and flags are passed, so the piece letter comes from the loaded position.
        // Legality is not checked: Ke2 is written although the king's own pawn stands on e2.
        mainSearch.moveToText(sq(c.from), sq(c.to), c.flags);
        for (int f = 0; f < 4; ++f)
            EXPECT_STREQ(mainSearch.MoveTexts.form[f], c.forms[f]) << c.from << c.to << " form " << f;
    }
}

TEST_F(NotationTest, FritzModePromotionLetters) {
    setFen("4k3/4P3/8/8/8/8/8/4K3 w - -");
    protocol.fritzMode = 1;
    mainSearch.moveToText(sq("e7"), sq("e8"), PromoQueen);
    // Switched back before the second call, which needs the normal mode; the text already written
    // keeps its capital Q.
    protocol.fritzMode = 0;
    EXPECT_STREQ(mainSearch.MoveTexts.form[0], "e7e8Q");
    // Overwrites the same buffers, so the capital letter had to be checked before this call.
    mainSearch.moveToText(sq("e7"), sq("e8"), PromoQueen);
    EXPECT_STREQ(mainSearch.MoveTexts.form[0], "e7e8q");
}

TEST_F(NotationTest, SameSquaresGiveEmptyTexts) {
    // Equal squares give no text in any form, not even e2e2 as coordinates.
    mainSearch.moveToText(sq("e2"), sq("e2"), FlagQuiet);
    for (auto& f : mainSearch.MoveTexts.form) EXPECT_STREQ(f, "");
}

}  // namespace brennik::test
