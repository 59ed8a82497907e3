// Making and unmaking every kind of move, with everything restored.
#include <gtest/gtest.h>

#include <cstring>

#include "board/attack.h"
#include "board/board.h"
#include "board/hashwords.h"
#include "board/invariants.h"
#include "board/makemove.h"
#include "board_fixture.h"
#include "shell/mainsearch.h"

namespace brennik::test {

// Plays moves on the shared mainSearch and checks what makeMove changes and that unmakeMove puts
// it back. The usual path is to load a position, copy pos, fetch a generated move with moveOf,
// make it, look at squares, counters, hash words and the history entry, then unmake it and compare
// through expectSameState. Both calls take the moving side explicitly, and an unmake relies on the
// history entry its make has written, so they must be paired. The last tests cover hand-built
// records, list order and whole move lists.
class MakeMoveTest : public BoardTest {
protected:
    // Generates afresh for the side to move and returns a copy, so the result outlives the next
    // generation. With promo 0 the first move between the two squares wins whatever its flags; a
    // promotion therefore needs promo, since four moves share its squares. A nonzero promo must
    // equal the whole flags word.
    Move moveOf(const char* from, const char* to, uint32_t promo = 0) {
        mainSearch.generateMoves(mainSearch.pos.sideToMove);
        for (int i = mainSearch.moveTree.treeStart[1]; i < mainSearch.moveTree.treeStart[2]; ++i) {
            const Move& m = mainSearch.moveTree.tree[i];
            if (m.from == sq(from) && m.to == sq(to) && (promo == 0 || m.flags == promo)) return m;
        }
        // A fatal ASSERT cannot be used in a function that returns a value, so a miss is recorded
        // and the test goes on with an empty Move.
        ADD_FAILURE() << "no move " << from << to;
        return Move{};
    }

