// Colour symmetry of the evaluation: a position and its colour mirror (ranks
// mirrored, colours and castling rights swapped, the other side to move and
// the engine on the other side) score the same.
//
// Every evaluation term must keep this. A position whose score is allowed to
// differ between the colours belongs in a separate list with the rule that
// makes the difference named beside it (AsymmetricPositions below). The
// rules that depend on the engine's side (the side bonus, the extra weakness
// of a queen-side king facing a king-side enemy king while the engine plays
// it, and the "CA" and "RI" caution settings) keep the symmetry because the
// engine changes sides with the colours; they are checked with each setting.
#include <gtest/gtest.h>

#include "board/board.h"
#include "eval/mirror_fen.h"
#include "search/search_fixture.h"
#include "shell/mainsearch.h"

namespace brennik::test {

namespace {

const char* const SymmetricPositions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
    "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
    "r1bq1rk1/ppp2ppp/2np1n2/2b1p3/2B1P3/2NP1N2/PPP2PPP/R1BQ1RK1 w - - 0 7",
    "r2qkb1r/pp1b1ppp/2n1pn2/3p4/3P4/2NBPN2/PP3PPP/R1BQK2R b KQkq - 1 8",
    "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/3P4/PPP2PPP/RNBQKBNR w KQkq - 1 3",
    "rnbqk2r/ppp1bppp/4pn2/3p4/2PP4/2N2N2/PP2PPPP/R1BQKB1R w KQkq - 2 5",
    "2kr3r/ppp2ppp/2n5/3q4/3P4/2P2N2/P4PPP/R2Q1RK1 b - - 0 14",
    "r4rk1/1pp2ppp/p1n5/3Pp3/4P1b1/2N2N2/PP3PPP/R4RK1 w - - 0 15",
    "3r2k1/pp3ppp/8/3q4/8/1Q6/PP3PPP/3R2K1 w - - 0 25",
    "6k1/5ppp/8/3q4/8/8/5PPP/3Q2K1 b - - 0 40",
    "6k1/5ppp/8/3q4/8/8/3P1PPP/3Q2K1 w - - 0 40",
    "6k1/8/8/3q4/4P3/8/8/3Q2K1 w - - 0 40",
    "4k3/8/8/3b4/8/8/8/Q3K3 w - - 0 50",
    "4k3/8/8/3bn3/8/8/8/Q3K3 b - - 0 50",
    "8/5pk1/6p1/8/3P4/8/5PPP/6K1 w - - 0 40",
    "8/8/4k3/8/8/4K3/4P3/8 b - - 0 60",
    "8/8/3k4/8/8/8/8/3KR3 w - - 0 70",
    "8/1p3k2/1P3p2/8/3K4/8/5r2/3R4 w - - 0 45",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r3k2r/8/8/8/8/8/8/R3K2R b Kq - 0 1",
    "rnbq1bnr/ppppkppp/8/4p3/4P3/8/PPPPKPPP/RNBQ1BNR w - - 2 3",
    "1rrrqk2/pppppppp/8/8/8/8/PPPPPPPP/1RRNNQK1 b - - 0 1",
    "r3k3/pppppppp/8/8/8/8/PPPPPPPP/RN1QK3 w Q - 0 1",
    "rn1qkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "4k3/p7/8/8/8/8/PP6/4K3 b - - 0 1",
    "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
    "rqqbr1k1/8/8/8/8/8/8/RQQQR1K1 w - - 0 1",
    "r1b1k2r/ppp2ppp/2n5/3p4/1b1P4/2N2N2/PP3PPP/R2QKB1R b KQkq - 0 9",
    // Endings without pawns.
    "8/8/8/4k3/8/8/8/R3K3 w - - 0 1",
    "7k/8/5K2/8/8/8/8/2B1N3 b - - 0 1",
    "4k3/8/8/8/4n3/8/8/R3K3 w - - 0 1",
    "4k3/8/8/8/8/8/3r4/RB2K3 b - - 0 1",
    "4k3/8/8/8/8/8/3r4/Q3K3 w - - 0 1",
    "4k3/8/8/8/8/8/8/2B1KB2 w - - 0 1",
    // Pawn endings: passers on both sides, a race, one pawn each, kings
    // beyond the pawns, king and pawn against king.
    "8/6p1/8/8/8/8/1P6/k6K w - - 0 1",
    "8/8/8/5kp1/8/8/1PK5/8 b - - 0 1",
    "8/k7/8/4p3/4P3/8/7K/8 w - - 0 1",
    "8/8/4k3/8/8/4K3/4P3/8 w - - 0 1",
    "8/8/8/2K1k3/P7/8/8/8 b - - 0 1",
    // Endings with pieces and pawns: rooks, rook against a minor piece,
    // bishops of opposite colours, a minor piece against pawns, bishop and
    // pawns against a bare king, heavy pieces (the lazy bound).
    "8/1p3k2/8/1P6/4K3/8/5r2/3R4 b - - 0 1",
    "8/8/8/3k4/8/1R6/4PK2/4r3 w - - 0 1",
    "8/6k1/8/8/3P4/8/4KP2/6n1 w - - 0 1",
    "4k3/3b4/8/p7/4P3/8/5P2/2B1K3 w - - 0 1",
    "k7/8/8/4P3/8/7b/8/2B1K3 w - - 0 1",
    "4k3/8/8/8/8/8/1p1p4/2B1K3 b - - 0 1",
    "8/4k3/8/3P4/2P5/8/2B5/4K3 w - - 0 1",
    "3qk3/pp6/8/8/8/8/PPP5/R3K3 w - - 0 1",
    // Pawn-structure terms for one side only: doubled and isolated pawns,
    // a backward pawn held twice, a lever, a weak advance, a majority, a bare
    // king wing, pawns on one wing.
    "r3k2r/ppp2ppp/8/8/8/P7/P4PPP/R3K2R w KQkq - 0 1",
    "rnbqkbnr/pp3ppp/8/2p1p3/2P5/3P4/PP3PPP/RNBQKBNR b KQkq - 0 1",
    "r1bqk2r/ppp2ppp/4p3/4P3/3P4/8/PPP3PP/R1BQK2R w KQkq - 0 1",
    "4k3/1p3ppp/8/8/8/8/PP3PPP/4K3 b - - 0 1",
    "r5k1/5ppp/8/8/8/8/PPP5/R5K1 w - - 0 1",
    "6k1/5ppp/8/8/8/7P/5PPP/6K1 w - - 0 1",
    // Attack-map terms for one side only: a hanging rook, a bishop pinned
    // to its king and attacked by a pawn, a discovered-attack threat, a pin
    // through a pawn, a battery, weak and advanced unprotected pawns.
    "r5k1/pp3ppp/8/5n2/3R4/2P5/PP3PPP/3Q2K1 w - - 0 1",
    "r5k1/pp3ppp/8/5n2/3R4/2P5/PP3PPP/3Q2K1 b - - 0 1",
    "3qr1k1/8/8/8/3p4/4B3/8/3QK3 w - - 0 1",
    "4r1k1/pp3ppp/8/4n3/8/8/PP3PPP/2R1Q1K1 w - - 0 1",
    "4k3/pp3ppp/8/8/R1p2q2/8/PP3PPP/3QK3 b - - 0 1",
    "6k1/pp3ppp/8/3N4/8/8/PP1Q1PPP/3R2K1 w - - 0 1",
    "r4rk1/ppp2ppp/8/4P3/8/8/PP3PPP/R4RK1 b - - 0 1",
    // Piece terms for one side only: an outpost knight, rooks on an open file
    // facing the king and on the seventh, two rooks on the second, a bishop
    // behind its own pawn chain, a trapped bishop, a knight blocking its
    // c-pawn.
    "r1bqk2r/ppp2ppp/2n5/4N3/3P4/8/PPP2PPP/R1BQK2R w KQkq - 0 1",
    "3qk3/1R3ppp/8/8/8/8/5PPP/3QR1K1 b - - 0 1",
    "3q2k1/5ppp/8/8/8/8/rr3PPP/3Q2K1 w - - 0 1",
    "rn1qkbnr/pppppppp/8/8/3P4/4P3/PPP2PPP/RNBQKBNR w KQkq - 0 1",
    "rn1qkbnr/B1pppppp/1p6/8/8/8/PPPPPPPP/RN1QKBNR b KQkq - 0 1",
    "r1bqkb1r/ppp1pppp/2n2n2/3p4/3P4/2N5/P1P1PPPP/R1BQKB1R w KQkq - 0 1",
    // King safety for one side only: castling pending against a castled
    // king, kings on opposite wings with a pawn storm, an open h-file with a
    // rook on it, a fianchetto hole, zone squares hit twice.
    "r3k2r/pppq1ppp/2n5/8/8/2N5/PPPQ1PPP/R4RK1 w kq - 0 1",
    "2kr3r/pppq1ppp/8/8/6P1/8/PPPQ1P1P/R4RK1 w - - 0 1",
    "3q2kr/ppp2pp1/8/8/8/8/PPPQ1PP1/5RK1 w - - 0 1",
    "r1bq1rk1/pppp1ppp/2n5/8/8/5pP1/PPPP1P1P/RNBQ1RK1 w - - 0 1",
    "6k1/5ppp/8/1Q6/1R6/6rq/5P1P/6K1 w - - 0 1",
};

// Positions whose mirror scores differ by a rule that favours one colour.
// `blackGains` is how much more the mirrored position scores, or Differs
// when the rule changes the whole score.
constexpr int Differs = 99999;
struct Asymmetric {
    const char* fen;
    int blackGains;
    const char* rule;
};
const Asymmetric AsymmetricPositions[] = {
    {"8/5pk1/8/1P6/8/8/6P1/5K2 w - - 0 1", 50,
     "pawn ending: black's bonus as the only side with passers needs no outside passer"},
    {"4k3/pp3ppp/5p2/8/8/3PP3/PP4PP/4K3 w - - 0 1", 50,
     "pawn ending: black's bonus as the only side with passers needs no outside passer"},
    {"8/1K6/8/Pk6/8/8/8/2B5 w - - 0 1", Differs,
     "wrong bishop: black's rook pawn is held only where black's king does not cover the square"},
};

}  // namespace

