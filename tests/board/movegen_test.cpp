// Generation order, flags and ordering scores of the four generators.
#include <gtest/gtest.h>

#include <algorithm>

#include "board/attack.h"
#include "board/board.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board_fixture.h"
#include "shell/mainsearch.h"
#include "shell/polling.h"

namespace brennik::test {

class MoveGenTest : public BoardTest {
protected:
    struct Expect {
        const char* text;
        int score;
        uint32_t flags;
    };

    // The segment, starting at the first move of the piece on `from`, must
    // hold exactly these moves in this order.
    void expectMovesOf(const char* from, std::initializer_list<Expect> expected) {
        int first = mainSearch.moveTree.treeStart[1], last = mainSearch.moveTree.treeStart[2];
        int i = first;
        while (i < last && mainSearch.moveTree.tree[i].from != sq(from)) ++i;
        for (const Expect& e : expected) {
            ASSERT_LT(i, last) << "missing " << e.text;
            const Move& m = mainSearch.moveTree.tree[i++];
            mainSearch.moveToText(m.from, m.to, m.flags);
            EXPECT_STREQ(mainSearch.MoveTexts.form[0], e.text);
            EXPECT_EQ(m.score, e.score) << e.text;
            EXPECT_EQ(m.flags, e.flags) << e.text;
        }
    }

