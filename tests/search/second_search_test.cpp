// A second search object beside the session's: it plays, counts, evaluates
// and searches on its own state, so that two objects searching different
// positions, one after the other or one inside the other, give what each
// gives alone, and neither writes a byte of the other. The transposition
// tables and the score cache are shared by design: each search here starts
// on cleared tables, or on tables of its own swapped in.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "board/searchcontrol.h"
#include "eval/scoretable.h"
#include "search/driver_fixture.h"
#include "search/hashtable.h"
#include "search/searchlinks.h"
#include "search/searchobject.h"
#include "shell/mainsearch.h"

namespace brennik::test {
namespace {

// Middlegame and endgame positions whose searches at the depth below take
// different paths through the driver (fail lows, re-searches, extensions).
const char* const Positions[] = {
    "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
    "r2q1rk1/pp2bppp/2n1pn2/3p4/3P4/2NBPN2/PP3PPP/R2Q1RK1 b - - 3 10",
    "4r1k1/pp3ppp/2p5/8/3P4/2P3P1/PP3P1P/4R1K1 w - - 0 20",
    "8/8/1p1k4/p1p5/P1P1K3/1P6/8/8 w - - 0 1",
};
constexpr int Depth = 4;

// What a search leaves that tells it apart: its node count, the move it
// played, its score and the position it left.
struct Outcome {
    uint32_t nodes = 0;
    uint16_t played = 0;
    int16_t score = 0;
    uint32_t hashKey = 0;
    bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Outcome& o) {
    return out << "nodes " << o.nodes << " move " << o.played << " score " << o.score << " key " << o.hashKey;
}

// The bytes of an object, to show that nothing in it changed.
std::vector<unsigned char> bytesOf(const Search& s) {
    const auto* p = reinterpret_cast<const unsigned char*>(&s);
    return std::vector<unsigned char>(p, p + sizeof(Search));
}

// A new game on s with the position set up and the depth limit of "sd", as
// the bench sets up each of its positions.
void setUpSearch(Search& s, const char* fen) {
    s.setStartPosition();
    ASSERT_TRUE(s.readPosition((std::string("setboard ") + fen).c_str())) << fen;
    s.countKinds();
    s.clearPawnTable();
    s.driver.maxDepth = uint8_t(Depth + 2);
    s.driver.iterationDepth = 0;
    s.pos.ply = 1;
}

// Thinks on s with the position set up, its output thrown away; the shared
// tables are cleared first so that no search leaves anything for the next.
Outcome thinkOn(Search& s) {
    clearSearchTables();
    hashTables.hashAge = 0;
    s.selectMove(s.pos.sideToMove, ModeThink);
    const GameEntry& e = s.gameHistory[s.pos.gameCount];
    return Outcome{s.nodeCount, e.move, e.score, s.pos.hashKey};
}

// The whole search of a second object runs inside the first's, at the
// first poll between two root moves, on shared tables of its own; the stop
// flags and clock, which searches share, are the outer search's again after
// it.
struct Nested {
    Search* outer = nullptr;
    Search* inner = nullptr;
    void (*poll)(Search&, int) = nullptr;
    bool done = false;
    Outcome innerOutcome;
};
Nested nested;

void pollWithNestedSearch(Search& s, int mode) {
    if (&s == nested.outer && mode == 2 && !nested.done) {
        nested.done = true;
        const HashTables outerTables = hashTables;
        const ScoreCache outerCache = scoreCache;
        const SearchControl outerControl = control;
        hashTables = HashTables{};
        scoreCache = ScoreCache{};
        if (allocateHashTables(0xFFF) && allocateScoreTable(4099)) nested.innerOutcome = thinkOn(*nested.inner);
        releaseHashTables();
        releaseScoreTable();
        hashTables = outerTables;
        scoreCache = outerCache;
        control = outerControl;
    }
    nested.poll(s, mode);
}

class SecondSearchTest : public DriverTest {
protected:
    void SetUp() override {
        DriverTest::SetUp();
        second_ = std::make_unique<Search>();
        ASSERT_TRUE(second_->allocatePawnTable());
        ::testing::internal::CaptureStdout();
    }
    void TearDown() override {
        ::testing::internal::GetCapturedStdout();
        DriverTest::TearDown();
    }

    // Each position searched alone on the session's object.
    static std::vector<Outcome> alone() {
        std::vector<Outcome> out;
        for (const char* fen : Positions) {
            setUpSearch(mainSearch, fen);
            out.push_back(thinkOn(mainSearch));
        }
        return out;
    }

    std::unique_ptr<Search> second_;
};

TEST_F(SecondSearchTest, PerftAndEvaluationMatchTheSessionObject) {
    for (const char* fen : Positions) {
        setUpSearch(mainSearch, fen);
        setUpSearch(*second_, Positions[3]);
        setUpSearch(*second_, fen);
        const int side = mainSearch.pos.sideToMove;
        EXPECT_EQ(second_->perft(side, 3), mainSearch.perft(side, 3)) << fen;
        mainSearch.prepareEvaluation();
        second_->prepareEvaluation();
        clearScoreTable();
        const int16_t first = mainSearch.evaluate(side, 0, -ScoreLimit, ScoreLimit);
        clearScoreTable();
        EXPECT_EQ(second_->evaluate(side, 0, -ScoreLimit, ScoreLimit), first) << fen;
        EXPECT_EQ(std::memcmp(&second_->evalState, &mainSearch.evalState, sizeof(EvalState)), 0) << fen;
    }
}

TEST_F(SecondSearchTest, SearchesTakenInTurnGiveWhatEachGivesAlone) {
    const std::vector<Outcome> expected = alone();
    // Both set up before either searches: each search must leave the other
    // object's position as it found it.
    setUpSearch(mainSearch, Positions[0]);
    setUpSearch(*second_, Positions[1]);
    EXPECT_EQ(thinkOn(mainSearch), expected[0]);
    EXPECT_EQ(thinkOn(*second_), expected[1]);
    setUpSearch(*second_, Positions[2]);
    setUpSearch(mainSearch, Positions[3]);
    EXPECT_EQ(thinkOn(*second_), expected[2]);
    EXPECT_EQ(thinkOn(mainSearch), expected[3]);
}

TEST_F(SecondSearchTest, SearchOnAnotherObjectWritesNothingOfTheSession) {
    setUpSearch(mainSearch, Positions[2]);
    const std::vector<unsigned char> before = bytesOf(mainSearch);
    for (const char* fen : Positions) {
        setUpSearch(*second_, fen);
        thinkOn(*second_);
    }
    EXPECT_TRUE(bytesOf(mainSearch) == before);
}

TEST_F(SecondSearchTest, NestedSearchesGiveWhatEachGivesAlone) {
    const std::vector<Outcome> expected = alone();
    for (int outer = 0; outer < 2; ++outer) {
        Search& a = outer == 0 ? mainSearch : *second_;
        Search& b = outer == 0 ? *second_ : mainSearch;
        setUpSearch(a, Positions[outer]);
        setUpSearch(b, Positions[2 + outer]);
        nested = Nested{};
        nested.outer = &a;
        nested.inner = &b;
        nested.poll = searchLinks.pollInput;
        searchLinks.pollInput = pollWithNestedSearch;
        const Outcome got = thinkOn(a);
        searchLinks.pollInput = nested.poll;
        ASSERT_TRUE(nested.done) << "the outer search never polled between root moves";
        EXPECT_EQ(got, expected[outer]) << "outer search " << outer;
        EXPECT_EQ(nested.innerOutcome, expected[2 + outer]) << "inner search " << outer;
    }
}

}  // namespace
}  // namespace brennik::test
