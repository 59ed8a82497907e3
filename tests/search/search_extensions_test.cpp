// The extensions granted at a node's entry (recaptures, pawn endings, an
// approaching queen, advanced pawns), the perpetual-check draw, and the
// threat and singular re-searches. Entry decisions are read off the per-ply
// records of a node that an exact table entry ends right after them.
#include "board/board.h"
#include "search/extensions.h"
#include "search/search_harness.h"
#include "shell/mainsearch.h"

namespace brennik::test {
namespace {

class ExtensionTest : public SearchHarness {
protected:
    struct EntryResult {
        int extensions;
        int recapture;
        uint16_t flags;
    };

    // Plays the line and enters the node after it with an exact table entry
    // for it, so that the node stops at the probe, after its extensions.
    EntryResult entryOf(const char* fen, std::initializer_list<const char*> line,
                        const std::function<void()>& tweak = {}, int depth = 1, int alpha = -9999) {
        setFen(fen);
        prepareSearch(mainSearch.pos.sideToMove, 4);
        const int p = int(line.size()) + 1;
        const int nodeSide = (mainSearch.pos.sideToMove + line.size()) & 1;
        searchAfterLine(line, depth, alpha, 9999, 0, 0, [&] {
            if (tweak) tweak();
            mainSearch.storeHash(nodeSide, 0, 60, 0, false, BoundExact);
        });
        return {mainSearch.searchState.extensionCount[p], int(mainSearch.searchState.recaptureExtended[p]),
                mainSearch.searchState.nodeFlags[p]};
    }
};

// ---- Exchanges and pawn endings -----------------------------------------------------

const char* const ManyPiecesForThreats = "r1b1k2r/pppp4/2n5/8/8/2N5/PPPP4/R1B1K2R w - - 0 1";
const char* const KnightTrade = "4k3/8/1n6/3n4/5N2/2N5/8/4K3 w - - 0 1";

TEST_F(ExtensionTest, EvenRecaptureIsExtendedOnce) {
    const EntryResult r = entryOf(KnightTrade, {"c3d5", "b6d5"});
    EXPECT_EQ(r.extensions, 1);
    EXPECT_EQ(r.recapture, 1);
}

TEST_F(ExtensionTest, SecondRecaptureRightAfterAnExtendedOneIsNot) {
    const EntryResult extendedBefore =
        entryOf(KnightTrade, {"c3d5", "b6d5", "f4d5"}, [] { mainSearch.searchState.recaptureExtended[3] = 1; });
    EXPECT_EQ(extendedBefore.extensions, 0);
    const EntryResult notBefore = entryOf(KnightTrade, {"c3d5", "b6d5", "f4d5"});
    EXPECT_EQ(notBefore.extensions, 1);
    EXPECT_EQ(notBefore.recapture, 1);
}

TEST_F(ExtensionTest, UnevenRecaptureNextToTheKingOrAfterLosingMaterial) {
    struct Case {
        const char* name;
        const char* fen;
        std::initializer_list<const char*> line;
        int iterationDepth;
        int extensions;
    };
    const Case cases[] = {
        // Nxg6 hxg6 beside the black king, the balance level, white keeps its
        // queen and three more pieces: extended.
        {"next to the king", "rnbq2k1/5p1p/6p1/4N3/8/8/PP6/RNBQ2K1 w - - 0 1", {"e5g6", "h7g6"}, 4, 1},
        // The same without the queens: no reason to look further.
        {"no queen", "rnb3k1/5p1p/6p1/4N3/8/8/PP6/RNB3K1 w - - 0 1", {"e5g6", "h7g6"}, 4, 0},
        // Rxd5 Rxd5: a rook lost for a knight, far from the king.
        {"material lost", "3rk3/8/8/3n4/8/8/8/3RK3 w - - 0 1", {"d1d5", "d8d5"}, 4, 1},
        // ... but only within the iteration's nominal depth.
        {"lost beyond the depth", "3rk3/8/8/3n4/8/8/8/3RK3 w - - 0 1", {"d1d5", "d8d5"}, 2, 0},
    };
    for (const Case& c : cases) {
        const EntryResult r =
            entryOf(c.fen, c.line, [&] { mainSearch.driver.iterationDepth = int8_t(c.iterationDepth); });
        EXPECT_EQ(r.extensions, c.extensions) << c.name;
        EXPECT_EQ(r.recapture, c.extensions) << c.name;
    }
}

TEST_F(ExtensionTest, FourthCaptureOnOneSquareMatchesTheFirst) {
    // Nxd5 Nxd5 Nxd5 exd5: with the ordinary recapture rule spent (the
    // previous ply was extended), the last capture still matches the first
    // one on the square, unless the ply before that was extended as well.
    const char* const fen = "4k2b/8/1n2p3/3n4/5N2/2N5/7B/4K3 w - - 0 1";
    const std::initializer_list<const char*> line = {"c3d5", "b6d5", "f4d5", "e6d5"};
    EXPECT_EQ(entryOf(fen, line).extensions, 1);
    const EntryResult matched = entryOf(fen, line, [] { mainSearch.searchState.recaptureExtended[4] = 1; });
    EXPECT_EQ(matched.extensions, 1);
    EXPECT_EQ(matched.recapture, 1);
    const EntryResult spent = entryOf(fen, line, [] {
        mainSearch.searchState.recaptureExtended[4] = 1;
        mainSearch.searchState.recaptureExtended[3] = 1;
    });
    EXPECT_EQ(spent.extensions, 0);
}

TEST_F(ExtensionTest, TwoEqualCapturesOnDifferentSquares) {
    // Nxd5 and Nxf4: a knight for a knight elsewhere.
    const char* const fen = "4k3/8/4n3/3n4/5N2/2N5/8/4K3 w - - 0 1";
    const EntryResult r = entryOf(fen, {"c3d5", "e6f4"});
    EXPECT_EQ(r.extensions, 1);
    EXPECT_EQ(r.recapture, 1);
    EXPECT_EQ(entryOf(fen, {"c3d5", "e6f4"}, [] { mainSearch.searchState.recaptureExtended[2] = 1; }).extensions, 0);
    // A pawn for a pawn is not enough.
    EXPECT_EQ(entryOf("4k3/8/8/3p1p2/4P1P1/8/8/4K3 w - - 0 1", {"e4d5", "f5g4"}).extensions, 0);
}

TEST_F(ExtensionTest, RestrictedRecaptureBeyondTheLimit) {
    // At the limit only an even recapture after an unextended ply counts,
    // and only up to twice the iteration depth.
    const EntryResult r = entryOf(KnightTrade, {"c3d5", "b6d5"}, [] { mainSearch.searchState.extensionLimit = 3; });
    EXPECT_EQ(r.extensions, 1);
    const EntryResult late = entryOf(KnightTrade, {"c3d5", "b6d5"}, [] {
        mainSearch.searchState.extensionLimit = 3;
        mainSearch.driver.iterationDepth = 1;
    });
    EXPECT_EQ(late.extensions, 0);
    const EntryResult afterExtension = entryOf(KnightTrade, {"c3d5", "b6d5"}, [] {
        mainSearch.searchState.extensionLimit = 3;
        mainSearch.searchState.extensionCount[2] = 1;
    });
    EXPECT_EQ(afterExtension.extensions, 0);
}

TEST_F(ExtensionTest, TakingTheLastPieceEntersAPawnEnding) {
    struct Case {
        const char* fen;
        int extensions;
    };
    const Case cases[] = {
        {"4k3/8/8/3n4/4P3/8/8/4K3 w - - 0 1", 1},    // balance -100
        {"4k3/ppp5/8/3n4/4P3/8/8/4K3 w - - 0 1", 0}, // balance 200
        {"4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", 0},    // a pawn taken
    };
    for (const Case& c : cases) {
        const EntryResult r = entryOf(c.fen, {"e4d5"});
        EXPECT_EQ(r.extensions, c.extensions) << c.fen;
        EXPECT_EQ(r.recapture, 0) << c.fen;
    }
}

// ---- Queen approach -----------------------------------------------------------------------

TEST_F(ExtensionTest, QueenNextToTheKingThatCannotBeTaken) {
    struct Case {
        const char* fen;
        const char* move;
        int limit;
        int extensions;
        bool check;
    };
    const Case cases[] = {
        {"7k/p7/8/8/8/5Q2/8/K7 w - - 0 1", "f3f7", 10, 1, false},
        {"7k/p7/8/8/8/6Q1/8/K7 w - - 0 1", "g3g6", 10, 1, false},
        {"7k/p7/r7/8/8/6Q1/8/2K5 w - - 0 1", "g3g6", 10, 0, false},  // the rook takes it
        {"7k/p7/8/8/8/5Q2/8/K7 w - - 0 1", "f3f7", 2, 0, false},    // at the limit
        {"7k/p7/8/8/8/5Q2/8/K7 w - - 0 1", "f3f6", 10, 1, true},    // the check's extension only
        {"7k/p7/8/8/8/5Q2/8/K7 w - - 0 1", "f3f5", 10, 0, false},   // too far
    };
    for (const Case& c : cases) {
        const EntryResult r =
            entryOf(c.fen, {c.move}, [&] { mainSearch.searchState.extensionLimit = int8_t(c.limit); });
        EXPECT_EQ(r.extensions, c.extensions) << c.fen << " " << c.move;
        EXPECT_EQ((r.flags & InCheck) != 0, c.check) << c.fen << " " << c.move;
    }
}

// ---- Pawn advance ---------------------------------------------------------------------------

TEST_F(ExtensionTest, AdvancedSafePawnExtendsWhenTheScoreHoldsUp) {
    struct Case {
        const char* fen;
        const char* move;
        int limit;
        int threshold;
        int extensions;
        bool pushFlag;
    };
    const Case cases[] = {
        {"4k3/8/8/4P3/8/8/8/4K3 w - - 0 1", "e5e6", 10, -9999, 1, true},
        {"4k3/8/8/4P3/8/8/8/4K3 w - - 0 1", "e5e6", 10, 9999, 0, false},
        {"4k3/8/4P3/8/8/8/8/K7 w - - 0 1", "e6e7", 10, -9999, 1, true},             // 7th rank
        {"4k3/4p3/8/4P3/8/8/8/4K3 w - - 0 1", "e5e6", 10, -9999, 0, false},         // blocked
        {"4k3/3p1p2/8/3PP3/8/8/8/4K3 w - - 0 1", "e5e6", 10, -9999, 0, false},     // 2 attackers, 1 defender
        {"4k3/3p4/8/3PP3/8/8/8/4K3 w - - 0 1", "e5e6", 10, -9999, 1, true},         // 1 attacker, 1 defender
        // At the limit the flag is kept even when the score refuses the ply.
        {"4k3/8/8/4P3/8/8/8/4K3 w - - 0 1", "e5e6", 2, 9999, 0, true},
        {"4k3/8/8/4P3/8/8/8/4K3 w - - 0 1", "e5e6", 2, -9999, 1, true},
    };
    for (const Case& c : cases) {
        const EntryResult r = entryOf(c.fen, {c.move}, [&] {
            mainSearch.searchState.extensionLimit = int8_t(c.limit);
            mainSearch.searchValues.rootThreshold[0] = int16_t(c.threshold);
        });
        EXPECT_EQ(r.extensions, c.extensions) << c.fen << " limit " << c.limit;
        EXPECT_EQ((r.flags & PawnPush) != 0, c.pushFlag) << c.fen << " limit " << c.limit;
    }
}

TEST_F(ExtensionTest, SafePawnRanksForBothColours) {
    setFen("4k3/8/8/8/8/8/3p4/4K3 b - - 0 1");
    EXPECT_TRUE(mainSearch.safePawn(square("d2"), White, Black));  // black's 7th rank
    setFen("4k3/8/8/8/8/3p4/8/4K3 b - - 0 1");
    EXPECT_TRUE(mainSearch.safePawn(square("d3"), White, Black));
    setFen("4k3/8/8/8/8/3p4/3P4/4K3 b - - 0 1");
    EXPECT_FALSE(mainSearch.safePawn(square("d3"), White, Black));  // blocked
    setFen("4k3/8/8/8/8/3p4/2P1P3/4K3 b - - 0 1");
    EXPECT_FALSE(mainSearch.safePawn(square("d3"), White, Black));  // two attackers, no defender
    setFen("4k3/8/8/3p4/8/8/8/4K3 b - - 0 1");
    EXPECT_FALSE(mainSearch.safePawn(square("d5"), White, Black));  // not advanced
}

// ---- Interposition and horizon -------------------------------------------------------------

TEST_F(ExtensionTest, UndefendedInterpositionExtends) {
    // The rook checks along the e-file; the knight blocks on e4.
    const EntryResult undefended = entryOf("4k3/pp6/8/8/8/2n5/8/R4K2 w - - 0 1", {"a1e1", "c3e4"});
    EXPECT_EQ(undefended.extensions, 1);
    const EntryResult defended = entryOf("4k3/p7/8/5p2/8/2n5/8/R4K2 w - - 0 1", {"a1e1", "c3e4"});
    EXPECT_EQ(defended.extensions, 0);
    const EntryResult ahead = entryOf("4k3/8/8/8/8/2n5/8/R4K2 w - - 0 1", {"a1e1", "c3e4"});
    EXPECT_EQ(ahead.extensions, 0);  // balance 210 for the checking side
}

TEST_F(ExtensionTest, EvasionAtTheHorizonGetsOneMorePly) {
    // The block on e4 is defended, so only the horizon rule can extend.
    const EntryResult blocked = entryOf("4k3/p7/8/5p2/8/2n5/8/R4K2 w - - 0 1", {"a1e1", "c3e4"}, {}, 0);
    EXPECT_EQ(blocked.extensions, 1);
    // Taking the checking rook is no reason to look further.
    const EntryResult taken = entryOf("4k3/p7/8/8/8/8/8/1N2RK2 w - - 0 1", {"e1e7", "e8e7"}, {}, 0);
    EXPECT_EQ(taken.extensions, 0);
    // Nor is a window that already needs a win.
    const EntryResult high = entryOf("4k3/p7/8/5p2/8/2n5/8/R4K2 w - - 0 1", {"a1e1", "c3e4"}, {}, 0, 1);
    EXPECT_EQ(high.extensions, 0);
}

TEST_F(ExtensionTest, EvasionBeyondTheLimitNeedsARunOfChecks) {
    // Ply 9 after waiting moves, Re1+ and the defended block Ne4. Beyond the
    // extension limit the evasion is extended only when the checked side had
    // to answer checks at plies 2, 4 and 6 as well and more than three in all.
    struct Case {
        const char* name;
        int limit;
        bool earlierChecks;
        int checkCount;
        int extensions;
    };
    const Case cases[] = {
        {"run of checks", 4, true, 4, 1},
        {"no earlier checks", 4, false, 4, 0},
        {"three checks only", 4, true, 3, 0},
        {"below the limit", 10, false, 1, 1},
    };
    for (const Case& c : cases) {
        const EntryResult r = entryOf(
            "4k3/p7/8/5p2/8/2n5/8/R4K2 w - - 0 1",
            {"f1g1", "a7a6", "g1f1", "a6a5", "f1g1", "a5a4", "a1e1", "c3e4"},
            [&] {
                mainSearch.searchState.extensionLimit = int8_t(c.limit);
                mainSearch.searchState.checkCount[8] = int8_t(c.checkCount);
                if (c.earlierChecks)
                    for (int q : {2, 4, 6}) mainSearch.searchState.nodeFlags[q] |= InCheck;
            },
            0);
        EXPECT_EQ(r.extensions, c.extensions) << c.name;
    }
}

// ---- Perpetual check ---------------------------------------------------------------------

class PerpetualTest : public SearchHarness {
protected:
    // A node at ply 20 after `checks` evaded checks at the odd plies below it,
    // the last five given by one piece hopping on. Returns the score and
    // leaves nodesAtNode.
    int nodeAfterChecks(const char* fen, int checks, int alpha, bool chained, bool captures) {
        setFen(fen);
        prepareSearch(White, 10);
        const PositionSnapshot before = PositionSnapshot::take();
        const int p = 20, G = 40;
        mainSearch.pos.gameCount = G;
        mainSearch.pos.lastIrreversible = G - 2;  // no repetition scan
        for (int i = G - 19; i <= G; ++i) mainSearch.gameHistory[i] = GameEntry{};
        // Checking moves at G-9, G-7, ..., G-1, each starting where the last ended.
        for (int k = 9, sq = 0; k >= 1; k -= 2, sq += 9)
            mainSearch.gameHistory[G - k].move = moveKeyOf(sq, sq + 9);
        if (!chained) mainSearch.gameHistory[G - 5].move = moveKeyOf(63, 62);
        for (int q = p - 1; q >= 1 && q > p - 1 - 2 * checks; q -= 2) {
            mainSearch.searchState.nodeFlags[q] = InCheck;
            mainSearch.searchState.captureMark[q] = 0;
        }
        if (captures) mainSearch.searchState.captureMark[p - 5] = 10;
        mainSearch.searchState.checkCount[p - 1] = int8_t(checks);
        mainSearch.pos.ply = int8_t(p);
        const uint32_t nodes = mainSearch.nodeCount;
        const int v = mainSearch.search(White, 2, alpha, 300, 0, 0);
        nodesAtNode = mainSearch.nodeCount - nodes;
        mainSearch.pos.ply = 1;
        mainSearch.pos.gameCount = before.gameCount;
        mainSearch.pos.lastIrreversible = before.lastIrreversible;
        before.expectUnchanged("perpetual check");
        return v;
    }
};

const char* const RookUp = "4k3/8/8/8/8/2n5/2q5/R3K2R w - - 0 1";
const char* const QueenOnly = "4k3/8/q7/8/8/8/8/4K2R w - - 0 1";

TEST_F(PerpetualTest, SevenEvadedChecksByOnePieceAreADraw) {
    EXPECT_EQ(nodeAfterChecks(RookUp, 7, -100, true, false), 0);
    EXPECT_EQ(nodesAtNode, 0u);
}

TEST_F(PerpetualTest, NotADrawWhenAnyConditionFails) {
    struct Case {
        int checks, alpha;
        bool chained, captures;
    };
    for (const Case c : {Case{6, -100, true, false}, Case{7, 1, true, false}, Case{7, -100, false, false},
                         Case{7, -100, true, true}}) {
        nodeAfterChecks(RookUp, c.checks, c.alpha, c.chained, c.captures);
        EXPECT_GT(nodesAtNode, 0u) << c.checks << " " << c.alpha << " " << c.chained << " " << c.captures;
    }
}

TEST_F(PerpetualTest, LoneQueenNeedsTenChecks) {
    nodeAfterChecks(QueenOnly, 7, -100, true, false);
    EXPECT_GT(nodesAtNode, 0u);
    EXPECT_EQ(nodeAfterChecks(QueenOnly, 10, -100, true, false), 0);
    EXPECT_EQ(nodesAtNode, 0u);
}

// ---- Re-search tests -----------------------------------------------------------------------

TEST_F(ExtensionTest, SingularMoveIsSearchedOnePlyDeeper) {
    struct Case {
        const char* fen;
        uint32_t expected;
    };
    // One rook can take the queen: nothing else comes near. With two rooks
    // able to take it, the other capture cancels the re-search.
    for (const Case c : {Case{"4k3/p7/8/3q4/8/8/3R4/4K3 b - - 0 1", 1},
                         Case{"4k3/p7/8/R2q4/8/8/3R4/4K3 b - - 0 1", 0}}) {
        setFen(c.fen);
        prepareSearch(Black, 8);
        searchAfterLine({"a7a6"}, 6, 300, 9999);
        EXPECT_EQ(mainSearch.searchValues.singularReSearches[2], c.expected) << c.fen;
        EXPECT_EQ(mainSearch.searchValues.threatReSearches[2], 0u) << c.fen;
    }
}

TEST_F(ExtensionTest, MateThreatSendsAlphaRaisingMovesDeeper) {
    // Black threatens Ra1 mate; white's null move shows it, so the move that
    // raises alpha is searched again one ply deeper.
    setFen("r5k1/1B3ppp/8/8/3N4/8/5PPP/6K1 b - - 0 1");
    prepareSearch(Black, 8);
    searchAfterLine({"h7h6"}, 4, -9999, 9999);
    EXPECT_GT(mainSearch.searchValues.threatReSearches[2], 0u);
    EXPECT_TRUE(mainSearch.searchState.nodeFlags[2] & MateThreat);
    // The root move that allowed the threat carries the mark for the driver.
    const Move* rootMoveMarked = rootMove(square("h7"), square("h6"));
    ASSERT_NE(rootMoveMarked, nullptr);
    EXPECT_TRUE(rootMoveMarked->flags & FlagThreat);
}

TEST_F(ExtensionTest, KnownThreatEndsTheFirstPlyOfAReducedSearch) {
    struct Case {
        uint8_t entryFlags;
        bool belowReducedSearch;
        bool endsAtAlpha;
    };
    for (const Case c : {Case{BoundUpper | HashThreat, true, true}, Case{BoundUpper | HashMateThreat, true, true},
                         Case{BoundUpper | HashThreat, false, false}, Case{BoundUpper, true, false}}) {
        setFen(ManyPiecesForThreats);
        prepareSearch(White, 8);
        const int v = searchAfterLine({"a2a3"}, 3, -40, 60, 0, 0, [&] {
            HashEntry& e = hashEntryAt(Black, mainSearch.pos.hashKey & hashTables.mask);
            e.lock = mainSearch.pos.hashLock;
            e.move = 0;
            e.score = -5000;  // an upper bound far below: no cutoff at -40
            e.flags = c.entryFlags;
            e.depth = 1;
            e.age = hashTables.hashAge;
            if (c.belowReducedSearch) mainSearch.searchState.threatPly[2] = 1;
        });
        if (c.endsAtAlpha) {
            EXPECT_EQ(v, -40) << int(c.entryFlags);
            EXPECT_EQ(nodesAtNode, 0u) << int(c.entryFlags);
        } else {
            EXPECT_GT(nodesAtNode, 0u) << int(c.entryFlags);
        }
        if (c.entryFlags & HashThreat) {
            EXPECT_TRUE(mainSearch.searchState.nodeFlags[2] & Threat);
        }
        if (c.entryFlags & HashMateThreat) {
            EXPECT_TRUE(mainSearch.searchState.nodeFlags[2] & MateThreat);
        }
    }
}

TEST_F(ExtensionTest, NoReSearchNearTheExtensionLimit) {
    setFen("r5k1/1B3ppp/8/8/3N4/8/5PPP/6K1 b - - 0 1");
    prepareSearch(Black, 8);
    searchAfterLine({"h7h6"}, 4, -9999, 9999, 0, 0, [] { mainSearch.searchState.extensionLimit = 4; });
    EXPECT_EQ(mainSearch.searchValues.threatReSearches[2], 0u);
    EXPECT_EQ(mainSearch.searchValues.singularReSearches[2], 0u);
}

}  // namespace
}  // namespace brennik::test
