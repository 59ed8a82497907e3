// Pawn structure: each file flag on a position that isolates its rule, the
// static scores where a rule is easy to get wrong (isolated and doubled
// charges, the fianchetto exception, the isolated-count penalty, passed files
// adding nothing), the shelter counts, the file range, the majority terms
// and the pawn table returning exactly what a computation does.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/board.h"
#include "search/search_fixture.h"
#include "shell/mainsearch.h"

namespace brennik::test {

namespace {

int fileOfName(char f) { return f - 'a'; }

bool sameStructure(const PawnStructure& a, const PawnStructure& b) {
    return std::memcmp(a.PawnFileFlags, b.PawnFileFlags, sizeof a.PawnFileFlags) == 0 &&
           a.PassedPawnFlags == b.PassedPawnFlags &&
           std::memcmp(a.PawnFileRange, b.PawnFileRange, sizeof a.PawnFileRange) == 0 &&
           std::memcmp(a.KingShelter, b.KingShelter, sizeof a.KingShelter) == 0;
}

}  // namespace

class PawnStructureTest : public SearchTest {
protected:
    void probe(const std::string& fen) {
        setFen(fen);
        mainSearch.clearPawnTable();
        mainSearch.probePawnStructure();
    }
    uint16_t flags(int c, char file) const { return mainSearch.pawnStructure.PawnFileFlags[c][fileOfName(file)]; }
    // White's static score straight from the structure, majorities aside.
    int whiteStatic(const std::string& fen) {
        probe(fen);
        return mainSearch.PawnTable[mainSearch.pos.pawnHash & PawnTableMask].whiteScore;
    }
};

TEST_F(PawnStructureTest, RankQueries) {
    setFen("4k3/2p5/2p5/8/2P5/8/2P1P3/4K3 w - - 0 1");
    EXPECT_EQ(mainSearch.frontPawnRank(White, 2), 3);
    EXPECT_EQ(mainSearch.rearPawnRank(White, 2), 1);
    EXPECT_EQ(mainSearch.frontPawnSquare(White, 2), square("c4"));
    EXPECT_EQ(mainSearch.frontPawnRank(Black, 2), 5);  // black's most advanced is its lowest
    EXPECT_EQ(mainSearch.rearPawnRank(Black, 2), 6);
    EXPECT_EQ(mainSearch.frontPawnRank(White, 4), 1);   // a single pawn
    EXPECT_EQ(mainSearch.rearPawnRank(White, 4), 1);
    EXPECT_EQ(mainSearch.frontPawnRank(White, 3), 0);   // no pawn
    EXPECT_EQ(mainSearch.frontPawnSquare(Black, 3), 3);
}

TEST_F(PawnStructureTest, EachFlagRule) {
    struct Case {
        const char* fen;
        int side;
        char file;
        uint16_t set, clear;
        const char* why;
    } cases[] = {
        {"4k3/8/8/8/8/4P3/4P3/4K3 w - - 0 1", White, 'e', PawnDoubled | PawnIsolated, 0, "doubled, isolated"},
        {"4k3/8/8/8/8/3P4/8/4K3 w - - 0 1", White, 'd', PawnIsolated | PawnPassed, PawnDoubled, "isolated passer"},
        {"4k3/8/8/2p1p3/2P5/3P4/8/4K3 w - - 0 1", White, 'd', PawnBackward | PawnBackwardTwice, PawnIsolated,
         "backward, d4 attacked twice"},
        {"4k3/8/8/4p3/2P5/3P4/8/4K3 w - - 0 1", White, 'd', PawnBackward, PawnBackwardTwice, "backward once"},
        {"4k3/8/8/3p1p2/5P2/8/4P3/4K3 w - - 0 1", White, 'e', PawnBackward | PawnBackwardTwice | PawnDominated,
         PawnBlocked, "two squares ahead held twice"},
        {"4k3/8/8/4P3/8/8/8/4K3 w - - 0 1", White, 'e', PawnPassed, PawnFreePath, "passed"},
        {"4k3/3p4/8/8/4P3/8/8/4K3 w - - 0 1", White, 'e', 0, PawnPassed, "e6 attacked: not passed"},
        {"4k3/8/8/4p3/4P3/8/8/4K3 w - - 0 1", White, 'e', PawnBlocked, PawnLever, "blocked"},
        {"4k3/8/4p3/4P3/3P4/8/8/4K3 w - - 0 1", White, 'e', PawnBlocked | PawnLever, 0, "d4-d5 frees e5"},
        {"4k3/3p4/4p3/4P3/3P4/8/8/4K3 w - - 0 1", White, 'e', PawnBlocked, PawnLever, "e6 protected: no lever"},
        {"4k3/8/8/8/4P3/8/8/4K3 w - - 0 1", White, 'e', PawnUnprotected, 0, "unprotected"},
        {"4k3/8/8/8/4P3/3P4/8/4K3 w - - 0 1", White, 'e', 0, PawnUnprotected, "protected by d3"},
        {"4k3/8/8/8/3PP3/8/8/4K3 w - - 0 1", White, 'e', PawnUnsupported | PawnDuo | PawnUnprotected, 0,
         "duo nobody can protect"},
        {"4k3/8/8/8/4P3/8/3P4/4K3 w - - 0 1", White, 'e', PawnUnprotected, PawnUnsupported | PawnDuo,
         "d2-d3 can protect e4"},
        {"4k3/4p3/8/8/4P3/8/8/4K3 w - - 0 1", White, 'e', PawnFreePath, PawnPassed, "free up to e7"},
        {"4k3/3pp3/8/8/4P3/8/8/4K3 w - - 0 1", White, 'e', 0, PawnFreePath, "e6 held by d7"},
        {"4k3/8/8/5p2/8/3PP3/8/4K3 w - - 0 1", White, 'e', PawnWeakAdvance, PawnBackward, "support only on e4"},
        {"4k3/8/8/3p1p2/8/3PP3/8/4K3 w - - 0 1", White, 'e', PawnBackward, PawnWeakAdvance,
         "e4 attacked twice"},
        {"4k3/8/8/3p1p2/8/4P3/8/4K3 w - - 0 1", White, 'e', PawnDominated | PawnIsolated, 0, "dominated"},
        {"4k3/8/8/3p4/8/8/8/4K3 w - - 0 1", White, 'e', 0, 0xFFFF, "no pawn, no flags"},
        // Black mirrors white.
        {"4k3/4p3/4p3/8/8/8/8/4K3 b - - 0 1", Black, 'e', PawnDoubled | PawnIsolated, 0, "black doubled"},
        {"4k3/8/3p4/2p5/2P1P3/8/8/4K3 b - - 0 1", Black, 'd', PawnBackward | PawnBackwardTwice, PawnIsolated,
         "black backward"},
        {"4k3/8/8/3p4/4p3/4P3/8/4K3 b - - 0 1", Black, 'e', PawnBlocked | PawnLever, 0, "black lever"},
    };
    for (const Case& c : cases) {
        probe(c.fen);
        const uint16_t f = flags(c.side, c.file);
        EXPECT_EQ(f & c.set, c.set) << c.why << " flags " << std::hex << f;
        EXPECT_EQ(f & c.clear, 0) << c.why << " flags " << std::hex << f;
    }
}

TEST_F(PawnStructureTest, PassedSummaryAndDuoOnBothFiles) {
    probe("4k3/8/8/8/3PP3/8/p7/4K3 w - - 0 1");
    EXPECT_EQ(mainSearch.pawnStructure.PassedPawnFlags, 3);
    EXPECT_TRUE(flags(White, 'd') & PawnDuo);
    EXPECT_TRUE(flags(White, 'e') & PawnDuo);
    probe("4k3/pppppppp/8/8/8/8/PPPPPPPP/4K3 w - - 0 1");
    EXPECT_EQ(mainSearch.pawnStructure.PassedPawnFlags, 0);
}

TEST_F(PawnStructureTest, IsolatedAndDoubledCharges) {
    // An a-pawn isolated costs 7, a d-pawn 14 (file base and square bonus
    // aside: a3 is -4 + 1, d3 is 4 - 4). Black pawns ahead keep them from
    // being passed.
    EXPECT_EQ(whiteStatic("4k3/8/p7/8/8/P7/8/4K3 w - - 0 1"), -3 - 7);
    EXPECT_EQ(whiteStatic("4k3/8/3p4/8/8/3P4/8/4K3 w - - 0 1"), 0 - 14);
    // Doubled and isolated on the a-file: 24 + 14.
    EXPECT_EQ(whiteStatic("4k3/8/p7/8/8/P7/P7/4K3 w - - 0 1"), -3 - 24 - 14);
    // g2/g3 behind f2 is not charged as doubled; beside h2 it is.
    EXPECT_EQ(whiteStatic("4k3/5pp1/8/8/8/6P1/5PP1/4K3 w - - 0 1"), 0 + 2);
    EXPECT_EQ(whiteStatic("4k3/6pp/8/8/8/6P1/6PP/4K3 w - - 0 1"), -4 + 2 - 24);
}

TEST_F(PawnStructureTest, IsolatedFilesCostMoreTogether) {
    const int a = whiteStatic("4k3/8/p7/8/8/P7/8/4K3 w - - 0 1");
    const int c = whiteStatic("4k3/8/2p5/8/8/2P5/8/4K3 w - - 0 1");
    const int e = whiteStatic("4k3/8/4p3/8/8/4P3/8/4K3 w - - 0 1");
    EXPECT_EQ(whiteStatic("4k3/8/p1p5/8/8/P1P5/8/4K3 w - - 0 1"), a + c - 12);
    EXPECT_EQ(whiteStatic("4k3/8/p1p1p3/8/8/P1P1P3/8/4K3 w - - 0 1"), a + c + e - 27);
    // A passed file adds nothing itself but still counts as isolated.
    EXPECT_EQ(whiteStatic("4k3/8/p7/8/8/P3P3/8/4K3 w - - 0 1"), a - 12);
}

TEST_F(PawnStructureTest, ShelterCounts) {
    struct Case {
        const char* fen;
        int wq, wk, bq, bk;
    } cases[] = {
        {"4k3/ppp2ppp/8/8/8/8/PPP2PPP/4K3 w - - 0 1", 0, 0, 0, 0},
        // g3 costs 3; no pawns on the queen wing cost 14 + 5, 14 + 5, 8 + 5.
        {"4k3/5ppp/8/8/8/6P1/5P1P/4K3 w - - 0 1", 51, 3, 51, 0},
        // A bare king wing: f 2 + 1, g 14 + 4, h 14 + 4, three open files 9.
        {"4k3/ppp5/8/8/8/8/PPP5/4K3 w - - 0 1", 0, 48, 0, 48},
        // Black pawns in white's king wing: g3 and h4 count on their files
        // (5 - 2, 5 - 3) and as deep pawns (6, 4); f5 is not yet close
        // enough. Black's own wing: f5 costs 1, the moved g- and h-pawns 5 + 3
        // beside it and 10 + 2 and 10 on their files.
        {"4k3/8/8/5p2/7p/6p1/5PPP/4K3 w - - 0 1", 51, 3 + 2 + 6 + 4, 51, 1 + 5 + 3 + 10 + 2 + 10},
    };
    for (const Case& c : cases) {
        probe(c.fen);
        EXPECT_EQ(mainSearch.pawnStructure.KingShelter[White][0], c.wq) << c.fen;
        EXPECT_EQ(mainSearch.pawnStructure.KingShelter[White][1], c.wk) << c.fen;
        EXPECT_EQ(mainSearch.pawnStructure.KingShelter[Black][0], c.bq) << c.fen;
        EXPECT_EQ(mainSearch.pawnStructure.KingShelter[Black][1], c.bk) << c.fen;
    }
}

TEST_F(PawnStructureTest, FileRangeAfterComputationAndHit) {
    probe("4k3/8/8/8/8/8/1P4P1/4K3 w - - 0 1");
    EXPECT_EQ(mainSearch.pawnStructure.PawnFileRange[White][0], 1);
    EXPECT_EQ(mainSearch.pawnStructure.PawnFileRange[White][1], 6);
    EXPECT_EQ(mainSearch.pawnStructure.PawnFileRange[Black][0], -1);
    EXPECT_EQ(mainSearch.pawnStructure.PawnFileRange[Black][1], -1);
    mainSearch.pawnStructure.PawnFileRange[White][0] = mainSearch.pawnStructure.PawnFileRange[White][1] = -1;
    mainSearch.probePawnStructure();  // a hit
    EXPECT_EQ(mainSearch.pawnStructure.PawnFileRange[White][0], 1);
    EXPECT_EQ(mainSearch.pawnStructure.PawnFileRange[White][1], 6);
    EXPECT_EQ(mainSearch.pawnStructure.PawnFileRange[Black][0], -1);
}

TEST_F(PawnStructureTest, MajorityTermsAreAddedAfterEveryProbe) {
    // Two pawns against one on the a- and b-files, no black piece: 1 + 1 + 30.
    probe("4k3/1p6/8/8/8/8/PP6/4K3 w - - 0 1");
    const int fromTable = mainSearch.PawnTable[mainSearch.pos.pawnHash & PawnTableMask].whiteScore;
    EXPECT_EQ(mainSearch.evalState.PawnScore[White] - fromTable, 32);
    mainSearch.probePawnStructure();
    EXPECT_EQ(mainSearch.evalState.PawnScore[White] - fromTable, 32);
    // A black c-pawn ahead of white's b-pawn holds the majority back.
    probe("4k3/1p6/2p5/8/8/8/PP6/4K3 w - - 0 1");
    EXPECT_EQ(mainSearch.evalState.PawnScore[White],
              mainSearch.PawnTable[mainSearch.pos.pawnHash & PawnTableMask].whiteScore);
    // Black on the king wing: 30 + 14 - 6 - 6.
    probe("4k3/6pp/8/8/8/8/7P/4K3 b - - 0 1");
    EXPECT_EQ(mainSearch.evalState.PawnScore[Black] -
                  mainSearch.PawnTable[mainSearch.pos.pawnHash & PawnTableMask].blackScore,
              32);
}

TEST_F(PawnStructureTest, OneWingOnlyCostsTheSideWithMorePawns) {
    probe("4k3/5ppp/8/8/8/7P/5PPP/4K3 w - - 0 1");
    const PawnEntry& e = mainSearch.PawnTable[mainSearch.pos.pawnHash & PawnTableMask];
    // White's extra h3 pawn: its own file terms and the 20.
    setFen("4k3/5ppp/8/8/8/7P/5PPP/4K3 w - - 0 1");
    mainSearch.pawnStructure = PawnStructure{};
    const int own = mainSearch.evaluatePawns(White);
    EXPECT_EQ(e.whiteScore, own - 20);
    EXPECT_EQ(e.blackScore, mainSearch.evaluatePawns(Black));
}

TEST_F(PawnStructureTest, TableHitEqualsComputation) {
    const char* fens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "4k3/pp3ppp/2p5/3P4/8/2P3P1/P4P1P/4K3 w - - 0 1",
    };
    for (const char* fen : fens) {
        probe(fen);
        const PawnStructure computed = mainSearch.pawnStructure;
        const int16_t w = mainSearch.evalState.PawnScore[White], b = mainSearch.evalState.PawnScore[Black];
        const uint64_t hits = mainSearch.pawnTableStats.hits;
        mainSearch.pawnStructure = PawnStructure{};
        mainSearch.evalState.PawnScore[White] = mainSearch.evalState.PawnScore[Black] = 0;
        mainSearch.probePawnStructure();
        EXPECT_EQ(mainSearch.pawnTableStats.hits, hits + 1);
        EXPECT_TRUE(sameStructure(computed, mainSearch.pawnStructure)) << fen;
        EXPECT_EQ(mainSearch.evalState.PawnScore[White], w) << fen;
        EXPECT_EQ(mainSearch.evalState.PawnScore[Black], b) << fen;
    }
}

TEST_F(PawnStructureTest, ClearedTableAndPawnlessPositionsMiss) {
    probe("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
    mainSearch.clearPawnTable();
    const uint64_t hits = mainSearch.pawnTableStats.hits;
    mainSearch.probePawnStructure();
    EXPECT_EQ(mainSearch.pawnTableStats.hits, hits);
    setFen("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    ASSERT_EQ(mainSearch.pos.pawnHash, 0u);
    mainSearch.probePawnStructure();
    mainSearch.probePawnStructure();
    EXPECT_EQ(mainSearch.pawnTableStats.hits, hits);
    EXPECT_EQ(mainSearch.evalState.PawnScore[White], 0);
}

TEST_F(PawnStructureTest, AdvanceTablesMirror) {
    for (int s = 0; s < 64; ++s) EXPECT_EQ(PawnAdvanceTable[White][s], PawnAdvanceTable[Black][s ^ 56]) << s;
    EXPECT_EQ(PawnAdvanceTable[White][square("d2")], -6);
    EXPECT_EQ(PawnAdvanceTable[Black][square("d7")], -6);
}

}  // namespace brennik::test