class SymmetryTest : public SearchTest {
protected:
    int16_t scoreOf(const std::string& fen, int engine, int depth, int alpha, int beta) {
        setFen(fen);
        clearScoreTable();
        mainSearch.clearPawnTable();
        mainSearch.driver.engineSide = engine;
        mainSearch.driver.iterationDepth = depth;
        mainSearch.prepareEvaluation();
        return mainSearch.evaluate(mainSearch.pos.sideToMove, 0, alpha, beta);
    }
};

TEST_F(SymmetryTest, MirrorFenSwapsEverything) {
    EXPECT_EQ(mirrorFen("r3k2r/8/8/8/4P3/8/8/R3K2R b Kq e3 0 1"), "r3k2r/8/8/4p3/8/8/8/R3K2R w Qk e6 0 1");
}

TEST_F(SymmetryTest, MirroredPositionScoresTheSame) {
    struct Setting {
        int depth, alpha, beta;
    } settings[] = {{0, -9999, 9999}, {3, -9999, 9999}, {3, -20, 20}, {3, 300, 301}};
    struct Caution {
        int ca, ri;
    } cautions[] = {{0, 0}, {1, 0}, {0, 1}};
    for (const char* fen : SymmetricPositions) {
        const std::string mirrored = mirrorFen(fen);
        for (const Setting& s : settings) {
            for (int engine : {White, Black}) {
                for (const Caution& caution : cautions) {
                    engineOptions.optionCA = uint8_t(caution.ca);
                    engineOptions.optionRI = uint8_t(caution.ri);
                    mainSearch.driver.rootMoveBonus[1] = 6;
                    const int a = scoreOf(fen, engine, s.depth, s.alpha, s.beta);
                    const int stageA = mainSearch.evalState.GameStage, threatA = mainSearch.evalState.threatCode;
                    const int hitA = mainSearch.evaluate(mainSearch.pos.sideToMove, 0, s.alpha,
                                                         s.beta);  // from the cache when stored
                    const int b = scoreOf(mirrored, engine ^ 1, s.depth, s.alpha, s.beta);
                    EXPECT_EQ(a, b) << fen << " | " << mirrored << " engine " << engine << " depth " << s.depth
                                    << " window " << s.alpha << ".." << s.beta << " CA " << caution.ca << " RI "
                                    << caution.ri;
                    EXPECT_EQ(stageA, mainSearch.evalState.GameStage) << fen;
                    EXPECT_EQ(threatA, mainSearch.evalState.threatCode) << fen;
                    EXPECT_EQ(hitA, mainSearch.evaluate(mainSearch.pos.sideToMove, 0, s.alpha, s.beta)) << fen;
                }
            }
        }
    }
    engineOptions.optionCA = engineOptions.optionRI = 0;
}

TEST_F(SymmetryTest, AsymmetricRulesFavourOneColour) {
    for (const Asymmetric& p : AsymmetricPositions) {
        SCOPED_TRACE(p.rule);
        for (int engine : {White, Black}) {
            mainSearch.driver.rootMoveBonus[1] = 6;
            const int a = scoreOf(p.fen, engine, 0, -9999, 9999);
            const int b = scoreOf(mirrorFen(p.fen), engine ^ 1, 0, -9999, 9999);
            if (p.blackGains == Differs)
                EXPECT_NE(a, b) << p.fen;
            else
                EXPECT_EQ(b - a, p.blackGains) << p.fen;
        }
    }
}

}  // namespace brennik::test