    bool generated(const char* text) {
        auto texts = segmentTexts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
};

TEST_F(MoveGenTest, StartPositionOrder) {
    mainSearch.generateMoves(White);
    std::vector<std::string> expected = {"g1f3", "g1h3", "b1a3", "b1c3", "h2h3", "h2h4", "g2g3",
                                         "g2g4", "f2f3", "f2f4", "e2e3", "e2e4", "d2d3", "d2d4",
                                         "c2c3", "c2c4", "b2b3", "b2b4", "a2a3", "a2a4"};
    EXPECT_EQ(segmentTexts(), expected);
    for (int i = mainSearch.moveTree.treeStart[1]; i < mainSearch.moveTree.treeStart[2]; ++i) {
        EXPECT_EQ(mainSearch.moveTree.tree[i].flags, FlagQuiet);
        EXPECT_EQ(mainSearch.moveTree.tree[i].score, HistoryUntouched);
    }
}

TEST_F(MoveGenTest, RebuiltStartPositionLists) {
    EXPECT_EQ(mainSearch.pos.lastPiece[White], 7);
    EXPECT_EQ(mainSearch.pos.lastPawn[White], 8);
    EXPECT_EQ(mainSearch.pos.lastPiece[Black], 7);
    EXPECT_EQ(mainSearch.pos.lastPawn[Black], 8);
    const char* order[] = {"e1", "a1", "b1", "c1", "d1", "f1", "g1", "h1"};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(mainSearch.pos.pieceList[White][i], sq(order[i]));
    EXPECT_EQ(mainSearch.pos.material[White], 4120);
    EXPECT_EQ(mainSearch.pos.material[Black], 4120);
    EXPECT_EQ(mainSearch.pos.pieceMaterial[White], 3320);
    EXPECT_EQ(mainSearch.pos.pawnAttacks[White][64], 2);  // the a- and h-pawns
    EXPECT_EQ(mainSearch.pos.pawnAttacks[Black][64], 2);
}

TEST_F(MoveGenTest, PromotionsExpandAndScore) {
    setFen("r3k3/1P6/8/8/8/8/8/4K3 w - -");
    mainSearch.generateMoves(White);
    expectMovesOf("b7", {{"b7b8q", 1000, PromoQueen},
                         {"b7b8n", 250, PromoKnight},
                         {"b7b8b", 250, PromoBishop},
                         {"b7b8r", 450, PromoRook},
                         {"b7a8q", 1524, PromoQueen},
                         {"b7a8n", 774, PromoKnight},
                         {"b7a8b", 774, PromoBishop},
                         {"b7a8r", 974, PromoRook}});
}

TEST_F(MoveGenTest, PawnAdvanceFlags) {
    setFen("4k3/8/4P3/3P4/8/8/8/4K3 w - -");
    mainSearch.generateMoves(White);
    expectMovesOf("e6", {{"e6e7", 750, FlagQuiet | FlagPawnAdvance}});
    expectMovesOf("d5", {{"d5d6", HistoryUntouched, FlagQuiet | FlagPawnAdvance}});
    // A history value above zero is raised by 750 on the 7th rank.
    mainSearch.HistoryTable[White][sq("e6") * 64 + sq("e7")] = 20;
    mainSearch.generateMoves(White);
    expectMovesOf("e6", {{"e6e7", 770, FlagQuiet | FlagPawnAdvance}});
}

TEST_F(MoveGenTest, BlackPawnAdvanceIsJudgedFromBlacksSide) {
    setFen("4k3/8/8/8/3p4/8/4p3/K7 b - -");
    mainSearch.generateMoves(Black);
    expectMovesOf("d4", {{"d4d3", HistoryUntouched, FlagQuiet | FlagPawnAdvance}});
    expectMovesOf("e2", {{"e2e1q", 1000, PromoQueen}});
}

TEST_F(MoveGenTest, EnPassantFromGenerateMoves) {
    setFen("4k3/8/8/3pP3/8/8/8/4K3 w - d6");
    mainSearch.generateMoves(White);
    const Move* ep = findMove(sq("e5"), sq("d6"));
    ASSERT_NE(ep, nullptr);
    EXPECT_EQ(ep->flags, FlagEnPassant | FlagPawnAdvance);
    EXPECT_EQ(ep->score, HistoryUntouched);  // an empty target square scores as a quiet move
}

TEST_F(MoveGenTest, NoEnPassantWithoutATarget) {
    setFen("4k3/8/8/3pP3/8/8/8/4K3 w - -");
    mainSearch.pos.epSquare = 0;  // as after a new game
    mainSearch.generateMoves(White);
    EXPECT_FALSE(generated("e5d6"));
}

TEST_F(MoveGenTest, BogusEnPassantSquaresOfferNothing) {
    // No black pawn beside the capturer, an occupied target, a target on the
    // wrong rank for the side to move: none may produce a capture.
    struct Case {
        const char* fen;
        int ep;
    } cases[] = {
        {"4k3/8/8/4P3/8/8/8/4K3 w - -", sq("d6")},
        {"4k3/8/3n4/3pP3/8/8/8/4K3 w - -", sq("d6")},
        {"4k3/8/8/8/3pP3/8/8/4K3 w - -", sq("d3")},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - -", sq("e5")},
    };
    for (const auto& c : cases) {
        setFen(c.fen);
        mainSearch.pos.epSquare = int8_t(c.ep);
        mainSearch.generateMoves(White);
        for (int i = mainSearch.moveTree.treeStart[1]; i < mainSearch.moveTree.treeStart[2]; ++i)
            EXPECT_EQ(mainSearch.moveTree.tree[i].flags & FlagEnPassant, 0u) << c.fen;
        mainSearch.generateCaptures(White);
        for (int i = mainSearch.moveTree.treeStart[1]; i < mainSearch.moveTree.treeStart[2]; ++i)
            EXPECT_EQ(mainSearch.moveTree.tree[i].flags & FlagEnPassant, 0u) << c.fen;
    }
}

TEST_F(MoveGenTest, CastlingOnlyWhileNotCastled) {
    setFen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq -");
    mainSearch.generateMoves(White);
    EXPECT_TRUE(generated("e1g1"));
    EXPECT_TRUE(generated("e1c1"));
    EXPECT_EQ(findMove(sq("e1"), sq("g1"))->flags, FlagCastle);
    mainSearch.pos.castled[White] = 1;
    mainSearch.generateMoves(White);
    EXPECT_FALSE(generated("e1g1"));
    EXPECT_FALSE(generated("e1c1"));
}

TEST_F(MoveGenTest, CastlingRules) {
    struct Case {
        const char* fen;
        bool kingSide, queenSide;
    } cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", true, true},
        {"r3k2r/8/8/8/8/8/8/R3K2R w - -", false, false},            // rights gone
        {"r3k2r/8/8/8/8/8/8/RN2K1NR w KQkq -", false, false},       // b1 and g1 occupied
        {"r3k2r/8/8/8/8/8/8/R3K2R w Kk -", true, false},
        {"r3k2r/8/8/8/8/5r2/8/R3K2R w KQkq -", false, true},        // f1 attacked
        {"r3k2r/8/8/8/8/6r1/8/R3K2R w KQkq -", false, true},        // g1 attacked
        {"r3k2r/8/8/8/8/1r6/8/R3K2R w KQkq -", true, true},         // only b1 attacked
        {"r3k2r/8/8/8/8/3r4/8/R3K2R w KQkq -", true, false},        // d1 attacked
        {"r3k2r/8/8/8/8/4r3/8/R3K2R w KQkq -", false, false},       // in check
    };
    for (const auto& c : cases) {
        setFen(c.fen);
        mainSearch.generateMoves(White);
        EXPECT_EQ(generated("e1g1"), c.kingSide) << c.fen;
        EXPECT_EQ(generated("e1c1"), c.queenSide) << c.fen;
    }
}

TEST_F(MoveGenTest, CaptureScores) {
    setFen("4k3/8/8/3r4/8/4N3/8/4K3 w - -");
    mainSearch.pos.lastTo = int8_t(sq("d5"));
    mainSearch.generateMoves(White);
    EXPECT_EQ(findMove(sq("e3"), sq("d5"))->score, 525 - 2 + 50);
    EXPECT_EQ(findMove(sq("e3"), sq("d5"))->flags, FlagCapture);
    mainSearch.pos.lastTo = -1;
    mainSearch.generateMoves(White);
    EXPECT_EQ(findMove(sq("e3"), sq("d5"))->score, 523);
}

TEST_F(MoveGenTest, HashMoveAndKillers) {
    int g1f3 = sq("g1") * 64 + sq("f3"), b1c3 = sq("b1") * 64 + sq("c3"), e2e4 = sq("e2") * 64 + sq("e4");
    mainSearch.hashMove = uint16_t(e2e4);
    mainSearch.killers.firstKiller[1] = uint16_t(g1f3);
    mainSearch.killers.secondKiller[1] = uint16_t(b1c3);
    mainSearch.generateMoves(White);
    EXPECT_EQ(findMove(sq("e2"), sq("e4"))->score, 5000);
    EXPECT_EQ(findMove(sq("g1"), sq("f3"))->score, 100);
    EXPECT_EQ(findMove(sq("b1"), sq("c3"))->score, 50);
    EXPECT_EQ(findMove(sq("b1"), sq("a3"))->score, HistoryUntouched);
    // Black's moves read black's history table.
    mainSearch.HistoryTable[Black][sq("g8") * 64 + sq("f6")] = -100;
    mainSearch.pos.sideToMove = Black;
    mainSearch.generateMoves(Black);
    EXPECT_EQ(findMove(sq("g8"), sq("f6"))->score, -100);
}

TEST_F(MoveGenTest, LegalMovesInCheck) {
    // Black rook checks along the e-file; the king must step aside or the
    // rook be blocked or taken. Castling is never offered here.
    setFen("4r1k1/8/8/8/8/8/3P1P2/R3K2R w KQ -");
    uint32_t nodesBefore = mainSearch.nodeCount;
    mainSearch.generateLegalMoves(White);
    auto texts = segmentTexts();
    std::sort(texts.begin(), texts.end());
    std::vector<std::string> expected = {"e1d1", "e1f1"};
    EXPECT_EQ(texts, expected);
    EXPECT_GT(mainSearch.nodeCount, nodesBefore);
}

TEST_F(MoveGenTest, LegalMovesMatchFilteredPseudoLegal) {
    const char* fens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
        "4k3/8/8/8/1b6/8/3P4/4K3 w - -",
        "rnbqkbnr/ppp2ppp/8/3pp3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6",
        // In check: a rook's check that a rook can block and a pinned
        // knight cannot; a double check; a knight's check the bishop takes;
        // a pawn's check; a bishop's check black blocks with the knight.
        "4r1k1/8/8/b7/8/2NR4/8/4K3 w - -",
        "4r1k1/8/8/8/8/5n2/R7/4K3 w - -",
        "4k3/8/8/8/8/3n4/8/R3KB2 w - -",
        "4k3/8/8/8/8/8/3p4/R3K3 w - -",
        "rn2k3/8/8/8/B7/8/8/4K3 b - -",
    };
    for (const char* fen : fens) {
        setFen(fen);
        int side = mainSearch.pos.sideToMove;
        mainSearch.generateMoves(side);
        std::vector<std::string> legal;
        for (int i = mainSearch.moveTree.treeStart[1]; i < mainSearch.moveTree.treeStart[2]; ++i) {
            Move m = mainSearch.moveTree.tree[i];
            if (m.flags & FlagCastle) continue;
            mainSearch.makeMove(side, m);
            bool ok = !mainSearch.isAttacked(mainSearch.pos.pieceList[side][0], side ^ 1);
            mainSearch.unmakeMove(side, m);
            mainSearch.moveToText(m.from, m.to, m.flags);
            if (ok) legal.emplace_back(mainSearch.MoveTexts.form[0]);
        }
        mainSearch.generateLegalMoves(side);
        EXPECT_EQ(segmentTexts(), legal) << fen;
    }
}

