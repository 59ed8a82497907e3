// Several best lines through the real engine over UCI: "MultiPV" K gives,
// at the end of every finished iteration, K numbered lines of different
// root moves in score order, each with its own line, and "bestmove" is the
// first; "MultiPV" 1 searches and reports exactly as without the option.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "uci/uci_checks.h"
#include "uci/uci_session.h"

namespace brennik::test {
namespace {

class UciMultiPvTest : public ::testing::Test {
protected:
    void SetUp() override { dir.write("brennik.ini", configWith({{7, "LEARNING [ON or OFF]=OFF"}})); }

    TempDir dir;
};

struct NumberedLine {
    int depth = 0;
    int number = 0;
    int score = 0;  // centipawns; mates beyond every centipawn score
    bool bound = false;
    std::string pv;
};

int scoreValue(const std::string& kind, int n) {
    if (kind == "cp") return n;
    return n > 0 ? 100000 - n : -100000 - n;
}

std::vector<NumberedLine> numberedLines(const std::string& text) {
    std::vector<NumberedLine> lines;
    const std::regex re(
        R"((^|\n)info depth (\d+) seldepth \d+ multipv (\d+) score (cp|mate) (-?\d+)( (?:upper|lower)bound)? time \d+ nodes \d+ nps \d+ hashfull \d+(?: pv ([^\n]*))?)");
    for (std::sregex_iterator it(text.begin(), text.end(), re), end; it != end; ++it) {
        NumberedLine l;
        l.depth = std::stoi((*it)[2]);
        l.number = std::stoi((*it)[3]);
        l.score = scoreValue((*it)[4], std::stoi((*it)[5]));
        l.bound = (*it)[6].matched;
        l.pv = (*it)[7];
        lines.push_back(l);
    }
    return lines;
}

std::string firstMove(const std::string& pv) { return pv.substr(0, pv.find(' ')); }

// The reports of finished iterations: runs of lines numbered 1, 2, ...
// without a gap. A line 1 alone (a new best move during an iteration)
// stays out unless one line was asked for.
std::vector<std::vector<NumberedLine>> reports(const std::vector<NumberedLine>& lines) {
    std::vector<std::vector<NumberedLine>> out;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].number != 1) continue;
        std::vector<NumberedLine> r{lines[i]};
        for (size_t j = i + 1; j < lines.size() && lines[j].number == int(r.size()) + 1; ++j) r.push_back(lines[j]);
        if (r.size() > 1) out.push_back(r);
    }
    return out;
}

// Every report of a finished iteration: the same depth, exact scores, best
// first, different root moves, each line starting with its own move.
void expectSoundReports(const std::vector<std::vector<NumberedLine>>& all, size_t lines, const std::string& out) {
    for (const auto& r : all) {
        EXPECT_EQ(r.size(), lines) << out;
        std::set<std::string> moves;
        for (size_t i = 0; i < r.size(); ++i) {
            EXPECT_EQ(r[i].depth, r[0].depth) << out;
            EXPECT_FALSE(r[i].bound) << out;
            EXPECT_FALSE(r[i].pv.empty()) << out;
            if (i > 0) {
                EXPECT_LE(r[i].score, r[i - 1].score) << out;
            }
            moves.insert(firstMove(r[i].pv));
        }
        EXPECT_EQ(moves.size(), r.size()) << out;
    }
}

