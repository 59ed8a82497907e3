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
// inaccuracy ($6), a mistake ($2) or a blunder ($4).
constexpr int InaccuracyLoss = 50;
constexpr int MistakeLoss = 100;
constexpr int BlunderLoss = 300;
// One move's share of the average loss is at most this.
constexpr int LossCap = 1000;

enum class Verdict { Good, Inaccuracy, Mistake, Blunder };

struct MoveJudgement {
    int loss = 0;            // centipawns the mover gave away against the engine's move, 0 or more
    Verdict verdict = Verdict::Good;
    bool judged = false;     // both positions of the move were searched
};

struct SideSummary {
    int moves = 0;  // judged moves
    long lossSum = 0;  // capped losses
    int inaccuracies = 0, mistakes = 0, blunders = 0;
    int averageLoss() const { return moves ? int((lossSum + moves / 2) / moves) : 0; }
};

// The score of position i for White, in the engine's units.
int whiteScore(const GameJudgement& j, size_t i);

// What move i (from 0) gave away.
MoveJudgement judgeMove(const GameJudgement& j, size_t i);

// A score for White as [%eval] writes it: pawns with two decimals, "#n" when
// White mates in n moves, "#-n" when Black does, "#0" for a mate on the
// board.
std::string evalText(int whiteScore);

// Both sides' figures on one line.
std::string summaryText(const SideSummary sides[2]);

struct AnnotatedGame {
    std::string pgn;      // the whole game, tags to result, with a blank line after it
    std::string summary;  // one line per game: both sides' figures
    SideSummary sides[2];
};

struct AnnotateOptions {
    bool strip = false;        // drop the input's comments, NAGs and variations
    std::string annotator;     // the Annotator tag's value
};

AnnotatedGame annotateGame(const PgnGame& game, const GameJudgement& j, const AnnotateOptions& options);

// The result token the written game ends with: the game's own when it is
// one, else "*".
std::string resultOf(const PgnGame& game);

}  // namespace brennik