TEST_F(MoveGenTest, CapturesOnly) {
    setFen("1n2k3/P7/8/3p4/2P1P3/5n2/6P1/4K2R w - -");
    mainSearch.pos.lastTo = int8_t(sq("f3"));
    mainSearch.hashMove = uint16_t(sq("a7") * 64 + sq("a8"));
    mainSearch.generateCaptures(White);
    std::vector<std::string> expected = {"g2f3", "e4d5", "c4d5", "a7a8q", "a7b8q", "e1f2"};
    auto texts = segmentTexts();
    std::sort(texts.begin(), texts.end());
    std::sort(expected.begin(), expected.end());
    expected.erase(std::remove(expected.begin(), expected.end(), "e1f2"), expected.end());
    EXPECT_EQ(texts, expected);
    EXPECT_EQ(findMove(sq("a7"), sq("a8"))->score, 860);  // the hash move does not change a push promotion
    EXPECT_EQ(findMove(sq("a7"), sq("b8"))->score, 315 - 1 + 860);
    EXPECT_EQ(findMove(sq("a7"), sq("b8"))->flags, PromoQueen);
    EXPECT_EQ(findMove(sq("g2"), sq("f3"))->score, 315 - 1 + 50);
    EXPECT_EQ(findMove(sq("e4"), sq("d5"))->flags, FlagCapture);
}

