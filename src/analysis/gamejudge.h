// Judging a game with the engine's own search: every position of the game,
// from the starting position or the one its FEN tag gives, searched as the
// engine would search it in play (to a fixed depth or for a fixed time per
// move, with the game's earlier positions in its history), giving the
// engine's move and its score. No book, no learning file, no log. Unlike
// play, a position the game had before the root is a draw only at its
// third occurrence (RepetitionRule).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "board/position.h"
#include "board/score.h"
#include "game/pgnreader.h"

namespace brennik {

// How a move's loss is weighed. By winning chances (the default): the
// share of the game the mover's chances fell, as players know it from
// lichess, so that a pawn lost in a balanced position counts and five lost
// in a won one do not. By centipawns: the plain difference of the scores.
enum class JudgeRule { WinningChances, Centipawns };

// The second look (see secondlook.h) searches the positions after the move
// played and after the engine's move each to the judgement's depth and this
// many plies more (so the engine's move a ply deeper than the first time),
// a move whose loss only the reply shows SwingLookPlies more; with a time per
// position, each search SecondLookTimes as long. One ply more for every
// marked move cost 1.6 times the time of a judgement without second looks
// and marked no better (see the README).
constexpr int SecondLookPlies = 0;
constexpr int SwingLookPlies = 1;
constexpr int SecondLookTimes = 2;

struct JudgeSettings {
    int depth = 7;    // as "sd" takes it
    int seconds = 0;  // per position ("st"); when above 0 it wins over depth
    bool explain = true;  // evaluate the ends of the lines for explanations
    // Moves the first judgement marks, or whose loss it may not have seen,
    // are judged again: the positions after the move and after the
    // engine's move, each searched on its own this many plies deeper.
    bool secondLook = true;
    int secondLookPlies = SecondLookPlies;
    int swingLookPlies = SwingLookPlies;  // the same for a move only its reply shows to be bad
    JudgeRule rule = JudgeRule::WinningChances;  // which moves the first judgement marks
};

// Scores as the engine keeps them, for the side to move: beyond ±MateBound a mate,
// MatedNow for a side that is checkmated on the board.
constexpr int MatedNow = 1 - MateScore;  // mated at the root, ply 1

struct PositionJudgement {
    bool terminal = false;  // no legal move: checkmate (score MatedNow) or stalemate (0)
    int score = 0;
    Move best{0, 0, 0, 0};
    std::string bestSan;    // empty when terminal
    std::vector<Move> line;  // the line the search expects, best first
    uint32_t nodes = 0;      // the search's, none when terminal
};

// The groups of the evaluation's terms that an explanation names.
enum EvalTerm { KingSafetyTerm, KingAttackTerm, PawnStructureTerm, PassedPawnTerm, MobilityTerm, PlacementTerm,
                LoosePieceTerm, EndgameTerm, EvalTermCount };

// The position at the end of a line, as the evaluation sees it: each
// side's pieces by kind and its share of each group of terms (from its own
// side, in centipawns), and the pieces the line took on the way.
struct LineEnd {
    bool valid = false;
    int plies = 0;  // moves of the line played
    std::vector<std::string> san;  // those moves, as a reader would cite them
    // False when the line's last move took a piece that the side to move
    // can take back: the material there is only halfway through a trade.
    bool settled = true;
    int pieces[2][7] = {};
    // The line's last quiet position (see quietAt), as moves of the line
    // from its start (0: none on it after its first move), and the pieces
    // there: what material changed hands is read there and only there.
    int quiet = 0;
    int quietPieces[2][7] = {};
    int terms[2][EvalTermCount] = {};
    std::string endgameRule;  // the endgame rule that judged the end, empty for none
    struct Capture {
        int kind, color, square;  // where the piece stood after the line's first move
        int ply = 0;              // the line's move that took it, from 0
    };
    std::vector<Capture> captures;
};

// A move judged a second time. before: the position before it, with the
// engine's move, its line and its score as the search of the position
// after that move finds them (a mate one move further off); after: the
// position after the move played, searched alike.
struct SecondLook {
    bool done = false;
    PositionJudgement before, after;
};

struct GameJudgement {
    int firstSide = White;    // the side to move in the first position
    int firstMoveNumber = 1;  // the full-move number of the first move
    std::vector<std::string> playedSan;  // the moves read, as legal SAN
    std::vector<Move> played;
    // Position i stands before move i; played.size() + 1 entries once the
    // start position was read, none when it could not be.
    std::vector<PositionJudgement> positions;
    // Why the game's moves were not all judged; empty when they were.
    std::string stop;
    // For move i, when the settings ask for explanations: the end of the
    // engine's line from position i, and of the move played followed by the
    // line the search expects after it.
    std::vector<LineEnd> bestEnds, playedEnds;
    // For move i: its second look, when it had one (empty: none had).
    // Its mark, its explanation and its variation come from it.
    std::vector<SecondLook> second;
};

// "12." before move i (from 0) of the game when White makes it, "12..."
// when Black does.
std::string moveNumberText(const GameJudgement& j, size_t i);

// Once per process: the board tables, the settings of brennik.ini in the
// working directory when it holds a valid one (it is never written), the
// search tables, and standard input kept away from the searches. A message
// on standard error when brennik.ini is invalid; false when the tables do
// not fit.
bool prepareJudging();

// Searches each position of game; progress() is called after each one.
GameJudgement judgeGame(const PgnGame& game, const JudgeSettings& settings, void (*progress)() = nullptr);

// The full-move number a FEN gives (its last field), 1 when it gives none.
int fenMoveNumber(const std::string& fen);

}  // namespace brennik
