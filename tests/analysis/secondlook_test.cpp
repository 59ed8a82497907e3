// The second look, on short games from positions of real engine games,
// judged as the tool judges them at its default depth: what the first
// judgement alone would mark, what the mark is once confirmed, and what the
// explanation says. The games' moves are the ones played; Stockfish 15.1 at
// depth 18 agrees with each final mark's side of the line (see the README).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/annotation.h"
#include "analysis/explanation.h"
#include "analysis/gamejudge.h"
#include "analysis/secondlook.h"

namespace brennik::test {
namespace {

PgnGame gameFrom(const char* fen, const std::vector<std::string>& moves) {
    PgnGame g;
    g.setUp = true;
    g.tags = {{"SetUp", "1"}, {"FEN", fen}};
    g.moves = moves;
    g.notes.assign(moves.size() + 1, {});
    return g;
}

TEST(SecondLook, ConfirmsWithdrawsAndCatchesMarksAndKeepsWordsToTheLine) {
    ASSERT_TRUE(prepareJudging());
    struct Case {
        const char* why;
        const char* fen;
        std::vector<std::string> moves;
        Verdict first, confirmed;  // of the first move
        std::vector<std::string> says, saysNot;
    } cases[] = {
        {"a blunder the second look confirms: the rook on h2 walks into a mating attack (Stockfish: +1.07 to -4.30)",
         "4r1rk/bpp1n2q/p4p2/P2ppN2/1P4P1/2PP4/2QBRPR1/6K1 w - - 3 26", {"Rh2", "Rxg4+", "Kh1"},
         Verdict::Blunder, Verdict::Blunder, {"Blunder: ", "Better was 26. Nh6"}, {}},
        {"a blunder only the first judgement sees: the deeper look finds b6 as good as the rest (Stockfish: +4.60, "
         "+4.34 for Black after it)",
         "8/kppN4/p1p5/4P3/1P1p4/P1q5/2P4p/1K3Q2 b - - 2 42", {"b6", "Nf6", "Qg3"},
         Verdict::Blunder, Verdict::Good, {}, {}},
        {"material the line bears out: after Bxe7 Qxe7 Bxd5 Black is a pawn down in a quiet position",
         "r1bqk2r/bpp1nppp/p2p1B2/P3p3/1PB1P3/2PP1N1P/5PP1/RN1Q1RK1 b kq - 0 7", {"d5", "Bxe7", "Kxe7"},
         Verdict::Blunder, Verdict::Blunder,
         {"after 8. Bxe7 Qxe7 9. Bxd5 the pawn on d5 is lost", "keeping the material"}, {}},
        {"material the line does not bear out: the engine's own line after 39... Qd5 ends with Qxh5, Stockfish's "
         "with 40. Qf5+ g6 41. Qf6 and the bishop on h5 stays; no material is named",
         "5Q2/6pk/p6p/2P1N2b/1P6/3q1P1P/6PK/8 b - - 1 39", {"Qd5", "Qf5+", "g6"},
         Verdict::Inaccuracy, Verdict::Inaccuracy, {"Inaccuracy: ", "Better was 39... Qc2."},
         {"lost", "win", "material"}},
        {"a loss the first judgement's horizon hides: the queen takes the bishop on a3 and the king is hunted "
         "(Stockfish: -3.89 to -5.54, 0.16 of the chances)",
         "r1b1r1k1/1pp2ppp/p1p5/4P3/Q3PP2/b1Pq4/PP4PP/R1B1K2R w KQ - 0 8", {"Qxa3", "Rd8", "Rf1"},
         Verdict::Good, Verdict::Inaccuracy, {"Inaccuracy: ", "Better was 8. Qd4"}, {}},
    };
    for (const Case& c : cases) {
        const GameJudgement j = judgeGame(gameFrom(c.fen, c.moves), JudgeSettings{});
        ASSERT_EQ(j.played.size(), c.moves.size()) << c.why;
        GameJudgement firstOnly = j;
        firstOnly.second.clear();
        EXPECT_EQ(judgeMove(firstOnly, 0).verdict, c.first) << c.why;
        const MoveJudgement mj = judgeMove(j, 0);
        EXPECT_EQ(mj.verdict, c.confirmed) << c.why;
        ASSERT_TRUE(secondLook(j, 0)) << c.why;
        const std::string text = explanation(j, 0, mj);
        for (const std::string& s : c.says) EXPECT_NE(text.find(s), std::string::npos) << c.why << "\n" << text;
        for (const std::string& s : c.saysNot) EXPECT_EQ(text.find(s), std::string::npos) << c.why << "\n" << text;
        // The game's text carries the confirmed mark on the first move.
        const std::string pgn = annotateGame(gameFrom(c.fen, c.moves), j, AnnotateOptions{}).pgn;
        const char* nag = c.confirmed == Verdict::Blunder    ? " $4"
                          : c.confirmed == Verdict::Mistake  ? " $2"
                          : c.confirmed == Verdict::Inaccuracy ? " $6"
                                                               : "";
        const size_t move = pgn.find(c.moves[0]);
        ASSERT_NE(move, std::string::npos) << c.why;
        if (*nag)
            EXPECT_EQ(pgn.compare(move + c.moves[0].size(), 3, nag), 0) << c.why << "\n" << pgn;
        else
            EXPECT_NE(pgn.compare(move + c.moves[0].size(), 2, " $"), 0) << c.why << "\n" << pgn;
    }
}

TEST(SecondLook, ChoosesMarkedMovesAndFallsAfterTheReply) {
    // Scores for the side to move in each position. 1. e4 is the engine's
    // own move, yet after Black's reply White stands at -1.50 where it had
    // +0.30: a fall the first judgement could not mark. 1... e5 gains;
    // 2. d4 falls from -1.50 to -3.00, a mistake the first judgement marks.
    constexpr Move E2E4{12, 28, 0, 0}, D2D4{11, 27, 0, 0}, E7E5{52, 36, 0, 0}, C7C5{50, 34, 0, 0}, G1F3{6, 21, 0, 0};
    auto judged = [](int score, Move best, const char* san) {
        PositionJudgement p;
        p.score = score;
        p.best = best;
        p.bestSan = san;
        return p;
    };
    GameJudgement j;
    j.played = {E2E4, E7E5, D2D4};
    j.playedSan = {"e4", "e5", "d4"};
    j.positions = {judged(30, E2E4, "e4"), judged(-30, C7C5, "c5"), judged(-150, G1F3, "Nf3"),
                   judged(300, C7C5, "c5")};
    EXPECT_EQ(secondLookMoves(j, JudgeRule::WinningChances), (std::vector<char>{2, 0, 1}));
    // By centipawns the fall must be a pawn.
    j.positions[2].score = -60;
    EXPECT_EQ(secondLookMoves(j, JudgeRule::Centipawns), (std::vector<char>{0, 0, 1}));
}

}  // namespace
}  // namespace brennik::test