TEST_F(MoveGenTest, CapturesIncludeKingAndEnPassant) {
    setFen("4k3/8/8/3pP3/8/8/4p3/4K3 w - d6");
    mainSearch.generateCaptures(White);
    ASSERT_NE(findMove(sq("e1"), sq("e2")), nullptr);
    EXPECT_EQ(findMove(sq("e1"), sq("e2"))->score, 100 - 6);
    ASSERT_NE(findMove(sq("e5"), sq("d6")), nullptr);
    EXPECT_EQ(findMove(sq("e5"), sq("d6"))->score, 100);
    EXPECT_EQ(findMove(sq("e5"), sq("d6"))->flags, FlagEnPassant);
}

// Knights and kings with no target, one target among their own men, and
// several: the captures come in the walk's order, whichever way they are
// found.
TEST_F(MoveGenTest, LeaperCapturesInWalkOrder) {
    struct Case {
        const char* fen;
        std::vector<std::string> captures;
    } cases[] = {
        {"4k3/8/8/8/8/3N4/8/4K3 w - -", {}},
        {"4k3/8/8/8/1p6/3N4/4PK2/8 w - -", {"d3b4"}},
        {"4k3/8/2r1b3/1p3q2/3N4/1n3P2/2B1p3/4K3 w - -",
         {"d4b5", "d4f5", "d4b3", "d4c6", "d4e2", "d4e6", "c2b3", "c2f5", "e1e2"}},
        {"4k3/8/8/8/8/3p1n2/4K3/8 w - -", {"e2d3", "e2f3"}},
    };
    for (const auto& c : cases) {
        setFen(c.fen);
        mainSearch.generateCaptures(White);
        EXPECT_EQ(segmentTexts(), c.captures) << c.fen;
    }
}

TEST_F(MoveGenTest, CapturesAndChecks) {
    // Black king on g8. Candidate checks: a knight move to a square within
    // two of g8, a rook onto the g-file or the 8th rank, a bishop onto one of
    // g8's diagonals; never to a square a black pawn guards, never the king.
    struct Case {
        const char* fen;
        std::vector<std::string> moves;
    } cases[] = {
        {"6k1/8/8/8/3N4/8/1B6/R3K3 w - -", {"a1a8", "d4e6"}},
        {"6k1/5p2/8/8/3N4/8/1B6/R3K3 w - -", {"a1a8"}},  // f7 guards e6
        {"6k1/8/8/8/8/8/8/1B2K3 w - -", {"b1a2", "b1h7"}},
        {"6k1/8/8/8/8/8/8/3QK3 w - -", {"d1b3", "d1d5", "d1d8", "d1g4"}},
    };
    for (const auto& c : cases) {
        setFen(c.fen);
        mainSearch.generateCapturesAndChecks(White);
        auto texts = segmentTexts();
        std::sort(texts.begin(), texts.end());
        EXPECT_EQ(texts, c.moves) << c.fen;
    }
    setFen("6k1/8/8/8/3N4/8/1B6/R3K3 w - -");
    mainSearch.generateCapturesAndChecks(White);
    EXPECT_EQ(findMove(sq("a1"), sq("a8"))->score, Rook);
    EXPECT_EQ(findMove(sq("d4"), sq("e6"))->score, Knight);
    EXPECT_EQ(findMove(sq("d4"), sq("e6"))->flags, FlagQuiet);
}

}  // namespace brennik::test