TEST_F(UciMultiPvTest, SeveralLinesComeInScoreOrderWithTheirOwnLines) {
    struct Case {
        const char* position;
        const char* go;
        int multiPv;
        size_t lines;  // the lines each report holds
    } cases[] = {
        {"position startpos moves e2e4 e7e5 g1f3", "go depth 7", 3, 3},
        // A middlegame with the queens on.
        {"position fen r1bq1rk1/pp2bppp/2n1pn2/2pp4/3P4/2PBPN2/PP1N1PPP/R1BQ1RK1 w - - 0 8", "go depth 6", 4, 4},
        // Mate in one (Qxf7#) stands first, the other lines below it.
        {"position fen r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4", "go depth 5", 3, 3},
        // Only two moves may be searched: two lines, however many are asked.
        {"position startpos", "go depth 6 searchmoves e2e4 d2d4", 3, 2},
        // Two legal moves in all: the king out of check to a2 or b1.
        {"position fen 7k/8/8/8/8/2q5/8/K7 w - - 0 1", "go depth 5", 5, 2},
    };
    for (const Case& c : cases) {
        UciSession s(dir.path());
        ASSERT_TRUE(s.identified);
        ASSERT_TRUE(s.ready("setoption name MultiPV value " + std::to_string(c.multiPv) + "\n"));
        const std::string out = s.search(c.position, c.go);
        ASSERT_NE(out, "") << c.position << "\n" << s.output();
        EXPECT_EQ(out.find("info string"), std::string::npos) << out;
        const auto all = reports(numberedLines(out));
        ASSERT_FALSE(all.empty()) << c.position << "\n" << out;
        expectSoundReports(all, c.lines, out);
        // The last iteration finished: its first line is the move played.
        EXPECT_EQ(firstMove(all.back()[0].pv), s.best) << c.position << "\n" << out;
        EXPECT_EQ(s.quit(), 0);
    }
}

TEST_F(UciMultiPvTest, AnalysisShowsTheLinesUntilStop) {
    UciSession s(dir.path());
    ASSERT_TRUE(s.ready("setoption name MultiPV value 3\n"));
    const size_t before = s.output().size();
    s.send("position startpos moves d2d4 g8f6 c2c4 e7e6\ngo infinite\n");
    ASSERT_TRUE(s.sees(R"((^|\n)info depth (9|\d\d) seldepth \d+ multipv 3 )", 120)) << s.output();
    s.send("stop\n");
    ASSERT_NE(s.untilBestMove(30), "") << s.output();
    const std::string out = s.output().substr(before);
    const auto lines = numberedLines(out);
    expectSoundReports(reports(lines), 3, out);
    // The best line last told is the move: an iteration cut short may have
    // found a new one after the last full report.
    ASSERT_FALSE(lines.empty());
    size_t last = lines.size();
    while (last > 0 && lines[last - 1].number != 1) --last;
    ASSERT_GT(last, 0u) << out;
    EXPECT_EQ(firstMove(lines[last - 1].pv), s.best) << out;
    EXPECT_EQ(s.quit(), 0);
}

TEST_F(UciMultiPvTest, OneLineSearchesAndReportsAsWithoutTheOption) {
    const std::string position = "position fen r1bq1rk1/pp2bppp/2n1pn2/2pp4/3P4/2PBPN2/PP1N1PPP/R1BQ1RK1 w - - 0 8";
    std::string outputs[2];
    for (int run = 0; run < 2; ++run) {
        UciSession s(dir.path());
        if (run == 1) {
            ASSERT_TRUE(s.ready("setoption name MultiPV value 3\nsetoption name MultiPV value 1\n"));
        }
        outputs[run] = s.search(position, "go depth 8");
        ASSERT_NE(outputs[run], "") << s.output();
        EXPECT_EQ(s.quit(), 0);
    }
    EXPECT_EQ(outputs[1].find("multipv"), std::string::npos) << outputs[1];
    expectSameSearch(outputs[0], outputs[1]);
}

TEST_F(UciMultiPvTest, ValuesOutsideTheRangeAreRefused) {
    UciSession s(dir.path());
    for (const char* v : {"0", "65", "-3", "three"}) {
        const size_t before = s.output().size();
        ASSERT_TRUE(s.ready(std::string("setoption name MultiPV value ") + v + "\n"));
        EXPECT_NE(s.output().find("info string setoption: MultiPV takes a whole number from 1 to 64", before),
                  std::string::npos)
            << v << "\n" << s.output().substr(before);
    }
    // Still one line.
    const std::string out = s.search("position startpos", "go depth 5");
    EXPECT_EQ(out.find("multipv"), std::string::npos) << out;
    EXPECT_EQ(s.quit(), 0);
}

}  // namespace
}  // namespace brennik::test
