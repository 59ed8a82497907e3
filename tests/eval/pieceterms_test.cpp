// Knight, bishop, rook and queen terms: outposts, open files towards the
// king, the seventh rank, bishops behind their own pawn chain, pins, and
// the endgame forms.
#include <gtest/gtest.h>

#include "board/board.h"
#include "eval/eval_terms_fixture.h"
#include "shell/mainsearch.h"

namespace brennik::test {

using PieceTermsTest = EvalTermsTest;

TEST_F(PieceTermsTest, KnightOutposts) {
    // The knight's term: square value, outpost, protection (no pins here).
    struct Case {
        const char* fen;
        const char* knight;
        int term;
        const char* why;
    } cases[] = {
        {"r2qk2r/8/8/4N3/3P4/8/8/R2QK2R w KQkq - 0 1", "e5", 12 + 3 * 3 + 2, "pawn-protected, out of reach"},
        {"r2qk2r/5p2/8/4N3/3P4/8/8/R2QK2R w KQkq - 0 1", "e5", 12 + 2 * 3 + 2, "an enemy pawn can cover e6"},
        {"r2qk2r/8/3p4/4N3/3P4/8/8/R2QK2R w KQkq - 0 1", "e5", 12 + 2, "attacked by a pawn: no outpost"},
        {"r2qk2r/8/8/4N3/8/2B5/8/R2QK2R w KQkq - 0 1", "e5", 12 + 2 * 3 + 1, "protected by a bishop"},
        {"r2qk2r/8/8/4N3/8/8/8/R2QK2R w KQkq - 0 1", "e5", 12, "unprotected"},
        {"r2qk2r/8/8/8/3N4/4P3/8/R2QK2R w KQkq - 0 1", "d4", 12 + 3 * 2 + 2, "d4 out of reach"},
        {"r2qk2r/2p5/8/8/3N4/4P3/8/R2QK2R w KQkq - 0 1", "d4", 12 + 2, "c7 can chase it in two steps"},
        {"r2qk2r/8/8/3p4/4n3/8/8/R2QK2R b KQkq - 0 1", "e4", 12 + 3 * 3 + 2, "black's mirror"},
    };
    for (const Case& c : cases) {
        prepare(c.fen);
        const int s = square(c.knight);
        EXPECT_EQ(mainSearch.knightTerm(mainSearch.pos.color[s], s), c.term) << c.why;
    }
}

TEST_F(PieceTermsTest, KnightBlockingItsCPawnInTheOpening) {
    // No pawn protects c3 (b2 and d2 are gone).
    prepare("r1bqkb1r/pppppppp/2n2n2/8/3P4/2N5/P1P1PPPP/R1BQKB1R w KQkq - 0 1");
    const int blocking = mainSearch.knightTerm(White, square("c3"));
    // The same knight, facing a black pawn on d5 as well.
    prepare("r1bqkb1r/ppp1pppp/2n2n2/3p4/3P4/2N5/P1P1PPPP/R1BQKB1R w KQkq - 0 1");
    EXPECT_EQ(mainSearch.knightTerm(White, square("c3")), blocking - 7);
    prepare("r1bqkb1r/pppppppp/2n2n2/8/3P4/2N5/P3PPPP/R1BQKB1R w KQkq - 0 1");
    EXPECT_EQ(mainSearch.knightTerm(White, square("c3")), blocking + 4);  // the c-pawn has gone
}

TEST_F(PieceTermsTest, RookOnAnOpenFileFacingTheKing) {
    for (const char* fen : {"r2qk3/8/8/8/8/8/8/2Q1R1K1 w - - 0 1", "2q1r1k1/8/8/8/8/8/8/R2QK3 b - - 0 1"}) {
        prepare(fen);
        const int c = mainSearch.pos.sideToMove;
        const int rook = c == White ? square("e1") : square("e8");
        EXPECT_EQ(mainSearch.rookTerm(c, rook), 5 + 6 + 10) << fen;
        EXPECT_EQ(mainSearch.pieceTerms.KingTropism[c], 4) << fen;  // the largest file tropism
    }
    // A file the enemy king is not on: the open file alone, and tropism by distance.
    prepare("r2k4/8/8/8/8/8/8/2Q1R1K1 w - - 0 1");
    EXPECT_EQ(mainSearch.rookTerm(White, square("e1")), 5 + 6);
    EXPECT_EQ(mainSearch.pieceTerms.KingTropism[White], 3);
}

TEST_F(PieceTermsTest, RooksOnTheSeventh) {
    prepare("3q2k1/RR6/8/8/8/8/5PPP/6K1 w - - 0 1");
    const int a7 = square("a7"), b7 = square("b7");
    const int firstA = mainSearch.rookTerm(White, a7);
    const int secondB = mainSearch.rookTerm(White, b7);
    EXPECT_EQ(mainSearch.pieceTerms.RooksOnSeventh[White], 2);
    mainSearch.resetPieceTerms();
    const int firstB = mainSearch.rookTerm(White, b7);
    const int secondA = mainSearch.rookTerm(White, a7);
    EXPECT_EQ(secondB - firstB, 40);  // 65 for the second instead of 25
    EXPECT_EQ(secondA - firstA, 40);

    // Without the king shut in on the last ranks and without a queen the rank counts nothing.
    prepare("3q4/RR6/8/8/6k1/8/5PPP/6K1 w - - 0 1");
    EXPECT_EQ(firstA - mainSearch.rookTerm(White, a7), 25);
    EXPECT_EQ(mainSearch.pieceTerms.RooksOnSeventh[White], 0);

    // A queen there makes the rook count double, whichever is met first.
    prepare("3r2k1/R2Q4/8/8/8/8/5PPP/6K1 w - - 0 1");
    const int rookFirst = mainSearch.rookTerm(White, a7) + mainSearch.queenTerm(White, square("d7"));
    mainSearch.resetPieceTerms();
    const int queenFirst = mainSearch.queenTerm(White, square("d7")) + mainSearch.rookTerm(White, a7);
    EXPECT_EQ(rookFirst, queenFirst);
    mainSearch.resetPieceTerms();
    const int rookAlone = mainSearch.rookTerm(White, a7);
    mainSearch.resetPieceTerms();
    const int queenAlone = mainSearch.queenTerm(White, square("d7"));
    EXPECT_EQ(rookFirst - rookAlone - queenAlone, 40);
}

TEST_F(PieceTermsTest, BishopBehindItsOwnPawnChain) {
    // The charge per own pawn on the bishop's colour; 0 where exempt.
    struct Case {
        const char* fen;
        const char* bishop;
        int perPawn;
        bool dark;
    } cases[] = {
        {"rn1qkbnr/pppppppp/8/8/3P4/4P3/PPP2PPP/RNBQKBNR w KQkq - 0 1", "c1", 1, true},
        {"rn1qkbnr/pppppppp/8/8/3P4/4P3/PPPB1PPP/RN1QKBNR w KQkq - 0 1", "d2", 2, true},
        {"rn1qkbnr/pppppppp/8/8/3P4/4P1B1/PPP2PPP/RN1QKBNR w KQkq - 0 1", "g3", 0, true},
        {"rn1qkbnr/pppppppp/8/8/3P1B2/4P3/PPP2PPP/RN1QKBNR w KQkq - 0 1", "f4", 0, true},
        {"rn1qkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR w KQkq - 0 1", "c1", 0, true},  // no e3 or e5
        {"rnbqkbnr/pppppppp/8/8/4P3/3P4/PPP2PPP/RNBQKBNR w KQkq - 0 1", "f1", 1, false},
        {"rnbqkbnr/pppppppp/8/8/2B1P3/3P4/PPP2PPP/RNBQK1NR w KQkq - 0 1", "c4", 0, false},
        {"rnbqkbnr/ppp2ppp/3p4/4p3/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1", "f8", 1, true},
        {"rnbqk1nr/ppp2ppp/1b1p4/4p3/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1", "b6", 0, true},
        {"rnbqkbnr/ppp2ppp/4p3/3p4/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1", "c8", 1, false},
    };
    for (const Case& c : cases) {
        prepare(c.fen);
        const int s = square(c.bishop), side = mainSearch.pos.color[s];
        const int pawns = mainSearch.pos.lastPawn[side];
        auto termWithDarkPawns = [&](int dark) {
            mainSearch.attackMaps.DarkPawnCount[side] = uint8_t(dark);
            mainSearch.resetPieceTerms();
            return mainSearch.bishopTerm(side, s);
        };
        const int allDark = termWithDarkPawns(pawns), allLight = termWithDarkPawns(0);
        EXPECT_EQ(allLight - allDark, (c.dark ? 1 : -1) * c.perPawn * pawns) << c.fen;
        EXPECT_EQ(c.dark ? mainSearch.pieceTerms.BishopOnDark[side] : mainSearch.pieceTerms.BishopOnLight[side], 1)
            << c.fen;
    }
}

TEST_F(PieceTermsTest, BishopChainCountsThePawnsOnDarkSquares) {
    // b2, d4, e3, f2, h2 are dark.
    prepare("rn1qkbnr/pppppppp/8/8/3P4/4P3/PPP2PPP/RNBQKBNR w KQkq - 0 1");
    ASSERT_EQ(mainSearch.attackMaps.DarkPawnCount[White], 5);
    const int withChain = mainSearch.bishopTerm(White, square("c1"));
    prepare("rn1qkbnr/pppppppp/8/8/3P4/4P3/PPP2PPP/RNBQKBNR w KQkq - 0 1");
    mainSearch.attackMaps.DarkPawnCount[White] = 0;
    EXPECT_EQ(mainSearch.bishopTerm(White, square("c1")) - withChain, 5);
}

TEST_F(PieceTermsTest, TrappedBishop) {
    // Each look at the bishop on a7 behind the b6 pawn charges its side.
    prepare("rn1qkbnr/B1pppppp/1p6/8/8/8/PPPPPPPP/RN1QKBNR w KQkq - 0 1");
    int loose = mainSearch.evalState.LooseMaterialScore[White];
    mainSearch.bishopTerm(White, square("a7"));
    EXPECT_EQ(mainSearch.evalState.LooseMaterialScore[White], loose - 110);
    prepare("rn1qkbnr/Bppppppp/8/8/8/8/PPPPPPPP/RN1QKBNR w KQkq - 0 1");
    loose = mainSearch.evalState.LooseMaterialScore[White];
    mainSearch.bishopTerm(White, square("a7"));
    EXPECT_EQ(mainSearch.evalState.LooseMaterialScore[White], loose);
    // Black's on h2 behind g3.
    prepare("rnbqkbn1/pppppppp/8/8/8/6P1/PPPPPP1b/RNBQKBNR b KQq - 0 1");
    loose = mainSearch.evalState.LooseMaterialScore[Black];
    mainSearch.bishopTerm(Black, square("h2"));
    EXPECT_EQ(mainSearch.evalState.LooseMaterialScore[Black], loose - 110);
}

TEST_F(PieceTermsTest, PinsLowerAPiecesTerm) {
    struct Case {
        const char* pinned;
        const char* free;
        const char* piece;
        int penalty;
    } cases[] = {
        // Pinned to the king, unprotected and protected by a pawn.
        {"4k3/4r3/8/8/8/4N3/8/3QK3 w - - 0 1", "4k3/r7/8/8/8/4N3/8/3QK3 w - - 0 1", "e3", 30},
        {"4k3/4r3/8/8/8/4B3/3P4/3QK3 w - - 0 1", "4k3/r7/8/8/8/4B3/3P4/3QK3 w - - 0 1", "e3", 10},
        // A bishop pinned by a rook to the queen behind it.
        {"3rk3/8/8/8/8/3B4/8/3QK3 w - - 0 1", "4k2r/8/8/8/8/3B4/8/3QK3 w - - 0 1", "d3", 20},
    };
    for (const Case& c : cases) {
        const int s = square(c.piece);
        prepare(c.pinned);
        EXPECT_EQ(mainSearch.pinPenalty(White, s), -c.penalty) << c.pinned;
        const int pinned = mainSearch.pieceTerm(White, s);
        prepare(c.free);
        EXPECT_EQ(pinned - mainSearch.pieceTerm(White, s), -c.penalty) << c.pinned;
    }
}

TEST_F(PieceTermsTest, QueenTropismAndItsDistanceFromItsOwnKing) {
    // Three king steps from the black king (tropism 2), three files from its own.
    prepare("r2q2k1/5ppp/8/3Q4/8/8/5PPP/R5K1 w - - 0 1");
    mainSearch.queenTerm(White, square("d5"));
    EXPECT_EQ(mainSearch.pieceTerms.KingTropism[White], 2);
    EXPECT_EQ(mainSearch.pieceTerms.KingTropism[Black], 0);  // three files from its own king
    prepare("r2q2k1/5ppp/8/Q7/8/8/5PPP/R5K1 w - - 0 1");
    mainSearch.queenTerm(White, square("a5"));
    EXPECT_EQ(mainSearch.pieceTerms.KingTropism[Black], 3);  // six files away helps black's attack
}

TEST_F(PieceTermsTest, EndgameTerms) {
    // Called by the endgame evaluation; looked at here on middlegame maps.
    // The rook: open file, and the seventh with the enemy king behind it.
    prepare("q3k2r/R7/8/8/8/8/8/3QK3 w - - 0 1");
    const int a7 = square("a7"), a1 = square("a1");
    EXPECT_EQ(mainSearch.endgameRookTerm(White, a7), mainSearch.attackMaps.PieceMobility[a7] + 4 + 25);
    // Behind its own passer; then shut in behind its own pawn with a free path.
    prepare("q3k2r/8/8/P7/8/8/8/R2QK3 w - - 0 1");
    mainSearch.pawnStructure.PawnFileFlags[White][0] = PawnPassed;
    EXPECT_EQ(mainSearch.endgameRookTerm(White, a1), mainSearch.attackMaps.PieceMobility[a1] + 11);
    mainSearch.pawnStructure.PawnFileFlags[White][0] = PawnFreePath;
    EXPECT_EQ(mainSearch.endgameRookTerm(White, a1), mainSearch.attackMaps.PieceMobility[a1] - 5 - 1);
    // The knight: three times its mobility and its square.
    prepare("q3k2r/8/8/8/4N3/8/8/3QK3 w - - 0 1");
    EXPECT_EQ(mainSearch.endgameKnightTerm(White, square("e4")),
              3 * mainSearch.attackMaps.PieceMobility[square("e4")] + 12);
    // The bishop: enemy pawns on its colour count double for it, its own
    // against it (e4, d7 and c2 are light).
    prepare("q3k2r/3p4/8/8/4B3/8/2P5/3QK3 w - - 0 1");
    mainSearch.attackMaps.DarkPawnCount[White] = mainSearch.attackMaps.DarkPawnCount[Black] = 0;
    EXPECT_EQ(mainSearch.endgameBishopTerm(White, square("e4")),
              5 + 2 * mainSearch.attackMaps.PieceMobility[square("e4")] + 3 * (2 - 1));
    EXPECT_EQ(mainSearch.pieceTerms.BishopOnLight[White], 1);
}

}  // namespace brennik::test