namespace brennik::test {

namespace {

// FNV-1a over everything a generator leaves behind.
struct Fold {
    uint64_t h = 1469598103934665603ull;
    void add(int64_t v) {
        for (int i = 0; i < 8; ++i) {
            h ^= uint8_t(v >> (8 * i));
            h *= 1099511628211ull;
        }
    }
};

// Runs the four generators at this node and folds what each produced and
// what it left in the position and the history above the top (the legal
// generator tries its candidates on the board), then descends through the
// legal moves.
void foldGenerators(int side, int depth, Fold& fold) {
    using Generator = void (Board::*)(int);
    const Generator generators[] = {&Board::generateMoves, &Board::generateLegalMoves, &Board::generateCaptures,
                                    &Board::generateCapturesAndChecks};
    for (int g = 0; g < 4; ++g) {
        const uint32_t nodes = mainSearch.nodeCount;
        (mainSearch.*generators[g])(side);
        fold.add(g);
        for (int i = mainSearch.moveTree.treeStart[mainSearch.pos.ply];
             i < mainSearch.moveTree.treeStart[mainSearch.pos.ply + 1]; ++i) {
            const Move& m = mainSearch.moveTree.tree[i];
            fold.add(m.from);
            fold.add(m.to);
            fold.add(m.score);
            fold.add(m.flags);
        }
        fold.add(mainSearch.nodeCount - nodes);
        fold.add(mainSearch.pos.lastTo);
        for (int c = 0; c < 2; ++c) {
            for (int i = 0; i <= mainSearch.pos.lastPiece[c]; ++i) fold.add(mainSearch.pos.pieceList[c][i]);
            for (int i = 1; i <= mainSearch.pos.lastPawn[c]; ++i) fold.add(mainSearch.pos.pawnList[c][i]);
        }
        const GameEntry& e = mainSearch.gameHistory[mainSearch.pos.gameCount + 1];
        for (int64_t v : {int64_t(e.move), int64_t(e.flags), int64_t(e.capturedKind), int64_t(e.capturedColor),
                          int64_t(e.savedHashKey), int64_t(e.savedEpSquare), int64_t(e.savedLastIrreversible)})
            fold.add(v);
    }
    if (depth == 0) return;
    mainSearch.generateMoves(side);
    const int first = mainSearch.moveTree.treeStart[mainSearch.pos.ply],
              last = mainSearch.moveTree.treeStart[mainSearch.pos.ply + 1];
    for (int i = first; i < last; ++i) {
        const Move m = mainSearch.moveTree.tree[i];
        mainSearch.makeMove(side, m);
        fold.add(mainSearch.pos.hashKey);
        fold.add(mainSearch.pos.hashLock);
        if (!mainSearch.isAttacked(mainSearch.pos.pieceList[side][0], side ^ 1)) {
            ++mainSearch.pos.ply;
            mainSearch.hashMove = mainSearch.moveTree.tree[first].from * 64 + mainSearch.moveTree.tree[first].to;
            foldGenerators(side ^ 1, depth - 1, fold);
            --mainSearch.pos.ply;
        }
        mainSearch.unmakeMove(side, m);
    }
}

}  // namespace

// Everything the generators produce, over the trees of positions full of
// checks, pins, captures, promotions, castling and en passant, with a hash
// move, killers and history scores in play, folded into one number. The
// number was taken from the generators before they were made faster: any
// change in a move, its order, score or flags, in the nodes counted or in
// what the legal generator's trials leave behind changes it.
TEST_F(MoveGenTest, EverythingTheGeneratorsProduceIsUnchanged) {
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < 4096; ++k) mainSearch.HistoryTable[c][k] = int16_t((k * 37 + c * 11) % 300 - 150);
    for (int p = 0; p <= MaxPly; ++p) {
        mainSearch.killers.firstKiller[p] = uint16_t(sq("g1") * 64 + sq("f3"));
        mainSearch.killers.secondKiller[p] = uint16_t(sq("e7") * 64 + sq("e5"));
    }
    const char* fens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
        "4k3/4r3/8/b7/8/8/3N4/R3K2R w KQ - 0 1",
        "8/8/8/2k5/3Pp3/8/8/4K3 b - d3 0 1",
        "r3k2r/1b4bq/8/8/8/8/7B/R3K2R w KQkq - 0 1",
    };
    Fold fold;
    for (const char* fen : fens) {
        setFen(fen);
        for (GameEntry& e : mainSearch.gameHistory) e = GameEntry{};
        foldGenerators(mainSearch.pos.sideToMove, 2, fold);
    }
    EXPECT_EQ(fold.h, 12068920877565428678ull);
}

}  // namespace brennik::test