    // Everything but the list order (captures and promotions append on
    // unmake) and lastTo (make sets it, unmake leaves it).
    static void expectSameState(const Position& a, const Position& b) {
        EXPECT_EQ(std::memcmp(a.piece, b.piece, sizeof a.piece), 0);
        EXPECT_EQ(std::memcmp(a.color, b.color, sizeof a.color), 0);
        EXPECT_EQ(std::memcmp(a.moveCount, b.moveCount, sizeof a.moveCount), 0);
        EXPECT_EQ(std::memcmp(a.castled, b.castled, sizeof a.castled), 0);
        EXPECT_EQ(std::memcmp(a.material, b.material, sizeof a.material), 0);
        EXPECT_EQ(std::memcmp(a.pieceMaterial, b.pieceMaterial, sizeof a.pieceMaterial), 0);
        EXPECT_EQ(std::memcmp(a.kindCount, b.kindCount, sizeof a.kindCount), 0);
        EXPECT_EQ(std::memcmp(a.pawnsOnFile, b.pawnsOnFile, sizeof a.pawnsOnFile), 0);
        EXPECT_EQ(std::memcmp(a.pawnRankSum, b.pawnRankSum, sizeof a.pawnRankSum), 0);
        EXPECT_EQ(std::memcmp(a.pawnAttacks, b.pawnAttacks, sizeof a.pawnAttacks), 0);
        // Only the last used index of each list is compared, not the entries, because an unmade
        // capture may leave them in another order.
        EXPECT_EQ(a.lastPiece[0], b.lastPiece[0]);
        EXPECT_EQ(a.lastPiece[1], b.lastPiece[1]);
        EXPECT_EQ(a.lastPawn[0], b.lastPawn[0]);
        EXPECT_EQ(a.lastPawn[1], b.lastPawn[1]);
        EXPECT_EQ(a.hashKey, b.hashKey);
        EXPECT_EQ(a.hashLock, b.hashLock);
        EXPECT_EQ(a.pawnHash, b.pawnHash);
        EXPECT_EQ(a.epSquare, b.epSquare);
        EXPECT_EQ(a.gameCount, b.gameCount);
        EXPECT_EQ(a.lastIrreversible, b.lastIrreversible);
        // This looks at the live mainSearch.pos, not at a or b, so call the helper after the
        // unmake and with mainSearch.pos as one of the two arguments.
        EXPECT_EQ(mainSearch.positionFaults(), "");
    }
};

// Chess960 castling as the king taking its rook: where the two men land,
// the counters and castled flag, and everything restored by the unmake,
// also where the king or the rook already stands on its destination or the
// king lands on the rook's square.
TEST_F(MakeMoveTest, Chess960Castling) {
    // The king and rook fields are the starting squares, and together they also name the move;
    // kingTo and rookTo are where the men must end. In the second row the king goes b1 to g1, the
    // square the rook leaves for f1.
    struct Case {
        const char* fen;
        const char* king;
        const char* rook;
        const char* kingTo;
        const char* rookTo;
    } cases[] = {
        {"rk4r1/pppppppp/8/8/8/8/PPPPPPPP/RK4R1 w AGag - 0 1", "b1", "a1", "c1", "d1"},
        {"rk4r1/pppppppp/8/8/8/8/PPPPPPPP/RK4R1 w AGag - 0 1", "b1", "g1", "g1", "f1"},
        {"r5kr/pppppppp/8/8/8/8/PPPPPPPP/R5KR w KQkq - 0 1", "g1", "h1", "g1", "f1"},
        {"r5kr/pppppppp/8/8/8/8/PPPPPPPP/R5KR w KQkq - 0 1", "g1", "a1", "c1", "d1"},
        {"3rk2r/pppppppp/8/8/8/8/PPPPPPPP/3RK2R w KQkq - 0 1", "e1", "d1", "c1", "d1"},
        {"r3kr2/pppppppp/8/8/8/8/PPPPPPPP/R3KR2 b KQkq - 0 1", "e8", "f8", "g8", "f8"},
        {"1kr5/pppppppp/8/8/8/8/PPPPPPPP/4K3 b k - 0 1", "b8", "c8", "g8", "f8"},
        {"2rk4/pppppppp/8/8/8/8/PPPPPPPP/4K3 b q - 0 1", "d8", "c8", "c8", "d8"},
    };
    for (const Case& c : cases) {
        // Loaded directly because setFen has no argument for the castling rules; countKinds must
        // then follow here as it does there.
        ASSERT_TRUE(mainSearch.readPosition((std::string("setboard ") + c.fen).c_str(), CastlingRules::Chess960));
        mainSearch.countKinds();
        const int side = mainSearch.pos.sideToMove;
        const Position before = mainSearch.pos;
        const Move m = moveOf(c.king, c.rook);
        ASSERT_EQ(m.flags, FlagCastle) << c.fen << " " << c.king << c.rook;
        mainSearch.makeMove(side, m);
        EXPECT_EQ(mainSearch.positionFaults(), "") << c.fen;
        EXPECT_EQ(mainSearch.pos.piece[sq(c.kingTo)], King) << c.fen;
        EXPECT_EQ(mainSearch.pos.piece[sq(c.rookTo)], Rook) << c.fen;
        // Slot 0 of a piece list is the king's, and attack tests read the king's square from it,
        // so castling must update it in place.
        EXPECT_EQ(mainSearch.pos.pieceList[side][0], sq(c.kingTo)) << c.fen;
        // A starting square must be empty only if neither man lands on it. With king g1 and rook
        // h1, g1 is skipped because the king stays there and h1 is checked; when d8 and c8 swap,
        // both are skipped.
        for (const char* s : {c.king, c.rook})
            if (std::strcmp(s, c.kingTo) && std::strcmp(s, c.rookTo)) {
                EXPECT_EQ(mainSearch.pos.color[sq(s)], Empty) << c.fen << " " << s;
            }
        EXPECT_EQ(mainSearch.pos.castled[side], 1);
        // Counts belong to the squares the men started from, and rise by one even for a man that
        // does not move, such as the king staying on g1.
        EXPECT_EQ(mainSearch.pos.moveCount[sq(c.king)], 1);
        EXPECT_EQ(mainSearch.pos.moveCount[sq(c.rook)], 1);
        mainSearch.unmakeMove(side, m);
        expectSameState(before, mainSearch.pos);
    }
}

TEST_F(MakeMoveTest, DoubleStepSetsEnPassantSquare) {
    Position before = mainSearch.pos;
    Move m = moveOf("e2", "e4");
    mainSearch.makeMove(White, m);
    // The square stored is the one passed over, and it is set even though no black pawn stands
    // ready to capture there.
    EXPECT_EQ(mainSearch.pos.epSquare, sq("e3"));
    EXPECT_EQ(mainSearch.pos.gameCount, 1);
    // A pawn move is irreversible, so this takes the new gameCount.
    EXPECT_EQ(mainSearch.pos.lastIrreversible, 1);
    EXPECT_EQ(mainSearch.pos.moveCount[sq("e2")], 1);
    EXPECT_EQ(mainSearch.pos.lastTo, sq("e4"));
    const GameEntry& e = mainSearch.gameHistory[1];
    // Origin and target are packed into one number: e2 is 12 and e4 is 28, giving 12 * 64 + 28 =
    // 796.
    EXPECT_EQ(e.move, sq("e2") * 64 + sq("e4"));
    EXPECT_EQ(e.capturedKind, 0);
    EXPECT_EQ(e.capturedColor, Empty);
    // The entry keeps the en passant square from before the move, where 0 means none; unmaking
    // needs it to undo the e3 set above.
    EXPECT_EQ(e.savedEpSquare, 0);
    EXPECT_EQ(mainSearch.positionFaults(), "");
    mainSearch.unmakeMove(White, m);
    expectSameState(mainSearch.pos, before);
    EXPECT_EQ(mainSearch.pos.epSquare, 0);
}

TEST_F(MakeMoveTest, KingSideCastling) {
    setFen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq -");
    Position before = mainSearch.pos;
    Move m = moveOf("e1", "g1");
    mainSearch.makeMove(White, m);
    EXPECT_EQ(mainSearch.pos.piece[sq("g1")], King);
    EXPECT_EQ(mainSearch.pos.piece[sq("f1")], Rook);
    EXPECT_EQ(mainSearch.pos.color[sq("h1")], Empty);
    EXPECT_EQ(mainSearch.pos.moveCount[sq("e1")], 1);
    EXPECT_EQ(mainSearch.pos.moveCount[sq("h1")], 1);
    EXPECT_EQ(mainSearch.pos.castled[White], 1);
    // Unlike the pawn step above, castling does not count as irreversible, although it cannot be
    // repeated.
    EXPECT_EQ(mainSearch.pos.lastIrreversible, 0);
    EXPECT_EQ(mainSearch.pos.pieceList[White][0], sq("g1"));
    // Castling captures nothing, yet the entry holds the mover's own colour here rather than
    // Empty.
    EXPECT_EQ(mainSearch.gameHistory[1].capturedColor, White);
    // Each man is XORed out of its old square and into its new one. The lock must differ by
    // exactly these four words, so nothing else, such as the lost rights or the side to move, may
    // enter it.
    uint32_t words = hashLockWord(White, King, sq("e1")) ^ hashLockWord(White, King, sq("g1")) ^
                     hashLockWord(White, Rook, sq("h1")) ^ hashLockWord(White, Rook, sq("f1"));
    EXPECT_EQ(mainSearch.pos.hashLock, before.hashLock ^ words);
    EXPECT_EQ(mainSearch.positionFaults(), "");
    mainSearch.unmakeMove(White, m);
    expectSameState(mainSearch.pos, before);
    EXPECT_EQ(mainSearch.pos.castled[White], 0);
}

// The rook crosses from a8 to d8, which checks the long side and the eighth rank together.
TEST_F(MakeMoveTest, QueenSideCastlingBlack) {
    setFen("r3k2r/8/8/8/8/8/8/R3K2R b KQkq -");
    Position before = mainSearch.pos;
    Move m = moveOf("e8", "c8");
    mainSearch.makeMove(Black, m);
    EXPECT_EQ(mainSearch.pos.piece[sq("c8")], King);
    EXPECT_EQ(mainSearch.pos.piece[sq("d8")], Rook);
    EXPECT_EQ(mainSearch.pos.color[sq("a8")], Empty);
    EXPECT_EQ(mainSearch.positionFaults(), "");
    mainSearch.unmakeMove(Black, m);
    expectSameState(mainSearch.pos, before);
}

TEST_F(MakeMoveTest, EnPassantCapture) {
    setFen("4k3/8/8/3pP3/8/8/8/4K3 w - d6");
    Position before = mainSearch.pos;
    Move m = moveOf("e5", "d6");
    mainSearch.makeMove(White, m);
    // The captured pawn stands on d5, one rank behind the target d6, so clearing only the target
    // square would leave it on the board.
    EXPECT_EQ(mainSearch.pos.color[sq("d5")], Empty);
    EXPECT_EQ(mainSearch.pos.piece[sq("d6")], Pawn);
    // En passant leaves all move counts alone, whereas the capturing promotion below raises those
    // of both its squares.
    EXPECT_EQ(std::memcmp(mainSearch.pos.moveCount, before.moveCount, sizeof mainSearch.pos.moveCount), 0);
    EXPECT_EQ(mainSearch.gameHistory[1].capturedKind, Pawn);
    EXPECT_EQ(mainSearch.gameHistory[1].capturedColor, Black);
    EXPECT_EQ(mainSearch.pos.material[Black], before.material[Black] - 100);
    // Pawn lists start at index 1, so 0 means Black has no pawns left.
    EXPECT_EQ(mainSearch.pos.lastPawn[Black], 0);
    EXPECT_EQ(mainSearch.positionFaults(), "");
    mainSearch.unmakeMove(White, m);
    expectSameState(mainSearch.pos, before);
}

TEST_F(MakeMoveTest, PromotionWithCapture) {
    setFen("r3k3/1P6/8/8/8/8/8/4K3 w - -");
    Position before = mainSearch.pos;
    Move m = moveOf("b7", "a8", PromoQueen);
    mainSearch.makeMove(White, m);
    // The pawn's 100 goes and the queen's 1000 comes, a net gain of 900. Black loses the rook's
    // 525 from both totals, as pieceMaterial leaves out only pawns.
    EXPECT_EQ(mainSearch.pos.material[White], before.material[White] + 900);
    EXPECT_EQ(mainSearch.pos.material[Black], before.material[Black] - 525);
    EXPECT_EQ(mainSearch.pos.pieceMaterial[Black], before.pieceMaterial[Black] - 525);
    // The new queen is appended to the piece list, so it sits at the last used index.
    EXPECT_EQ(mainSearch.pos.pieceList[White][mainSearch.pos.lastPiece[White]], sq("a8"));
    EXPECT_EQ(mainSearch.pos.piece[sq("a8")], Queen);
    EXPECT_EQ(mainSearch.pos.moveCount[sq("a8")], before.moveCount[sq("a8")] + 1);
    EXPECT_EQ(mainSearch.pos.moveCount[sq("b7")], before.moveCount[sq("b7")] + 1);
    EXPECT_EQ(mainSearch.pos.kindCount[White][Queen], 1);
    EXPECT_EQ(mainSearch.pos.kindCount[White][Pawn], 0);
    EXPECT_EQ(mainSearch.pos.kindCount[Black][Rook], 0);
    EXPECT_EQ(mainSearch.positionFaults(), "");
    mainSearch.unmakeMove(White, m);
    expectSameState(mainSearch.pos, before);
}

TEST_F(MakeMoveTest, QuietPawnMoveOntoTheLastRank) {
    // The legality trial plays a last-rank push as a plain pawn move.
    setFen("4k3/1P6/8/8/8/8/8/4K3 w - -");
    Position before = mainSearch.pos;
    // The generator expands this push into promotions, so the record is built by hand. FlagQuiet
    // must keep the man a pawn: the flags decide a promotion, not the rank reached.
    Move m{int8_t(sq("b7")), int8_t(sq("b8")), 0, FlagQuiet};
    mainSearch.makeMove(White, m);
    EXPECT_EQ(mainSearch.pos.piece[sq("b8")], Pawn);
    mainSearch.unmakeMove(White, m);
    expectSameState(mainSearch.pos, before);
}

TEST_F(MakeMoveTest, UnmakeFromRebuiltRecord) {
    // Taking back with a record rebuilt from the GameEntry, as undo does.
    setFen("r3k3/1P6/8/8/8/8/8/4K3 w - -");
    Position before = mainSearch.pos;
    mainSearch.makeMove(White, moveOf("b7", "a8", PromoKnight));
    const GameEntry& e = mainSearch.gameHistory[mainSearch.pos.gameCount];
    // The shift and mask undo the packing: b7 to a8 is 49 * 64 + 56 = 3192, which gives back 49
    // and 56. The score is left at 0, and the captured rook has to come from the history entry.
    // The flags are needed to turn the knight back into a pawn.
    Move rebuilt{int8_t(e.move >> 6), int8_t(e.move & 63), 0, e.flags};
    mainSearch.unmakeMove(White, rebuilt);
    expectSameState(mainSearch.pos, before);
}

TEST_F(MakeMoveTest, ListOrderAfterCaptureAndUnmake) {
    // Captured pieces come back at the end of their list.
    setFen("4k3/8/8/3n1b2/4P3/8/8/4K3 w - -");
    // Slot 0 holds the king, so the knight on d5 comes first and the bishop on f5 second. After
    // the round trip the two have changed places.
    int8_t firstBefore = mainSearch.pos.pieceList[Black][1];
    ASSERT_EQ(firstBefore, sq("d5"));
    Move m = moveOf("e4", "d5");
    mainSearch.makeMove(White, m);
    mainSearch.unmakeMove(White, m);
    EXPECT_EQ(mainSearch.pos.pieceList[Black][1], sq("f5"));
    EXPECT_EQ(mainSearch.pos.pieceList[Black][2], sq("d5"));
    EXPECT_EQ(mainSearch.positionFaults(), "");
}

// The generated moves are not filtered for legality, so the bookkeeping must also hold when a move
// leaves its own king attacked.
TEST_F(MakeMoveTest, EveryMoveRoundTrips) {
    const char* fens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1",
        "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6",
    };
    for (const char* fen : fens) {
        setFen(fen);
        int side = mainSearch.pos.sideToMove;
        Position before = mainSearch.pos;
        mainSearch.generateMoves(side);
        // The list is generated once and stays valid through the loop, because moves name squares
        // and not list slots, which unmade captures reorder.
        for (int i = mainSearch.moveTree.treeStart[1]; i < mainSearch.moveTree.treeStart[2]; ++i) {
            Move m = mainSearch.moveTree.tree[i];
            mainSearch.makeMove(side, m);
            // The squares are int8_t, which would print as characters without the casts.
            EXPECT_EQ(mainSearch.positionFaults(), "") << fen << " move " << int(m.from) << "-" << int(m.to);
            mainSearch.unmakeMove(side, m);
            expectSameState(mainSearch.pos, before);
        }
    }
}

}  // namespace brennik::test
