// Turning judgements into PGN and pictures, on judgements made up here: the
// evaluation texts, the loss thresholds, the move text around comments and
// variations, the tags, and the names and text the pictures carry.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "analysis/annotation.h"
#include "analysis/evalcurve.h"
#include "analysis/explanation.h"
#include "analysis/gamejudge.h"

namespace brennik::test {
namespace {

TEST(Annotation, EvalTextFromWhitesSide) {
    struct Case {
        int score;
        const char* text;
    } cases[] = {
        {0, "0.00"},       {35, "0.35"},     {-35, "-0.35"},  {100, "1.00"},   {-1207, "-12.07"},
        {5, "0.05"},       {-5, "-0.05"},    {8999, "89.99"}, {9998, "#1"},    {9996, "#2"},
        {-9997, "#-1"},    {-9993, "#-3"},   {9990, "#5"},    {-9999, "#0"},   {9999, "#0"},
    };
    for (const Case& c : cases) EXPECT_EQ(evalText(c.score), c.text) << c.score;
}

PositionJudgement judged(int score, Move best, const char* san) {
    PositionJudgement p;
    p.score = score;
    p.best = best;
    p.bestSan = san;
    return p;
}

constexpr Move E2E4{12, 28, 0, 0}, D2D4{11, 27, 0, 0}, E7E5{52, 36, 0, 0}, C7C5{50, 34, 0, 0};

// White plays 1. e4 where the engine wanted 1. d4 scoring best; the position
// after e4 scores after for Black.
GameJudgement oneMove(int best, int after) {
    GameJudgement j;
    j.played = {E2E4};
    j.playedSan = {"e4"};
    j.positions = {judged(best, D2D4, "d4"), judged(after, E7E5, "e5")};
    return j;
}

TEST(Annotation, LossThresholds) {
    struct Case {
        int best, after, loss;
        Verdict verdict;
    } cases[] = {
        {30, -30, 0, Verdict::Good},          {30, 19, 49, Verdict::Good},
        {30, 20, 50, Verdict::Inaccuracy},    {30, 69, 99, Verdict::Inaccuracy},
        {30, 70, 100, Verdict::Mistake},      {30, 269, 299, Verdict::Mistake},
        {30, 270, 300, Verdict::Blunder},     {9998, 0, 9998, Verdict::Blunder},  // a mate in one missed
        {9994, -9992, 2, Verdict::Good},      // a slower mate
        {30, -100, 0, Verdict::Good},         // the deeper look found more: no gain counts
    };
    for (const Case& c : cases) {
        const MoveJudgement mj = judgeMove(oneMove(c.best, c.after), 0, JudgeRule::Centipawns);
        EXPECT_TRUE(mj.judged);
        EXPECT_EQ(mj.loss, c.loss) << c.best << " " << c.after;
        EXPECT_EQ(mj.verdict, c.verdict) << c.best << " " << c.after;
    }
    // The engine's own move loses nothing, whatever the next search says.
    GameJudgement same = oneMove(30, 500);
    same.positions[0].best = E2E4;
    EXPECT_EQ(judgeMove(same, 0, JudgeRule::Centipawns).verdict, Verdict::Good);
    EXPECT_EQ(judgeMove(same, 0).verdict, Verdict::Good);
}

TEST(Annotation, WinningChances) {
    EXPECT_DOUBLE_EQ(winningChances(0), 0.0);
    EXPECT_NEAR(winningChances(100), 0.1820, 1e-4);
    EXPECT_NEAR(winningChances(-300), -0.5023, 1e-3);
    // Above four pawns every centipawn counts half, so the clamp at the
    // curve's ten pawns comes at this engine's sixteen.
    EXPECT_EQ(curveScore(400), 400);
    EXPECT_EQ(curveScore(-401), -400);
    EXPECT_EQ(curveScore(800), 600);
    EXPECT_EQ(curveScore(-1600), -1000);
    EXPECT_EQ(curveScore(9996), 9996);
    EXPECT_NEAR(winningChances(800), 0.8022, 1e-4);  // the curve at six pawns
    EXPECT_LT(winningChances(1500), winningChances(1600));
    EXPECT_DOUBLE_EQ(winningChances(2500), winningChances(1600));
    EXPECT_DOUBLE_EQ(winningChances(9996), 1.0);
    EXPECT_DOUBLE_EQ(winningChances(-9999), -1.0);
    EXPECT_DOUBLE_EQ(moveAccuracy(0.2, 0.2), 100.0);
    EXPECT_DOUBLE_EQ(moveAccuracy(0.2, 0.5), 100.0);  // a gain costs nothing
    EXPECT_NEAR(moveAccuracy(0.0, -0.2), 64.6, 0.1);  // ten per cent of the game lost
    EXPECT_DOUBLE_EQ(moveAccuracy(1.0, -1.0), 0.0);
}

// The marks by winning chances, best (the engine's move) and after (the
// reply's score) as the engine keeps them: for the mover and for the
// opponent.
TEST(Annotation, ChanceRuleWithTheMateRules) {
    struct Case {
        int best, after;
        Verdict verdict;
        const char* why;
    } cases[] = {
        {0, 0, Verdict::Good, "nothing lost"},
        {0, 50, Verdict::Good, "half a pawn in a balanced position: 0.09 of the chances"},
        {0, 60, Verdict::Inaccuracy, "0.6 pawns: 0.11"},
        {0, 150, Verdict::Mistake, "a pawn and a half from equality"},
        {200, 100, Verdict::Blunder, "a better position thrown to a worse one"},
        {0, 400, Verdict::Blunder, "a piece hung in a balanced position"},
        {1200, -800, Verdict::Good, "twelve pawns to eight: won before and after"},
        {-900, 1400, Verdict::Good, "lost before and after"},
        // The mates' seven and ten pawns are the curve's: this engine's 10
        // and 16.
        {9996, -900, Verdict::Blunder, "a mate in 2 given away for 9 pawns, 6.5 on the curve's scale"},
        {9996, -1100, Verdict::Mistake, "a mate given away, the game still won by 11 pawns"},
        {9996, -1600, Verdict::Inaccuracy, "a mate given away, still won by 16 pawns"},
        {9998, -9993, Verdict::Good, "a longer mate where a shorter one stood"},
        {300, 9996, Verdict::Blunder, "a mate allowed from a better position"},
        {-800, 9996, Verdict::Blunder, "a mate allowed at 8 pawns down, 6 on the curve's scale"},
        {-1200, 9996, Verdict::Mistake, "a mate allowed in a lost position"},
        {-1700, 9996, Verdict::Inaccuracy, "a mate allowed where all was lost"},
        {-9995, 9998, Verdict::Good, "mated either way"},
        {9994, 9996, Verdict::Blunder, "a mate thrown into being mated"},
        {-9997, 0, Verdict::Good, "the deeper look escapes the mate: no gain counts"},
    };
    for (const Case& c : cases) {
        const MoveJudgement mj = judgeMove(oneMove(c.best, c.after), 0);
        EXPECT_EQ(mj.verdict, c.verdict) << c.why;
    }
}

TEST(Annotation, VariationEvaluationIsAfterTheEngineMove) {
    // White missed a mate in one (score 9998 before the move): the
    // variation's move mates, so its evaluation is #0; a mate in 2 becomes a
    // mate in 1 after its first move.
    for (int best : {9998, 9996}) {
        GameJudgement j = oneMove(best, 20);
        const std::string pgn = annotateGame(PgnGame{}, j, AnnotateOptions{}).pgn;
        const std::string want = best == 9998 ? "(1. d4 {[%eval #0]})" : "(1. d4 {[%eval #1]})";
        EXPECT_NE(pgn.find(want), std::string::npos) << pgn;
    }
    GameJudgement j = oneMove(-9995, 9998);  // a move into a mate in 1 where 2 stood: no mark
    EXPECT_EQ(annotateGame(PgnGame{}, j, AnnotateOptions{}).pgn.find("(1."), std::string::npos);
}

// Both lines' ends for oneMove: White's pieces and Black's, the same in
// both lines unless changed.
LineEnd anEnd() {
    LineEnd e;
    e.valid = true;
    for (int c = 0; c < 2; ++c) {
        e.pieces[c][Pawn] = 8;
        e.pieces[c][Knight] = e.pieces[c][Bishop] = e.pieces[c][Rook] = 2;
        e.pieces[c][Queen] = e.pieces[c][King] = 1;
    }
    return e;
}

// The explanation of move 0 with both lines' ends taken as quiet where
// they are settled: the material the cases set is where the lines end.
std::string explained(GameJudgement j) {
    for (std::vector<LineEnd>* ends : {&j.bestEnds, &j.playedEnds})
        for (LineEnd& e : *ends) {
            e.quiet = e.settled ? std::max(e.plies, 1) : 0;
            for (int c = 0; c < 2; ++c)
                for (int k = 0; k < 7; ++k) e.quietPieces[c][k] = e.pieces[c][k];
        }
    return explanation(j, 0, judgeMove(j, 0));
}

TEST(Explanation, SaysWhatTheMoveGivesAway) {
    // A knight taken on c3 for a pawn.
    GameJudgement j = oneMove(30, 100);
    j.bestEnds = {anEnd()};
    j.playedEnds = {anEnd()};
    j.playedEnds[0].pieces[White][Knight] = 1;
    j.playedEnds[0].pieces[Black][Pawn] = 7;
    j.playedEnds[0].captures = {{Pawn, Black, 36}, {Knight, White, 18}};
    // Seen only at the end of the line: not claimed.
    EXPECT_EQ(explained(j), "Mistake: no one term says why: the loss lies in the line the search sees. Better was 1. d4.");
    // Rooks exchanged on the way do not count, only the knight; but where
    // the search loses less than half a knight by it, the knight is not
    // called lost.
    j.playedEnds[0].pieces[White][Rook] = 1;
    j.playedEnds[0].pieces[Black][Rook] = 1;
    j.playedEnds[0].pieces[Black][Pawn] = 8;
    j.playedEnds[0].captures = {{Rook, Black, 63}, {Rook, White, 0}, {Knight, White, 18}};
    EXPECT_EQ(explained(j), "Mistake: no one term says why: the loss lies in the line the search sees. Better was 1. d4.");
    const std::vector<LineEnd> ends = j.playedEnds;
    j = oneMove(30, 180);
    j.bestEnds = {anEnd()};
    j.playedEnds = ends;
    EXPECT_EQ(explained(j), "Blunder: no one term says why: the loss lies in the line the search sees. Better was 1. d4.");
    // Lost on the way, two moves in, and never won back: claimed, with the
    // move that takes it.
    j.playedEnds[0].san = {"e4", "Bb4", "a3", "Bxc3", "Nf3", "Nf6", "d3"};
    j.playedEnds[0].plies = 7;
    j.playedEnds[0].captures = {{Knight, White, 18, 3}};
    j.playedEnds[0].pieces[White][Rook] = j.playedEnds[0].pieces[Black][Rook] = 2;
    j.playedEnds[0].pieces[Black][Pawn] = 8;
    EXPECT_EQ(explained(j),
              "Blunder: after 1... Bb4 2. a3 Bxc3 the knight on c3 is lost. Better was 1. d4, keeping the material.");
    j = oneMove(30, 100);
    j.bestEnds = {anEnd()};
    // The king's shelter and the passed pawns, the material even.
    j.playedEnds = {anEnd()};
    j.playedEnds[0].terms[White][KingSafetyTerm] = -80;
    j.playedEnds[0].terms[Black][PassedPawnTerm] = 40;
    j.playedEnds[0].terms[White][MobilityTerm] = -10;  // too small to name
    EXPECT_EQ(explained(j),
              "Mistake: it costs king safety 0.80 and passed pawns 0.40 in the evaluation. Better was 1. d4.");
    // Terms that make up too little of the loss are not blamed for it.
    j = oneMove(30, 300);
    j.bestEnds = j.playedEnds = {anEnd()};
    j.playedEnds[0].terms[White][MobilityTerm] = -60;
    EXPECT_EQ(explained(j),
              "Blunder: the search sees it lose 3.30 in its line; of the evaluation's terms at its end mobility 0.60 "
              "changes most. Better was 1. d4.");
    // The search's line is cited where it is known: all of a short one,
    // the first replies of a longer one.
    j.playedEnds[0].san = {"e4", "Qh4", "g3", "Qxe4+"};
    j.playedEnds[0].plies = 4;
    EXPECT_EQ(explained(j),
              "Blunder: the search sees it lose 3.30 in its line, which goes 1... Qh4 2. g3 Qxe4+; of the evaluation's "
              "terms at its end mobility 0.60 changes most. Better was 1. d4.");
    j.playedEnds[0].san = {"e4", "Qh4", "g3", "Qxe4+", "Kf2", "Qxh1", "Nf3"};
    j.playedEnds[0].plies = 7;
    EXPECT_EQ(explained(j),
              "Blunder: the search sees it lose 3.30 in its line, which begins 1... Qh4 2. g3 Qxe4+ 3. Kf2; of the "
              "evaluation's terms at its end mobility 0.60 changes most. Better was 1. d4.");
    // An inaccuracy names only a clear change.
    j = oneMove(0, 60);
    j.bestEnds = j.playedEnds = {anEnd()};
    j.playedEnds[0].terms[White][PawnStructureTerm] = -30;
    EXPECT_EQ(explained(j), "");
    j.playedEnds[0].terms[White][PawnStructureTerm] = -60;
    EXPECT_EQ(explained(j),
              "Inaccuracy: it costs pawn structure 0.60 in the evaluation. Better was 1. d4.");
    // A mate allowed, and a mate missed.
    j = oneMove(30, 9996);
    j.bestEnds = j.playedEnds = {anEnd()};
    EXPECT_EQ(explained(j), "Blunder: this allows mate in 2. 1. d4 avoids it.");
    j = oneMove(9998, 20);
    j.bestEnds = j.playedEnds = {anEnd()};
    EXPECT_EQ(explained(j), "Blunder: this misses mate in 1. Better was 1. d4, mating.");
    // Nothing to say of an inaccuracy that no term explains; the same for a
    // mistake is said as it is.
    j = oneMove(0, 60);
    j.bestEnds = j.playedEnds = {anEnd()};
    EXPECT_EQ(explained(j), "");
    j = oneMove(0, 150);
    j.bestEnds = j.playedEnds = {anEnd()};
    EXPECT_EQ(explained(j),
              "Mistake: no one term says why: the loss lies in the line the search sees. Better was 1. d4.");
    // In the game's text, unless left out.
    AnnotateOptions options;
    EXPECT_NE(annotateGame(PgnGame{}, j, options).pgn.find("{Mistake: no one term"), std::string::npos);
    options.explain = false;
    EXPECT_EQ(annotateGame(PgnGame{}, j, options).pgn.find("{Mistake:"), std::string::npos);
}

TEST(Explanation, NamesOnlyWhatASideEndsShortOf) {
    // White's material at the end of the move's line against the engine's,
    // where nothing changed: the pieces each side has, the pieces the line
    // took on the way (square, then the line's move), and what it says.
    // Material the count shows only at the end of the line is not claimed;
    // a loss early in the line, within the moves a comment cites, is.
    struct Removed {
        int color, kind, count;
    };
    struct Case {
        const char* why;
        std::vector<Removed> removed;
        std::vector<LineEnd::Capture> captures;
        bool settled;
        const char* text;
        std::vector<std::string> san = {};  // the line's moves, where the case cites them
    } cases[] = {
        {"rooks traded on c1 and the knight there lost: the knight is named, no rook",
         {{White, Rook, 2}, {Black, Rook, 2}, {White, Knight, 1}},
         {{Knight, White, 2, 1}, {Rook, Black, 2, 2}, {Rook, White, 2, 3}, {Rook, Black, 2, 4}, {Rook, White, 4, 5}},
         true,
         "Blunder: no one term says why: the loss lies in the line the search sees. Better was 1. d4."},
        {"both of White's rooks taken, one of Black's and a pawn: which rook is short is not known",
         {{White, Rook, 2}, {Black, Rook, 1}, {Black, Pawn, 1}},
         {{Rook, White, 4, 1}, {Rook, Black, 58, 2}, {Rook, White, 5, 5}, {Pawn, Black, 54, 6}},
         true,
         "Blunder: no one term says why: the loss lies in the line the search sees. Better was 1. d4."},
        {"a rook for a bishop is the exchange",
         {{White, Rook, 1}, {Black, Bishop, 1}},
         {{Bishop, Black, 61, 1}, {Rook, White, 5, 2}},
         true,
         "Blunder: no one term says why: the loss lies in the line the search sees. Better was 1. d4."},
        {"the exchange and a pawn",
         {{White, Rook, 1}, {Black, Knight, 1}, {White, Pawn, 1}},
         {{Knight, Black, 62, 1}, {Rook, White, 0, 2}, {Pawn, White, 13, 4}},
         true,
         "Blunder: no one term says why: the loss lies in the line the search sees. Better was 1. d4."},
        {"the line ends as a knight takes a rook that can be taken back: no material is named",
         {{White, Rook, 1}},
         {{Rook, White, 0, 3}},
         false,
         "Blunder: no one term says why: the loss lies in the line the search sees. Better was 1. d4."},
        {"a bishop for a knight is a trade: only the pawn is lost",
         {{White, Bishop, 1}, {Black, Knight, 1}, {White, Pawn, 1}},
         {{Bishop, White, 4, 1}, {Knight, Black, 21, 2}, {Pawn, White, 39, 4}},
         true,
         "Blunder: no one term says why: the loss lies in the line the search sees. Better was 1. d4."},
        {"the knight lost at once and never won back is cited where the line takes it",
         {{White, Knight, 1}, {White, Rook, 1}, {Black, Rook, 1}},
         {{Knight, White, 2, 1}, {Rook, White, 4, 3}, {Rook, Black, 2, 4}},
         true,
         "Blunder: after 1... Rxc1 the knight on c1 is lost. Better was 1. d4, keeping the material.",
         {"Re1", "Rxc1", "d4", "Rxe1+", "Rxe1", "Qb7", "Qf5"}},
        {"a knight lost and won back is not cited: the end's pawn is what is short",
         {{White, Knight, 1}, {Black, Knight, 1}, {White, Pawn, 1}},
         {{Knight, White, 18, 1}, {Knight, Black, 45, 2}, {Pawn, White, 12, 5}},
         true,
         "Blunder: no one term says why: the loss lies in the line the search sees, which begins 1... Nxc3 2. Bxf6 e6 "
         "3. h3. Better was 1. d4.",
         {"Nc3", "Nxc3", "Bxf6", "e6", "h3", "Qxe2", "h4"}},
    };
    for (const Case& c : cases) {
        GameJudgement j = oneMove(30, 400);
        j.bestEnds = j.playedEnds = {anEnd()};
        LineEnd& e = j.playedEnds[0];
        for (const Removed& r : c.removed) e.pieces[r.color][r.kind] -= r.count;
        e.captures = c.captures;
        e.san = c.san;
        e.plies = c.san.empty() ? 7 : int(c.san.size());
        e.settled = c.settled;
        EXPECT_EQ(explained(j), c.text) << c.why;
    }
}

PgnGame gameWith(std::vector<PgnTag> tags, std::vector<std::vector<std::string>> notes) {
    PgnGame g;
    g.tags = std::move(tags);
    g.notes = std::move(notes);
    g.termination = "1-0";
    return g;
}

TEST(Annotation, MoveTextWithEvaluationsMistakesAndInputNotes) {
    // 1. e4 (a blunder: d4 scored 3.50) e5 (the engine's move), then the game
    // stops at an illegal move.
    GameJudgement j;
    j.played = {E2E4, E7E5};
    j.playedSan = {"e4", "e5"};
    j.positions = {judged(350, D2D4, "d4"), judged(-20, C7C5, "c5"), judged(15, D2D4, "d4")};
    j.stop = "move 2. Kxz9 is unreadable";
    const PgnGame game = gameWith({{"White", "A"}, {"Black", "B"}},
                                  {{"{start}"}, {"$1", "{old [%eval 1.0] words}", "(1. d4 d5)"}, {"$10"}, {"{gone}"}});
    AnnotateOptions options;
    options.annotator = "Brennik 9";
    options.rule = JudgeRule::Centipawns;
    const AnnotatedGame a = annotateGame(game, j, options);
    std::string text = a.pgn.substr(a.pgn.find("\n\n") + 2);
    for (char& c : text)
        if (c == '\n') c = ' ';
    EXPECT_EQ(text,
              "{start} 1. e4 $4 {[%eval 0.20]} (1. d4 {[%eval 3.50]}) {old words} (1. d4 d5) 1... e5 $10 "
              "{[%eval 0.15]} {Analysis stopped: move 2. Kxz9 is unreadable} {Brennik 9: White: average "
              "centipawn loss 330, inaccuracies 0, mistakes 0, blunders 1; Black: average centipawn loss 0, "
              "inaccuracies 0, mistakes 0, blunders 0} 1-0  ");
    EXPECT_EQ(a.sides[White].blunders, 1);
    EXPECT_EQ(a.sides[Black].moves, 1);

    options.strip = true;
    std::string stripped = annotateGame(game, j, options).pgn;
    stripped = stripped.substr(stripped.find("\n\n") + 2);
    EXPECT_EQ(stripped.find("start"), std::string::npos);
    EXPECT_EQ(stripped.find("(1. d4 d5)"), std::string::npos);
    EXPECT_EQ(stripped.find("$10"), std::string::npos);
    EXPECT_NE(stripped.find("(1. d4 {[%eval 3.50]})"), std::string::npos);
}

TEST(Annotation, BlackToMoveFromAFenStartsWithItsNumber) {
    GameJudgement j;
    j.firstSide = Black;
    j.firstMoveNumber = 40;
    j.played = {E7E5, E2E4};
    j.playedSan = {"e5", "e4"};
    j.positions = {judged(0, E7E5, "e5"), judged(0, E2E4, "e4"), judged(0, E7E5, "e5")};
    EXPECT_EQ(moveNumberText(j, 0), "40...");
    EXPECT_EQ(moveNumberText(j, 1), "41.");
    const std::string pgn = annotateGame(gameWith({{"FEN", "x"}}, {{}, {}, {}}), j, AnnotateOptions{}).pgn;
    EXPECT_NE(pgn.find("40... e5 {[%eval 0.00]} 41. e4"), std::string::npos) << pgn;
}

TEST(Annotation, TagsSevenFirstThenTheRestThenTheAnnotator) {
    const PgnGame game = gameWith({{"WhiteElo", "2100"}, {"Black", "B"}, {"Result", "0-1"}, {"bad name", "x"},
                                   {"Annotator", "someone"}, {"FEN", "8/8/8/8/8/8/8/K6k w - - 0 1"}, {"Event", "E"}},
                                  {{}});
    AnnotateOptions options;
    options.annotator = "Brennik 9";
    const std::string pgn = annotateGame(game, GameJudgement{}, options).pgn;
    // The movetext's result wins over the tag's.
    EXPECT_EQ(pgn.substr(0, pgn.find("\n\n") + 2),
              "[Event \"E\"]\n[Site \"?\"]\n[Date \"????.??.??\"]\n[Round \"?\"]\n[White \"?\"]\n[Black \"B\"]\n"
              "[Result \"1-0\"]\n[WhiteElo \"2100\"]\n[FEN \"8/8/8/8/8/8/8/K6k w - - 0 1\"]\n[SetUp \"1\"]\n"
              "[Annotator \"Brennik 9\"]\n\n");
}

TEST(Annotation, FenMoveNumber) {
    EXPECT_EQ(fenMoveNumber("4k3/8/8/8/8/8/4P3/4K3 b - - 0 40"), 40);
    EXPECT_EQ(fenMoveNumber("4k3/8/8/8/8/8/4P3/4K3 b - -"), 1);
    EXPECT_EQ(fenMoveNumber("4k3/8/8/8/8/8/4P3/4K3 b - - 0 x"), 1);
    EXPECT_EQ(fenMoveNumber("4k3/8/8/8/8/8/4P3/4K3 b - - 0 99999999999"), 1);
    EXPECT_EQ(fenMoveNumber(""), 1);
}

TEST(EvalCurve, FileNamesHoldNoPathOrOddCharacters) {
    PgnGame g;
    g.tags = {{"White", "../../etc/passwd"}, {"Black", "Müller, Hans"}};
    EXPECT_EQ(curveFileName(7, g), "007-etc_passwd-M_ller_Hans.svg");
    g.tags = {};
    EXPECT_EQ(curveFileName(1234, g), "1234-unknown-unknown.svg");
}

TEST(EvalCurve, XmlTextEscapesAndReplacesWhatXmlCannotHold) {
    EXPECT_EQ(xmlText("a<b>&\"c\""), "a&lt;b&gt;&amp;&quot;c&quot;");
    EXPECT_EQ(xmlText("M\xC3\xBCller"), "M\xC3\xBCller");  // UTF-8 stays
    EXPECT_EQ(xmlText("M\xFCller"), "M?ller");             // Latin-1 does not
    EXPECT_EQ(xmlText(std::string("a\x01\x7F\xC3", 4)), "a???");
    EXPECT_EQ(xmlText("M\xC3\xBCller &\tSons"), "M\xC3\xBCller &amp; Sons");  // a tab is a space
    EXPECT_EQ(xmlText("\xE0\x80\xAF"), "???");  // an overlong form
}

TEST(EvalCurve, MarksInThreeColoursNamesMistakesAndBlunders) {
    GameJudgement j = oneMove(350, -20);  // a blunder
    std::string svg = evalCurveSvg(PgnGame{}, j);
    EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
    EXPECT_NE(svg.find(">1. e4?\?</text>"), std::string::npos) << svg;  // written beside the mark
    EXPECT_NE(svg.find("#df5353"), std::string::npos);
    EXPECT_NE(svg.find("White: accuracy "), std::string::npos);  // the summary under the title
    j = oneMove(30, 25);  // an inaccuracy: marked, not named
    svg = evalCurveSvg(PgnGame{}, j);
    EXPECT_NE(svg.find("<title>1. e4?!</title>"), std::string::npos) << svg;
    EXPECT_EQ(svg.find(">1. e4?!</text>"), std::string::npos);
    // Twelve pawns to eight: a blunder by centipawns, nothing by chances.
    EXPECT_NE(evalCurveSvg(PgnGame{}, oneMove(1200, -800), JudgeRule::Centipawns).find(">1. e4?\?</text>"),
              std::string::npos);
    EXPECT_EQ(evalCurveSvg(PgnGame{}, oneMove(1200, -800)).find("1. e4?"), std::string::npos);
}

TEST(EvalCurve, MatesAtTheEdgeWithTheirCount) {
    GameJudgement j = oneMove(20, -9996);  // after 1. e4 White mates in 2
    const std::string svg = evalCurveSvg(PgnGame{}, j);
    EXPECT_NE(svg.find(">#2</text>"), std::string::npos) << svg;
}

}  // namespace
}  // namespace brennik::test
