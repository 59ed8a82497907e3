// Attack maps and the terms judged against them: attack words and control
// weights, the king zones, pins through pawns, x-ray records, discoveries
// and batteries, mobility, the loose-piece values and the dynamic pawn terms
// in both variants.
#include <gtest/gtest.h>

#include "board/board.h"
#include "eval/attackmaps.h"
#include "search/search_fixture.h"
#include "shell/mainsearch.h"

namespace brennik::test {

class AttackMapTest : public SearchTest {
protected:
    // The maps as the full evaluation builds them for the side to move.
    void build(const std::string& fen) {
        setFen(fen);
        const int side = mainSearch.pos.sideToMove;
        EvalState& ev = mainSearch.evalState;
        ev.GameStage = int8_t(stageOf(mainSearch.pos.pieceMaterial[White] + mainSearch.pos.pieceMaterial[Black]));
        for (int c = 0; c < 2; ++c) {
            ev.ControlScore[c] = ev.LooseMaterialScore[c] = 0;
            mainSearch.attackMaps.HangingCount[c] = mainSearch.attackMaps.WeakPawnCount[c] =
                mainSearch.attackMaps.DarkPawnCount[c] = 0;
            mainSearch.attackMaps.KingZoneCount[c] = 0;
        }
        mainSearch.attackMaps.SideToMove = int8_t(side);
        mainSearch.clearPawnTable();
        mainSearch.probePawnStructure();
        mainSearch.resetAttackMaps();
        mainSearch.buildAttackMap(side);
        mainSearch.buildAttackMap(side ^ 1);
    }
    static uint16_t word(int c, const char* s) { return mainSearch.attackMaps.AttackMap[c][square(s)]; }
    static int pinOf(const char* s) { return mainSearch.attackMaps.PinInfo[square(s)]; }
};

TEST_F(AttackMapTest, SquareAttackedTwiceCountsAndKinds) {
    // d5: the knight on c3 and the bishop on a8.
    build("B3k3/8/8/8/8/2N5/8/4K3 w - - 0 1");
    EXPECT_EQ(word(White, "d5"), uint16_t(ControlKnight | ControlBishop | 2));
    const int both = mainSearch.evalState.ControlScore[White];
    EXPECT_GT(int16_t(word(White, "d5")), int16_t(ControlBishop));  // a knight or bishop attacks
    EXPECT_LT(int16_t(word(White, "a1")), int16_t(ControlRook));    // nothing there

    // The control weight of d5 (3) counts once per attacker: the two pieces
    // together score what they score apart.
    build("4k3/8/8/8/8/2N5/8/4K3 w - - 0 1");
    const int knight = mainSearch.evalState.ControlScore[White];
    build("B3k3/8/8/8/8/8/8/4K3 w - - 0 1");
    EXPECT_EQ(both, knight + mainSearch.evalState.ControlScore[White]);
    // The knight on c3: its own square 1, then a2 0, a4 1, b1 0, b5 2, d1 0,
    // d5 3, e2 1, e4 2.
    EXPECT_EQ(knight, 1 + 0 + 1 + 0 + 2 + 0 + 3 + 1 + 2);
}

TEST_F(AttackMapTest, KingsAttacksAndZones) {
    build("7k/8/8/8/4K3/8/8/8 w - - 0 1");
    EXPECT_EQ(mainSearch.attackMaps.KingZoneCount[White], 8);
    EXPECT_EQ(mainSearch.attackMaps.KingZoneCount[Black], 3);
    EXPECT_EQ(word(White, "d5"), uint16_t(ControlKing | 1));
    EXPECT_EQ(word(Black, "g7"), uint16_t(ControlKing | 1));
    EXPECT_EQ(word(White, "e4"), 0);
    bool seen[64] = {};
    for (int i = 1; i <= mainSearch.attackMaps.KingZoneCount[White]; ++i)
        seen[mainSearch.attackMaps.KingZone[White][i]] = true;
    for (const char* s : {"d3", "e3", "f3", "d4", "f4", "d5", "e5", "f5"}) EXPECT_TRUE(seen[square(s)]) << s;
    // A second build starts the zones afresh.
    mainSearch.resetAttackMaps();
    EXPECT_EQ(mainSearch.attackMaps.KingZoneCount[White], 8);
}

TEST_F(AttackMapTest, PinsThroughAPawnOnlyOffTheSlidersFile) {
    // Along the rank the rook looks through the c4 pawn to the queen on f4:
    // the pawn is pinned against a queen.
    build("4k3/8/8/8/R1p2q2/8/8/4K3 w - - 0 1");
    EXPECT_EQ(pinOf("c4"), Queen);
    // Up its own file the rook stops at the e4 pawn.
    build("4k3/4q3/8/8/4p3/8/8/4RK2 w - - 0 1");
    EXPECT_EQ(pinOf("e4"), 0);
    // A knight pinned to its king; a pawn protecting it softens the charge.
    build("4k3/8/2n5/1B6/8/8/8/4K3 w - - 0 1");
    EXPECT_EQ(pinOf("c6"), King);
    EXPECT_EQ(mainSearch.pinPenalty(Black, square("c6")), -30);
    build("4k3/1p6/2n5/1B6/8/8/8/4K3 w - - 0 1");
    EXPECT_EQ(mainSearch.pinPenalty(Black, square("c6")), -10);
}

TEST_F(AttackMapTest, XrayRecordsTheSquareBehind) {
    // The queen sees the rook on d8 through the knight: an x-ray, charged
    // as a pin against a rook while the rook is not defended more often.
    build("3r3k/8/8/8/3n4/8/8/3QK3 w - - 0 1");
    EXPECT_GT(pinOf("d4"), 10);
    EXPECT_EQ(mainSearch.pinPenalty(Black, square("d4")), -14);
    build("3rk3/8/8/8/3n4/8/8/3QK3 w - - 0 1");  // the king defends d8
    EXPECT_EQ(mainSearch.pinPenalty(Black, square("d4")), 0);
    // With the rook behind on a1 (square 0) the record still names a1 and
    // the rook, not a pin against the queen's kind.
    build("k6q/8/8/8/3N4/8/8/R5K1 b - - 0 1");
    EXPECT_GT(pinOf("d4"), 10);
    EXPECT_EQ(mainSearch.pinPenalty(White, square("d4")), -14);
}

TEST_F(AttackMapTest, DiscoveriesAndBatteries) {
    // The rook looks through its own knight at the black queen.
    build("4q1k1/8/8/8/4N3/8/8/4R1K1 w - - 0 1");
    EXPECT_EQ(mainSearch.attackMaps.DiscoveryInfo[square("e8")], Rook);
    // Not at a bishop, which is worth less than the rook.
    build("4b1k1/8/8/8/4N3/8/8/4R1K1 w - - 0 1");
    EXPECT_EQ(mainSearch.attackMaps.DiscoveryInfo[square("e8")], 0);
    // Rook behind queen on the d-file supports the knight on d5.
    build("6k1/8/8/3N4/8/8/3Q4/3R2K1 w - - 0 1");
    EXPECT_EQ(mainSearch.attackMaps.BatteryInfo[square("d5")], int16_t(ControlRook | 1));
    // A knight in front of the rook is no battery partner.
    build("6k1/8/8/3N4/8/8/3N4/3R2K1 w - - 0 1");
    EXPECT_EQ(mainSearch.attackMaps.BatteryInfo[square("d5")], 0);
}

TEST_F(AttackMapTest, MobilityLeavesOutSquaresEnemyPawnsAttackAndOwnPawns) {
    build("4k3/8/8/8/3N4/8/8/4K3 w - - 0 1");
    EXPECT_EQ(mainSearch.attackMaps.PieceMobility[square("d4")], 8);
    // d7 covers c6 and e6; the own pawn on f3 is no target either.
    build("4k3/3p4/8/8/3N4/5P2/8/4K3 w - - 0 1");
    EXPECT_EQ(mainSearch.attackMaps.PieceMobility[square("d4")], 5);
    EXPECT_EQ(word(White, "c6"), uint16_t(ControlKnight | 1));  // still attacked
    // A rook: a2, then its own pawn on a3 ends the file; along the first
    // rank b1 to f1 and its own king's square (only pawns' squares are left
    // out).
    build("4k3/8/8/8/8/P7/8/R5K1 w - - 0 1");
    EXPECT_EQ(mainSearch.attackMaps.PieceMobility[square("a1")], 1 + 6);
}

TEST_F(AttackMapTest, LooseValues) {
    struct Case {
        const char* fen;
        const char* at;
        int kind;
        int value;
        int hanging;
        const char* why;
    } cases[] = {
        // Two for the attacker, two for the fixed part.
        {"4r1k1/8/8/8/4N3/8/8/1B2R1K1 w - - 0 1", "e4", Knight, -4, 0, "knight attacked by a rook, defended twice"},
        // Whatever defends it; the 12 only for the side to move.
        {"6k1/8/8/5n2/3R4/2P5/8/3Q2K1 w - - 0 1", "d4", Rook, -4 - 12, 1, "rook attacked by a knight"},
        {"6k1/8/8/5n2/3R4/2P5/8/3Q2K1 b - - 0 1", "d4", Rook, -4, 1, "the same, black to move"},
        // 2 * 3, 12, 24 for the pin and 7 for being attacked at least as
        // often as defended.
        {"4r1k1/8/8/8/3p4/4B3/8/4K3 w - - 0 1", "e3", Bishop, -6 - 12 - 24 - 7, 1,
         "bishop pinned to its king, attacked by a pawn"},
        {"3r2k1/8/8/8/3Q4/8/8/6K1 w - - 0 1", "d4", Queen, -4 - 12, 1, "queen attacked by a rook"},
        {"3q2k1/8/8/8/3Q4/8/8/3R2K1 w - - 0 1", "d4", Queen, -4, 0, "queen attacked by the queen, defended once"},
        // The black rook behind its own knight looks at the white queen.
        {"4r1k1/8/8/4n3/8/8/8/4Q1K1 w - - 0 1", "e1", Queen, -8, 0, "discovered-attack threat, unattacked"},
    };
    for (const Case& c : cases) {
        build(c.fen);
        EXPECT_EQ(mainSearch.looseValue(White, square(c.at), c.kind), c.value) << c.why;
        EXPECT_EQ(mainSearch.attackMaps.HangingCount[White], c.hanging) << c.why;
    }
    build("4r1k1/8/8/8/3p4/4B3/8/4K3 w - - 0 1");
    EXPECT_EQ(pinOf("e3"), King);
    build("4r1k1/8/8/4n3/8/8/8/4Q1K1 w - - 0 1");
    EXPECT_EQ(mainSearch.attackMaps.DiscoveryInfo[square("e1")], Rook);
}

TEST_F(AttackMapTest, DynamicTermsOfAWeakPawn) {
    // The e4 pawn is attacked by the rook and defended by nothing: 4 for the
    // attacker, 6 as the side to move's first weak pawn.
    build("4r1k1/8/8/8/4P3/8/8/6K1 w - - 0 1");
    const int pawnScore = mainSearch.evalState.PawnScore[White];
    mainSearch.dynamicPawnTerms(White);
    EXPECT_EQ(mainSearch.evalState.LooseMaterialScore[White], -4 - 6);
    EXPECT_EQ(mainSearch.attackMaps.WeakPawnCount[White], 1);
    EXPECT_EQ(mainSearch.evalState.PawnScore[White], pawnScore);
    EXPECT_EQ(mainSearch.attackMaps.DarkPawnCount[White], 0);  // e4 is a light square

    build("4r1k1/8/8/8/4P3/8/8/6K1 b - - 0 1");
    mainSearch.dynamicPawnTerms(White);
    EXPECT_EQ(mainSearch.evalState.LooseMaterialScore[White], -4);

    // Defended as often as attacked: the stage's equal-attack charge (12 in
    // the endgame) instead.
    build("4r1k1/8/8/8/4P3/8/8/4R1K1 w - - 0 1");
    mainSearch.dynamicPawnTerms(White);
    EXPECT_EQ(mainSearch.evalState.LooseMaterialScore[White], -4 - 12);
    EXPECT_EQ(mainSearch.attackMaps.WeakPawnCount[White], 0);
}

TEST_F(AttackMapTest, AdvancedUnprotectedPawnsCostByStage) {
    // e5 unprotected on its fifth rank costs 4, and (n + 1) * stage * n with
    // n = 1.
    build("6k1/8/8/4P3/8/8/8/6K1 w - - 0 1");
    mainSearch.evalState.GameStage = 2;
    const int before = mainSearch.evalState.PawnScore[White];
    mainSearch.dynamicPawnTerms(White);
    EXPECT_EQ(mainSearch.evalState.PawnScore[White] - before, -4 - 2 * 2);
    EXPECT_EQ(mainSearch.attackMaps.DarkPawnCount[White], 1);  // e5 is dark
}

TEST_F(AttackMapTest, EndgameVariantOfThePawnTerms) {
    // Rank index 3 counts; the black king's distances (4 and 6) give -2; the
    // rook's attack costs 2, the weak pawn 6 for the side to move.
    build("4r1k1/8/8/8/4P3/8/8/6K1 w - - 0 1");
    const int before = mainSearch.evalState.PawnScore[White];
    mainSearch.endgamePawnTerms(White);
    EXPECT_EQ(mainSearch.evalState.PawnScore[White] - before, 3 - 2);
    EXPECT_EQ(mainSearch.evalState.LooseMaterialScore[White], -2 - 6);
    // A piece of either colour in front of a pawn that is neither passed nor
    // blocked costs 3 here; the middlegame counts only enemy pieces.
    build("4k3/4p3/8/8/8/8/4PN2/4K3 w - - 0 1");
    const int base = mainSearch.evalState.PawnScore[White];
    mainSearch.endgamePawnTerms(White);
    const int open = mainSearch.evalState.PawnScore[White] - base;
    build("4k3/4p3/8/8/8/4N3/4P3/4K3 w - - 0 1");
    const int base2 = mainSearch.evalState.PawnScore[White];
    mainSearch.endgamePawnTerms(White);
    EXPECT_EQ(mainSearch.evalState.PawnScore[White] - base2, open - 3);
}

TEST_F(AttackMapTest, HangingPieceSetsTheThreatCode) {
    clearScoreTable();
    setFen("6k1/8/8/5n2/3R4/2P5/8/3Q2K1 w - - 0 1");
    mainSearch.prepareEvaluation();
    mainSearch.evaluate(White, 0, -9999, 9999);
    EXPECT_EQ(mainSearch.attackMaps.HangingCount[White], 1);
    EXPECT_EQ(mainSearch.evalState.threatCode, 31);
}

}  // namespace brennik::test
