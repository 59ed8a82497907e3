// The decisions of one alpha-beta node, each in a position built to trigger
// (or just miss) it: draws by repetition and fifty moves, the ply limit, the
// mate-distance return, mate and stalemate, the single-reply extension,
// razoring, futility, the null move and its reduction, multi-cut, the
// pre-search, the reduced searches and the abort.
#include "board/board.h"
#include "search/search_harness.h"
#include "shell/clocks.h"
#include "shell/mainsearch.h"

namespace brennik::test {
namespace {

using NodeTest = SearchHarness;

// ---- Draws -----------------------------------------------------------------

TEST_F(NodeTest, RepetitionSinceLastIrreversibleMoveScoresZeroAtOnce) {
    // Four reversible knight moves return to the starting position, so the position after the
    // first g1f3 is in the game history when the search line plays g1f3 again.
    play("g1", "f3");
    play("g8", "f6");
    play("f3", "g1");
    play("f6", "g8");
    // The reset empties the caches and per-ply records but leaves gameCount and the played moves'
    // history alone, which is what lets the search see the earlier visit.
    prepareSearch(White, 4);
    // After Nf3 again, black faces the position it faced four plies ago.
    EXPECT_EQ(searchAfterLine({"g1f3"}, 3, -50, 50), 0);
    // nodesAtNode is the growth of nodeCount across the search call, so zero shows that the draw
    // was returned before a single reply was counted.
    EXPECT_EQ(nodesAtNode, 0u);
}

// The same shuffle with the b1 knight repeats the starting position, but never the one with a
// white knight on f3 and black to move. The score is left unchecked because draws may still turn
// up deeper in the tree; counted nodes are proof enough that this node was not cut short.
TEST_F(NodeTest, NoRepetitionWithoutTheEarlierVisit) {
    play("b1", "c3");
    play("g8", "f6");
    play("c3", "b1");
    play("f6", "g8");
    prepareSearch(White, 4);
    searchAfterLine({"g1f3"}, 3, -50, 50);
    EXPECT_GT(nodesAtNode, 0u);
}

// The boundary of the fifty-move rule: 100 plies since the last irreversible move is a draw at
// once, while 99 is searched normally.
TEST_F(NodeTest, HundredPliesWithoutIrreversibleMoveScoreZero) {
    struct Case {
        int sinceIrreversible;  // after the root move
        bool draw;
    };
    for (const Case c : {Case{100, true}, Case{99, false}}) {
        mainSearch.setStartPosition();
        mainSearch.pos.gameCount = 150;
        // The root move raises gameCount from 150 to 151, so the distance is measured from there:
        // 151 - 100 = 51 gives exactly 100 plies at the searched node, and 151 - 99 = 52 gives 99.
        mainSearch.pos.lastIrreversible = int16_t(151 - c.sinceIrreversible);
        // These 150 plies were never played. Overwriting their keys removes whatever earlier games
        // left behind, so that a stale key cannot pass for a repetition and hide what the ply
        // count does.
        for (int i = 1; i <= 150; ++i) mainSearch.gameHistory[i].savedHashKey = 0;
        prepareSearch(White, 4);
        const int v = searchAfterLine({"g1f3"}, 2, -50, 50);
        if (c.draw) {
            EXPECT_EQ(v, 0);
            EXPECT_EQ(nodesAtNode, 0u);
        } else {
            EXPECT_GT(nodesAtNode, 0u) << c.sinceIrreversible;
        }
    }
}

// ---- Limits and mates ----------------------------------------------------------

TEST_F(NodeTest, EveryNodeAtPly48ReturnsBeta) {
    // The limit must hold whether or not the deepest ply reached so far is already 48, hence the
    // two starting values. The window's upper bound of 123 is an unlikely evaluation, so getting
    // it back identifies the early return.
    setFen("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    for (int reached : {10, 48}) {
        prepareSearch(White, 4);
        // Has to follow prepareSearch, which sets maxPlyReached to the iteration depth.
        mainSearch.searchState.maxPlyReached = int8_t(reached);
        const PositionSnapshot before = PositionSnapshot::take();
        generateRoot(White);
        const Move m = *rootMove(square("a1"), square("a2"));
        mainSearch.makeMove(White, m);
        mainSearch.searchState.captureMark[1] = 0;
        // One move is on the board but ply jumps straight to 48, so the limit is met without
        // playing a line that long. Ply must be back at 1 before the snapshot comparison, which
        // includes it.
        mainSearch.pos.ply = 48;
        EXPECT_EQ(mainSearch.search(Black, 3, -100, 123, 0, 0), 123) << reached;
        mainSearch.pos.ply = 1;
        mainSearch.unmakeMove(White, m);
        before.expectUnchanged("ply 48");
    }
}

// A side mated at ply n scores n - 10000, so the best the node at ply 2 can hope for is mate at
// ply 3, worth 10000 - 3 = 9997. An alpha of 9997 cannot be raised and the balance comes back,
// here black's missing rook; with 9996 there is still room and the node is searched.
TEST_F(NodeTest, HopelessAlphaReturnsTheMaterialBalance) {
    setFen("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    prepareSearch(White, 4);
    EXPECT_EQ(searchAfterLine({"a1a2"}, 3, 9997, 9999), -525);
    EXPECT_EQ(nodesAtNode, 0u);
    searchAfterLine({"a1a2"}, 3, 9996, 9999);
    EXPECT_GT(nodesAtNode, 0u);
}

// After d8h4 white is mated at ply 2, giving 2 - 10000 = -9998. Running depths 1 and 3 shows that
// the score follows the distance from the root and not the remaining depth.
TEST_F(NodeTest, MatedSideScoresPlyMinus10000) {
    play("f2", "f3");
    play("e7", "e5");
    play("g2", "g4");
    prepareSearch(Black, 4);
    EXPECT_EQ(searchAfterLine({"d8h4"}, 1, -9999, 9999), 2 - 10000);
    EXPECT_EQ(searchAfterLine({"d8h4"}, 3, -9999, 9999), 2 - 10000);
}

// With the queen on b6 the king on a8 is not attacked, yet a7, b7 and b8 all are. No legal move
// without check must give 0 and not the mate score.
TEST_F(NodeTest, StalemateScoresZero) {
    setFen("k7/2Q5/8/8/8/8/8/7K w - - 0 1");
    prepareSearch(White, 4);
    EXPECT_EQ(searchAfterLine({"c7b6"}, 2, -100, 100), 0);
    EXPECT_EQ(searchAfterLine({"c7b6"}, 4, -100, 100), 0);
}

// ---- Single reply --------------------------------------------------------------

TEST_F(NodeTest, SingleReplyExtendsUnlessTheBalanceIsTooLow) {
    // In each position a1a8 gives check and leaves black the one reply Kg7, since the rook covers
    // g8 and black's own pawn stands on h7. The check itself accounts for one extension; the
    // single reply adds the second when balance and limit permit.
    struct Case {
        const char* fen;
        int extensionLimit;
        int extensions;  // the check's own plus the single reply's
    };
    // The balance is seen from black: five pawns against the rook give 500 - 525 = -25, four give
    // 400 - 525 = -125. The threshold lies somewhere between these two values.
    const Case cases[] = {
        {"7k/7p/8/8/8/1pppp3/8/R6K w - - 0 1", 10, 2},  // balance -25
        {"7k/7p/8/8/8/2ppp3/8/R6K w - - 0 1", 10, 1},   // balance -125
        {"7k/7p/8/8/8/1pppp3/8/R6K w - - 0 1", 2, 1},   // at the extension limit
    };
    // The limit is set in the callback because prepareSearch has already put it at 4 + 4 = 8, and
    // the node must see the case's own value.
    for (const Case& c : cases) {
        setFen(c.fen);
        prepareSearch(White, 4);
        searchAfterLine({"a1a8"}, 1, -9999, 9999, 0, 0,
                        [&] { mainSearch.searchState.extensionLimit = int8_t(c.extensionLimit); });
        EXPECT_EQ(mainSearch.searchState.extensionCount[2], c.extensions) << c.fen << " limit " << c.extensionLimit;
        // With a one-move line the harness fills in no check record for ply 2, so the flag and the
        // count seen here were written by the searched node itself.
        EXPECT_TRUE(mainSearch.searchState.nodeFlags[2] & InCheck);
        EXPECT_EQ(mainSearch.searchState.checkCount[2], 1);
    }
}

// ---- Depth 1 ---------------------------------------------------------------------

TEST_F(NodeTest, RazoringAtDepthOneDependsOnTheThreatCode) {
    // The score cache supplies the threat code with the score, so planting
    // the code there sets what the node's evaluation reports.
    for (int code : {0, 29, 30, 41, -40}) {
        // Codes 29 and 30 sit on either side of the threshold, and -40 shows that the sign counts:
        // a large negative code does not prevent razoring.
        setFen("4k3/pppq4/8/8/8/8/PPPN4/4K3 b - - 0 1");
        prepareSearch(Black, 4);
        int full = 0;
        searchAfterLine({"e8e7"}, 0, -9999, 9999, 0, 0, [&] {
            full = mainSearch.evaluate(White, 0, -9999, 9999);
            int16_t cached;
            int8_t old;
            ASSERT_TRUE(mainSearch.probeScore(mainSearch.scoreKeyOf(White), cached, old));
            mainSearch.storeScore(mainSearch.scoreKeyOf(White), cached, int8_t(code));
            ASSERT_EQ(mainSearch.evaluate(White, 0, -9999, 9999), full);
            ASSERT_EQ(mainSearch.evalState.threatCode, code);
        });
        // The first line left the planted score in the cache and no reset runs in between, so the
        // second line meets it again. Beta 20 below the evaluation makes the node good enough to
        // return at once, unless the threat code asks for a real search.
        const int beta = full - 20;
        const int v = searchAfterLine({"e8e7"}, 1, beta - 1, beta);
        if (code >= 30) {
            EXPECT_GT(nodesAtNode, 0u) << code;
        } else {
            EXPECT_EQ(nodesAtNode, 0u) << code;
            // The returned value is the evaluation itself, not beta, which is 20 lower.
            EXPECT_EQ(v, full) << code;
        }
    }
}

TEST_F(NodeTest, FutilitySkipsQuietMovesThatCannotCheck) {
    // Knight and king moves are dropped unmade; the rook move to the h-file
    // is made but gives no check behind the h7 pawn; the pawn capture is not
    // worth the margin. Every move skipped: the futility value comes back.
    setFen("6bk/p6p/8/8/8/8/R7/KN6 b - - 0 1");
    prepareSearch(Black, 4);
    // Filled in by a first run at depth 0, whose callback sees the very position that the second
    // run searches at depth 1.
    int expected = 0, alpha = 0;
    searchAfterLine({"a7a6"}, 0, -9999, 9999, 0, 0, [&] {
        const int full = mainSearch.evaluate(White, 0, -9999, 9999);
        alpha = full + 300;
        // Evaluated again with the bounds of the search below, because evaluate takes the window
        // as an argument and the expected value must come from the same call the node makes.
        const int e = mainSearch.evaluate(White, 0, alpha, alpha + 1);
        // Black's pieces are worth less than a queen: 60 + 50.
        expected = e + 110;
    });
    // Guards the set-up: if the futility value reached alpha, the margin would not rule out the
    // quiet moves and the comparison below would test something else.
    ASSERT_LT(expected, alpha);
    EXPECT_EQ(searchAfterLine({"a7a6"}, 1, alpha, alpha + 1), expected);
}

// The counterpart of the previous test: a quiet move that checks must escape the skipping, so the
// result may no longer be the plain futility value.
TEST_F(NodeTest, FutilitySearchesAQuietCheck) {
    // Without the h7 pawn the rook move to h2 gives check and is searched.
    setFen("6bk/p7/8/8/8/8/R7/KN6 b - - 0 1");
    prepareSearch(Black, 4);
    int expected = 0, alpha = 0;
    searchAfterLine({"a7a6"}, 0, -9999, 9999, 0, 0, [&] {
        const int full = mainSearch.evaluate(White, 0, -9999, 9999);
        alpha = full + 300;
        expected = mainSearch.evaluate(White, 0, alpha, alpha + 1) + 110;
    });
    // Only a difference is demanded, since the exact score depends on the search behind the check.
    EXPECT_NE(searchAfterLine({"a7a6"}, 1, alpha, alpha + 1), expected);
}

// ---- Null move ---------------------------------------------------------------------

const char* const ManyPieces = "r1b1k2r/pppp4/2n5/8/8/2N5/PPPP4/R1B1K2R w - - 0 1";
// Pawns and kings stand as in ManyPieces, but each side has a single rook instead of two rooks, a
// bishop and a knight, so differences between the two come from the piece count.
const char* const FewPieces = "4k2r/pppp4/8/8/8/8/PPPP4/4K2R w - - 0 1";

// At depth 6 more pieces raise the reduction from 2 to 3, while at depth 9 both positions get 3
// and at depth 5 even many pieces get 2. Below the first root move the black node at ply 2 gets
// one more, 3 + 1 = 4, but the white node at ply 3 stays at 3.
TEST_F(NodeTest, NullMoveReductionByDepthPiecesAndRootMove) {
    struct Case {
        const char* fen;
        int plies;  // 1: black node at ply 2, 2: white node at ply 3
        int depth;
        int firstRootMove;
        bool combination;
        int expected;
    };
    const Case cases[] = {
        {ManyPieces, 1, 9, 0, false, 3}, {FewPieces, 1, 9, 0, false, 3},  {ManyPieces, 1, 6, 0, false, 3},
        {FewPieces, 1, 6, 0, false, 2},  {ManyPieces, 1, 5, 0, false, 2}, {ManyPieces, 1, 6, 1, false, 4},
        {ManyPieces, 2, 6, 1, false, 3}, {FewPieces, 2, 2, 1, true, 4},   {FewPieces, 1, 2, 0, true, 2},
    };
    for (const Case& c : cases) {
        setFen(c.fen);
        prepareSearch(White, 4);
        // Set after setFen, which reads the option bits when it starts the new game, and cleared
        // again at the end of each round for the same reason.
        engineOptions.optionBits = c.combination ? OptionCombination : 0;
        mainSearch.searchValues.firstRootMove = uint8_t(c.firstRootMove);
        // The value -1 is not among the expected ones, so a node that never computes its reduction
        // cannot pass by accident. It has to come after prepareSearch, which resets searchValues.
        mainSearch.searchValues.nullReduction[0] = mainSearch.searchValues.nullReduction[1] = -1;
        const int nodeSide = c.plies == 1 ? Black : White;
        // An exact entry ends the node at the probe, right after R is set.
        const auto stopAtProbe = [&] { mainSearch.storeHash(nodeSide, 7, 60, 0, false, BoundExact); };
        // The planted depth of 60 exceeds every depth in the table. Without that early end, deeper
        // nodes of the same side could overwrite the reduction under test.
        if (c.plies == 1)
            searchAfterLine({"a2a3"}, c.depth, -50, 50, 0, 0, stopAtProbe);
        else
            searchAfterLine({"a2a3", "a7a6"}, c.depth, -50, 50, 0, 0, stopAtProbe);
        EXPECT_EQ(mainSearch.searchValues.nullReduction[nodeSide], c.expected)
            << c.fen << " depth " << c.depth << " first " << c.firstRootMove << " comb " << c.combination;
        engineOptions.optionBits = 0;
    }
}

TEST_F(NodeTest, NoSidePassesTwiceInARowNorMoreOftenThanTheOther) {
    struct Case {
        int nullsByNodeSide;      // nullCount[p - 1]
        int nullsByOtherSide;     // nullCount[p - 2]
        int nullKind;
        uint32_t tried;
    };
    // The node is at ply 3, so its own side's count is in record 2 and the opponent's in record 1.
    // One pass against one is refused, one against two is allowed, and a nullKind of 1 forbids the
    // pass even with no passes counted.
    const Case cases[] = {{0, 0, 0, 1}, {1, 1, 0, 0}, {1, 2, 0, 1}, {0, 0, 1, 0}};
    for (const Case& c : cases) {
        setFen(ManyPieces);
        prepareSearch(White, 4);
        searchAfterLine({"a2a3", "a7a6"}, 3, -50, 50, c.nullKind, 0, [&] {
            mainSearch.searchState.nullCount[2] = uint8_t(c.nullsByNodeSide);
            mainSearch.searchState.nullCount[1] = uint8_t(c.nullsByOtherSide);
        });
        EXPECT_EQ(mainSearch.searchValues.nullMoves[3], c.tried)
            << c.nullsByNodeSide << " " << c.nullsByOtherSide << " kind " << c.nullKind;
    }
}

// Calls makeNullMove and undoNullMove directly. The en passant square, last target square, hash
// move and capture mark all start with non-default values, so that each change and each
// restoration shows.
TEST_F(NodeTest, NullMoveLeavesAPassInTheHistoryAndTakesItBack) {
    setFen("4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1");
    prepareSearch(Black, 4);
    mainSearch.pos.ply = 3;
    mainSearch.pos.lastTo = int8_t(square("e4"));
    mainSearch.hashMove = 1234;
    mainSearch.searchState.captureMark[3] = 17;
    const PositionSnapshot before = PositionSnapshot::take();
    const uint32_t nodes = mainSearch.nodeCount;
    NullMoveUndo u;
    mainSearch.makeNullMove(u);
    // The entry of the latest move is the one at gameCount after the increment, so the pass is
    // found under the new count.
    const GameEntry& e = mainSearch.gameHistory[mainSearch.pos.gameCount];
    EXPECT_EQ(mainSearch.pos.gameCount, before.gameCount + 1);
    // The pass looks like a move that captured nothing, while the saved keys and counters hold the
    // state before it, from which the undo can restore the position.
    EXPECT_EQ(e.move, 0);
    EXPECT_EQ(e.flags, 0u);
    EXPECT_EQ(e.capturedKind, 0);
    EXPECT_EQ(e.capturedColor, Empty);
    EXPECT_EQ(e.savedHashKey, before.hashKey);
    EXPECT_EQ(e.savedHashLock, before.hashLock);
    EXPECT_EQ(e.savedPawnHash, before.pawnHash);
    EXPECT_EQ(e.savedEpSquare, before.epSquare);
    EXPECT_EQ(e.savedLastIrreversible, before.lastIrreversible);
    EXPECT_EQ(mainSearch.pos.lastIrreversible, mainSearch.pos.gameCount);  // no repetition across the pass
    EXPECT_EQ(mainSearch.pos.epSquare, -1);
    EXPECT_EQ(mainSearch.pos.lastTo, -1);
    EXPECT_EQ(mainSearch.pos.ply, 4);
    EXPECT_EQ(mainSearch.searchState.captureMark[3], 0);
    EXPECT_EQ(mainSearch.nodeCount, nodes + 1);
    mainSearch.hashMove = 99;  // the reply's own probe
    mainSearch.undoNullMove(u);
    EXPECT_EQ(mainSearch.hashMove, 1234);
    EXPECT_EQ(mainSearch.pos.lastTo, square("e4"));
    before.expectUnchanged("after a null move");
    // Comes after the snapshot check, which expects the ply of 3 set above.
    mainSearch.pos.ply = 1;
}

TEST_F(NodeTest, TableEntryThatDidNotFailHighAtNullDepthSkipsTheNullMove) {
    // Node: white at ply 3, depth 3, window (-50, 50), R = 2, so an entry of
    // depth 0 or more speaks for the null move's search.
    struct Case {
        uint8_t flags;
        int score;
        int depth;
        uint32_t tried;
    };
    const Case cases[] = {
        {BoundUpper, 0, 1, 0},   // did not reach beta at enough depth
        {BoundUpper, 0, 0, 0},   // depth D - R - 1 is enough
        {BoundUpper, 0, -1, 1},  // too shallow to say
        {BoundUpper, 60, 1, 1},  // reached beta
        {BoundLower, 0, 1, 1},   // a lower bound says nothing about failing low
    };
    for (const Case& c : cases) {
        setFen(ManyPieces);
        prepareSearch(White, 4);
        searchAfterLine({"a2a3", "a7a6"}, 3, -50, 50, 0, 0, [&] {
            // Written field by field so that each case controls bound, score and depth exactly.
            // The lock must match the position for the probe to accept the entry, and all depths
            // stay below the node's 3, so the entry cannot settle the node itself.
            HashEntry& e = hashEntryAt(White, mainSearch.pos.hashKey & hashTables.mask);
            e.lock = mainSearch.pos.hashLock;
            e.move = 0;
            e.score = int16_t(c.score);
            e.flags = c.flags;
            e.depth = int8_t(c.depth);
            e.age = hashTables.hashAge;
        });
        EXPECT_EQ(mainSearch.searchValues.nullMoves[3], c.tried)
            << "flags " << int(c.flags) << " score " << c.score << " depth " << c.depth;
    }
}

// A quiet move that fails high is recorded as killer for its ply and gains history; a capture
// leaves both tables as the reset left them. The window (-9999, -9998) lets any score short of a
// quick mate cut off on the first move.
TEST_F(NodeTest, QuietCutoffMovesBecomeKillersAndEarnHistory) {
    struct Case {
        const char* fen;
        const char* move;
        bool capture;
    };
    // Black's first move fails high at once; it is a quiet king move, or
    // the capture of the rook next to the king.
    const Case cases[] = {
        {"4k3/8/8/8/8/8/8/4K2R w - - 0 1", "h1h2", false},
        {"4k3/8/8/8/8/8/3R4/4K3 w - - 0 1", "d2d7", true},
    };
    for (const Case& c : cases) {
        setFen(c.fen);
        prepareSearch(White, 4);
        // Read after the search but before the line is taken back: the first slot of the ply 2
        // list then holds the move tried first, which is also the one that cut off.
        Move first{};
        searchAfterLine({c.move}, 2, -9999, -9998, 0, 0,
                        [] {
                            // No null move: black has passed once already.
                            mainSearch.searchState.nullCount[1] = 1;
                            mainSearch.searchState.nullCount[0] = 0;
                        },
                        [&] { first = mainSearch.moveTree.tree[mainSearch.moveTree.treeStart[2]]; });
        const uint16_t key = moveKeyOf(first.from, first.to);
        EXPECT_EQ((first.flags & FlagCapture) != 0, c.capture) << c.fen;
        if (c.capture) {
            EXPECT_EQ(mainSearch.killers.firstKiller[2], 0) << c.fen;
            EXPECT_EQ(mainSearch.HistoryTable[Black][key], HistoryUntouched) << c.fen;
        } else {
            EXPECT_EQ(mainSearch.killers.firstKiller[2], key) << c.fen;
            // At depth 2 the cutoff adds 4 to the untouched value.
            EXPECT_EQ(mainSearch.HistoryTable[Black][key], HistoryUntouched + 2 * 2) << c.fen;
        }
    }
}

// With level material white easily beats a beta of -1999 even after passing. The entry must carry
// the node's full depth of 3, not the reduced depth of the null search, and the exact score as a
// lower bound.
TEST_F(NodeTest, NullMoveFailHighIsStoredAsLowerBound) {
    setFen(ManyPieces);
    prepareSearch(White, 4);
    int stored = 0, flags = 0, depth = 0;
    // The entry is read in the second callback because the hash key still belongs to the searched
    // node there; once the line is taken back it would address another position.
    const int v = searchAfterLine({"a2a3", "a7a6"}, 3, -2000, -1999, 0, 0, {}, [&] {
        const HashEntry& e = hashEntryAt(White, mainSearch.pos.hashKey & hashTables.mask);
        stored = e.score;
        flags = e.flags;
        depth = e.depth;
    });
    EXPECT_EQ(mainSearch.searchValues.nullTried[White], 1u);
    EXPECT_EQ(mainSearch.searchValues.nullFailed[White], 0u);
    EXPECT_GE(v, -1999);
    EXPECT_EQ(stored, v);
    EXPECT_EQ(flags, BoundLower);
    EXPECT_EQ(depth, 3);
}

// ---- Multi-cut, pre-search, reduced searches ------------------------------------------

TEST_F(NodeTest, MultiCutEndsTheNodeOnTheHashMoveAndOneMoreCut) {
    // Both rounds plant the same entry and differ only in the noMultiCut argument. At depth 2 the
    // entry is too shallow to end a depth 5 node, but its move and bound suggest a fail high, and
    // the second queen gives white another move that can beat 100.
    for (int noMultiCut : {0, 1}) {
        setFen("4k3/8/8/8/8/8/2QQ4/4K3 b - - 0 1");
        prepareSearch(Black, 4);
        // Tells the two paths apart: the planted entry still has depth 2 if the node ended by
        // multi-cut, while an ordinary cutoff replaces it with depth 5.
        int depthAfter = 0;
        const int v = searchAfterLine(
            {"e8f7"}, 5, 99, 100, 0, noMultiCut,
            [&] {
                // A shallow lower bound above beta with a move: the table's
                // word that this node fails high. No null move here.
                mainSearch.storeHash(White, 500, 2, moveKeyOf(square("d2"), square("d7")), false, BoundLower);
                mainSearch.searchState.nullCount[1] = 1;
                mainSearch.searchState.nullCount[0] = 0;
            },
            [&] { depthAfter = hashEntryAt(White, mainSearch.pos.hashKey & hashTables.mask).depth; });
        EXPECT_GE(v, 100);
        EXPECT_EQ(mainSearch.searchValues.nullTried[White], 0u);
        if (noMultiCut == 0) {
            EXPECT_EQ(mainSearch.searchValues.multiCuts[2], 1u);
            EXPECT_EQ(depthAfter, 2);  // multi-cut stores nothing
        } else {
            EXPECT_EQ(mainSearch.searchValues.multiCuts[2], 0u);
            EXPECT_EQ(depthAfter, 5);
        }
    }
}

TEST_F(NodeTest, PreSearchRunsOnlyWhenTheTableKnowsNothingAndDepthIsAboveFour) {
    struct Case {
        int depth;
        bool moveKnown;
        uint32_t expected;
    };
    // Each of the last two cases changes one condition of the first: depth 4 is just too shallow,
    // and a known move makes the pre-search needless. The planted score of -3000 at depth 1 proves
    // nothing about the window, so the move is all the entry contributes.
    for (const Case c : {Case{5, false, 1}, Case{4, false, 0}, Case{5, true, 0}}) {
        setFen("4k3/pp6/8/8/8/8/PP6/4K2R w - - 0 1");
        prepareSearch(White, 6);
        searchAfterLine({"h1h3"}, c.depth, -50, 50, 0, 0, [&] {
            // Replaces the 6 + 4 = 10 set by prepareSearch, so it must be done here, just before
            // the node is searched.
            mainSearch.searchState.extensionLimit = 3;
            if (c.moveKnown)
                mainSearch.storeHash(Black, -3000, 1, moveKeyOf(square("e8"), square("d8")), false, BoundLower);
        });
        EXPECT_EQ(mainSearch.searchValues.preSearches[2], c.expected) << c.depth << " " << c.moveKnown;
    }
}

TEST_F(NodeTest, LaterMovesAreSearchedShallowerFirst) {
    struct Case {
        const char* fen;
        const char* move;
        int depth;
        bool reduced;
    };
    // Depth 3 is enough for a reduced first look and depth 2 is not. In the last case the rook
    // checks along the eighth rank, and replies to a check are not reduced.
    const Case cases[] = {
        {"4k3/pp6/8/8/8/8/PP6/4K2R w - - 0 1", "h1h3", 3, true},
        {"4k3/pp6/8/8/8/8/PP6/4K2R w - - 0 1", "h1h3", 2, false},
        {"4k3/pp6/8/8/8/8/PP6/4K2R w - - 0 1", "h1h8", 3, false},  // black in check
    };
    for (const Case& c : cases) {
        setFen(c.fen);
        prepareSearch(White, 6);
        searchAfterLine({c.move}, c.depth, -50, 50, 0, 0, [] { mainSearch.searchState.extensionLimit = 3; });
        if (c.reduced)
            EXPECT_GT(mainSearch.searchValues.reducedSearches[2], 0u) << c.move << " " << c.depth;
        else
            EXPECT_EQ(mainSearch.searchValues.reducedSearches[2], 0u) << c.move << " " << c.depth;
        // A full-depth repeat follows only from a reduced search that did better than expected, so
        // it can never be the more frequent of the two.
        EXPECT_LE(mainSearch.searchValues.fullReSearches[2], mainSearch.searchValues.reducedSearches[2]);
    }
}

// ---- Abort --------------------------------------------------------------------------

TEST_F(NodeTest, StopRequestAbortsFromTheFourthIterationOnAndLeavesThePosition) {
    // Iterations 3 and 4 lie on either side of the threshold: up to the third the request is left
    // unheeded, so that some result exists before a stop can take effect.
    for (int iteration : {3, 4}) {
        setFen(ManyPieces);
        prepareSearch(White, iteration);
        // Must follow prepareSearch, which replaces the whole control record; that same reset
        // clears the abort flag between rounds.
        control.stopRequested = 1;
        const int v = searchAfterLine({"a2a3"}, 3, -50, 50);
        if (iteration > 3) {
            EXPECT_EQ(v, 0);
            EXPECT_TRUE(control.searchAborted);
            // The abort consumes the request, leaving searchAborted as the sign that the score of
            // 0 is no real result.
            EXPECT_FALSE(control.stopRequested);
            EXPECT_EQ(nodesAtNode, 0u);
        } else {
            EXPECT_FALSE(control.searchAborted);
            EXPECT_GT(nodesAtNode, 0u);
        }
    }
}

TEST_F(NodeTest, AbortedSearchUnwindsEveryLevel) {
    // The clock runs out at the first poll, deep inside the tree.
    setFen("r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4");
    // The fixture does not reset timeControl before a test, so the old value is kept here and put
    // back at the end, or later tests would run with a clock in use.
    const TimeControl savedClock = timeControl;
    timeControl.clockInUse = 1;
    for (uint32_t pollAt : {50u, 400u, 3000u}) {
        prepareSearch(White, 6);
        // Limits and poll point are set after prepareSearch, which would otherwise restore the
        // endless time and the unreachable poll count.
        mainSearch.timeLimits.Responsetime = mainSearch.timeLimits.hardLimit = 0;
        control.elapsed = -1;  // below the limit until the poll refreshes it
        control.searchStart = 0;
        mainSearch.nextPoll = pollAt;
        const int v = searchAfterLine({"e1g1"}, 6, -9999, 9999);
        EXPECT_TRUE(control.searchAborted) << pollAt;
        EXPECT_EQ(v, 0) << pollAt;
        // nodeCount starts at 0 and playing the line adds nothing to it, so the node's own count
        // can be compared directly with the poll point.
        EXPECT_GT(nodesAtNode, pollAt);  // stopped at the poll, not before
    }
    // The checks in the loop are EXPECTs, which do not leave the test on failure, so the clock is
    // restored even then.
    timeControl = savedClock;
}

}  // namespace
}  // namespace brennik::test
