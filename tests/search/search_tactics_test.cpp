// Tactics searched to a fixed depth through the full-width search: forced
// mates and plain winning combinations must yield the known move (checked
// against an independent engine), with the exact mate distance.
#include "board/board.h"
#include "search/search_harness.h"
#include "shell/mainsearch.h"

namespace brennik::test {
namespace {

struct Tactic {
    const char* name;
    const char* fen;
    int iterations;   // deepest iteration searched
    const char* best;
    int mateIn;       // 0 for a material win
};

const Tactic Tactics[] = {
    {"back rank rook", "6k1/pp3ppp/8/8/8/8/1q3PPP/2R3K1 w - - 0 1", 3, "c1c8", 1},
    {"scholar queen", "r1bqkbnr/pppp1ppp/2n5/4p3/2B1P3/5Q2/PPPP1PPP/RNB1K1NR w KQkq - 4 4", 3, "f3f7", 1},
    {"fool's mate for black", "rnbqkbnr/pppp1ppp/8/4p3/6P1/5P2/PPPPP2P/RNBQKBNR b KQkq - 0 2", 3, "d8h4", 1},
    {"smothered knight", "6rk/6pp/8/6N1/8/8/1Q6/6K1 w - - 0 1", 3, "g5f7", 1},
    {"knight sacrifice then bishop", "r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq - 1 10", 5,
     "d5f6", 2},
    {"queen sacrifice on d8", "r1b2k1r/ppp1bppp/8/1B1Q4/5q2/2P5/PPP2PPP/R3R1K1 w - - 1 0", 5, "d5d8", 2},
    {"queen sacrifice on b8", "r5k1/5ppp/8/8/8/8/1Q3PPP/1R4K1 w - - 0 1", 5, "b2b8", 2},
    {"queen sacrifice on h8", "r1b3kr/ppp1Bp1p/1b6/n2P4/2p3q1/2Q2N2/P4PPP/RN2R1K1 w - - 1 0", 7, "c3h8", 3},
    {"knight fork of king and rook", "r3k3/8/8/1N6/8/8/4PP2/4K3 w - - 0 1", 5, "b5c7", 0},
    {"queen taken on an open file", "3r2k1/6pp/4q3/8/8/8/4QPPP/4R1K1 w - - 0 1", 5, "e2e6", 0},
    {"doubled rooks win the queen", "4k3/8/3q4/8/8/8/3R4/3RK3 w - - 0 1", 5, "d2d6", 0},
};

class SearchTactics : public SearchHarness, public ::testing::WithParamInterface<Tactic> {};

TEST_P(SearchTactics, FindsTheKnownMove) {
    const Tactic& t = GetParam();
    setFen(t.fen);
    const int side = mainSearch.pos.sideToMove;
    const RootResult r = searchToDepth(side, t.iterations);
    EXPECT_EQ(r.text(), t.best) << t.name << " score " << r.score << " depth " << r.depth;
    if (t.mateIn > 0)
        EXPECT_EQ(r.score, 10000 - 2 * t.mateIn) << t.name;
    else
        EXPECT_GT(r.score, 250) << t.name;
    EXPECT_FALSE(control.searchAborted);
}

INSTANTIATE_TEST_SUITE_P(Positions, SearchTactics, ::testing::ValuesIn(Tactics),
                         [](const ::testing::TestParamInfo<Tactic>& info) {
                             std::string n = info.param.name;
                             for (char& c : n)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return n;
                         });

}  // namespace
}  // namespace brennik::test

namespace brennik::test {
namespace {

using SearchWalk = SearchHarness;

// Deeper searches of ordinary middlegames, with and without COMBINATION:
// whatever the decisions along the way, every root move's search hands the
// position back intact (the harness checks after each one) and a legal move
// with an ordinary score comes out.
TEST_F(SearchWalk, MiddlegamesLeaveThePositionIntact) {
    const char* const fens[] = {
        "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
        "2rq1rk1/pb2bppp/1pn1pn2/2pp4/3P4/1PNBPN2/PB3PPP/2RQ1RK1 w - - 0 12",
        "r1b2rk1/2q1bppp/p2ppn2/1p6/3BPP2/2NB4/PPP1Q1PP/2KR3R b - - 0 13",
    };
    for (uint16_t bits : {uint16_t(0), OptionCombination}) {
        for (const char* fen : fens) {
            setFen(fen);
            engineOptions.optionBits = bits;
            const RootResult r = searchToDepth(mainSearch.pos.sideToMove, 7);
            EXPECT_NE(r.from, -1) << fen;
            EXPECT_EQ(r.depth, 7) << fen;
            EXPECT_LT(r.score, 9000) << fen;
            EXPECT_GT(r.score, -9000) << fen;
        }
    }
    engineOptions.optionBits = 0;
}

}  // namespace
}  // namespace brennik::test
