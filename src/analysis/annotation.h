// The annotated game: the judgement of each move turned into PGN evaluation
// comments, NAGs for the mistakes with the engine's move as a variation,
// and a summary per side.
#pragma once

#include <string>
#include <vector>

#include "analysis/gamejudge.h"
#include "game/pgnreader.h"

namespace brennik {

// Losses from the mover's side, in centipawns, that make a move an
// inaccuracy ($6), a mistake ($2) or a blunder ($4) by the centipawn rule.
constexpr int InaccuracyLoss = 50;
constexpr int MistakeLoss = 100;
constexpr int BlunderLoss = 300;
// One move's share of the average loss is at most this.
constexpr int LossCap = 1000;

// The same by winning chances lost (of the -1..1 scale below).
constexpr double InaccuracyChances = 0.1;
constexpr double MistakeChances = 0.2;
constexpr double BlunderChances = 0.3;
// Scores are taken as at most ten pawns either way (on the curve's scale,
// see curveScore) before they become winning chances: beyond that a game
// is decided all the same.
constexpr int ChancesClamp = 1000;

enum class Verdict { Good, Inaccuracy, Mistake, Blunder };

// A score in the engine's units on the scale the curve of winning chances
// was fitted on (Stockfish's centipawns, as lichess uses it). Up to four
// pawns the two scales agree; beyond, this engine's scores run larger (its
// 8 to 10 pawns are Stockfish's 6 to 6.5, its 10 to 20 Stockfish's 9, the
// median of either over 80 games), so each centipawn above four pawns
// counts half. Mates are left as they are.
constexpr int CurveScaleFrom = 400;
int curveScore(int score);

// A score in the engine's units for one side as that side's winning
// chances, -1 (lost) .. 1 (won): 2 / (1 + exp(-0.00368208 cp)) - 1 of the
// score on the curve's scale (curveScore), a mate counting as 1 or -1.
double winningChances(int score);

// What one move cost, 0 .. 100: 100 for a move that kept the mover's
// winning chances, less the more of them it gave away (lichess's curve on
// the chances in per cent of the game, 0 to 100).
double moveAccuracy(double chancesBefore, double chancesAfter);

struct MoveJudgement {
    int loss = 0;            // centipawns the mover gave away against the engine's move, 0 or more
    double chancesLost = 0;  // winning chances the same, 0 .. 2
    double accuracy = 100;   // moveAccuracy of the move
    Verdict verdict = Verdict::Good;
    bool judged = false;     // both positions of the move were searched
};

struct SideSummary {
    int moves = 0;  // judged moves
    long lossSum = 0;  // capped losses
    double accuracySum = 0, inverseSum = 0;  // of the moves' accuracies and of their inverses
    int inaccuracies = 0, mistakes = 0, blunders = 0;
    int averageLoss() const { return moves ? int((lossSum + moves / 2) / moves) : 0; }
    // The mean of the arithmetic and the harmonic mean of the moves'
    // accuracies: the harmonic mean lets a few bad moves weigh, as they
    // do in a game. 100 without moves.
    double accuracy() const;
};

// The score of position i for White, in the engine's units.
int whiteScore(const GameJudgement& j, size_t i);

// What move i (from 0) gave away, and its mark by the rule.
MoveJudgement judgeMove(const GameJudgement& j, size_t i, JudgeRule rule = JudgeRule::WinningChances);

// The second look at move i, null when it had none.
const SecondLook* secondLook(const GameJudgement& j, size_t i);

// The judgement of the position before move i that its mark rests on: the
// second look's when it had one, else the first.
const PositionJudgement& judgedBefore(const GameJudgement& j, size_t i);

// The score, for the side to move there, of the position after move i that
// its mark rests on.
int scoreAfterMove(const GameJudgement& j, size_t i);

// The score for White of the position after the engine's own move in
// position i: the score it is judged by, with a mate one move nearer.
int whiteScoreAfterBest(const GameJudgement& j, size_t i);

// The score for White after move i that its mark rests on.
int whiteScoreAfterMove(const GameJudgement& j, size_t i);

// A score for White as [%eval] writes it: pawns with two decimals, "#n" when
// White mates in n moves, "#-n" when Black does, "#0" for a mate on the
// board.
std::string evalText(int whiteScore);

// Both sides' figures over the judged moves of the game.
void summarise(const GameJudgement& j, JudgeRule rule, SideSummary sides[2]);

// Both sides' figures on one line: the accuracy by winning chances, or the
// average centipawn loss by the centipawn rule, and the marks.
std::string summaryText(const SideSummary sides[2], JudgeRule rule = JudgeRule::WinningChances);

struct AnnotatedGame {
    std::string pgn;      // the whole game, tags to result, with a blank line after it
    std::string summary;  // one line per game: both sides' figures
    SideSummary sides[2];
};

struct AnnotateOptions {
    bool strip = false;        // drop the input's comments, NAGs and variations
    std::string annotator;     // the Annotator tag's value
    JudgeRule rule = JudgeRule::WinningChances;
    bool explain = true;  // a comment in words on the marked moves
};

AnnotatedGame annotateGame(const PgnGame& game, const GameJudgement& j, const AnnotateOptions& options);

// A player's name from the game's White or Black tag, "?" when it gives
// none, as PGN writes an unknown one.
std::string playerName(const PgnGame& game, const char* tag);

// The result token the written game ends with: the game's own when it is
// one, else "*".
std::string resultOf(const PgnGame& game);

}  // namespace brennik
