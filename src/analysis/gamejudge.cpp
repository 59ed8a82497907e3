// The game judge drives the engine as a GUI would in force mode with
// take-back: each game move is entered as the opponent's move would be, and
// the engine thinks about every position in turn, its own move taken back
// again. So the search meets the position exactly as in a game, repetitions
// in the history included.
#include "analysis/gamejudge.h"

#include "shell/mainsearch.h"

#include "analysis/secondlook.h"
#include "board/board.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "board/attack.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/notation.h"
#include "board/san.h"
#include "board/setup.h"
#include "eval/endgame.h"
#include "eval/evaluate.h"
#include "eval/pawntable.h"
#include "eval/scoretable.h"
#include "game/book.h"
#include "platform/platform.h"
#include "search/driver.h"
#include "search/hashtable.h"
#include "search/search.h"
#include "shell/clocks.h"
#include "shell/config.h"
#include "shell/newgame.h"
#include "shell/protocol.h"
#include "shell/startup.h"
#include "shell/usermove.h"

namespace brennik {

namespace {

// Moves of an expected line kept for the explanations: enough to see what
// a mistake costs, few enough that the line's end is still the search's own.
constexpr size_t MaxLineMoves = 12;

void rootPly() {
    mainSearch.pos.ply = 1;
    mainSearch.pos.lastTo = -1;
    mainSearch.moveTree.treeStart[1] = 0;
}

// Whether the Variant tag names Chess960, as the databases and GUIs write
// it ("Chess960", "Fischerandom", "Fischer Random", "Chess 960").
bool chess960Variant(std::string v) {
    std::string word;
    for (char c : v)
        if (c != ' ') word += char(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return word == "chess960" || word == "fischerandom" || word == "fischerrandom";
}

// A fresh game on the start position of game; false with the reason when
// that position cannot be had.
bool startGame(const PgnGame& game, GameJudgement& j, std::string& why) {
    protocol.fritzMode = 0;
    protocol.analyzeMode = 0;
    newGame();
    const bool chess960 = chess960Variant(game.tag("Variant"));
    mainSearch.setCastlingRules(chess960);
    const std::string fen = game.tag("FEN");
    if (!fen.empty()) {
        // A position on which the side to move could take the king is none
        // a game can reach, and the search cannot start from it.
        if (!mainSearch.readPosition(("setboard " + fen).c_str(),
                                     chess960 ? CastlingRules::Chess960 : CastlingRules::Standard) ||
            mainSearch.isAttacked(mainSearch.pos.pieceList[mainSearch.pos.sideToMove ^ 1][0],
                                  mainSearch.pos.sideToMove)) {
            newGame();
            why = "the FEN tag gives no position that can be played from";
            return false;
        }
        mainSearch.pos.gameCount = 0;
        mainSearch.pos.lastIrreversible = 0;
        gameStatus.fromStartPosition = 0;
        mainSearch.countKinds();
        mainSearch.pos.kindCount[0][King] = mainSearch.pos.kindCount[1][King] = 1;
        j.firstMoveNumber = fenMoveNumber(fen);
    } else if (game.setUp) {
        why = "the SetUp tag asks for a position but there is no FEN tag";
        return false;
    }
    j.firstSide = mainSearch.pos.sideToMove;
    return true;
}

void setLimit(const JudgeSettings& s) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", s.seconds > 0 ? s.seconds : s.depth);
    if (s.seconds > 0)
        stCommand(text);
    else
        sdCommand(text);
}

PositionJudgement judgePosition(int side, const JudgeSettings& s) {
    PositionJudgement p;
    rootPly();
    if (!mainSearch.hasLegalMove(side)) {
        p.terminal = true;
        p.score = mainSearch.isAttacked(mainSearch.pos.pieceList[side][0], side ^ 1) ? MatedNow : 0;
        return p;
    }
    setLimit(s);
    protocol.forceMode = 0;
    mainSearch.driver.iterationDepth = 0;
    const int before = mainSearch.pos.gameCount;
    mainSearch.repetitionRule.rootGameCount = before;
    muteOutput();  // thinking lines and the move announcement go nowhere
    mainSearch.selectMove(side, ModeThink);
    restoreOutput();
    p.nodes = mainSearch.nodeCount;
    if (mainSearch.pos.gameCount != before + 1) {
        // Nothing was played; the board is as it was.
        mainSearch.pos.sideToMove = uint8_t(side);
        mainSearch.driver.gameOver = 0;
        return p;
    }
    const GameEntry& e = mainSearch.gameHistory[mainSearch.pos.gameCount];
    p.score = e.score;
    p.best = Move{int8_t((e.move >> 6) & 63), int8_t(e.move & 63), 0, e.flags};
    // The expected line, when it starts with the move played; else the
    // move alone.
    p.line.push_back(p.best);
    const uint16_t* pv = mainSearch.pvLine.principalVariation;
    if (pv[1] == e.move)
        for (int k = 2; k <= MaxPly && pv[k] != 0 && p.line.size() < MaxLineMoves; ++k)
            p.line.push_back(Move{int8_t((pv[k] >> 6) & 63), int8_t(pv[k] & 63), 0, mainSearch.pvLine.pvFlags[k]});
    takeBackMove();
    mainSearch.pos.sideToMove = uint8_t(side);
    mainSearch.driver.gameOver = 0;
    rootPly();
    char san[16];
    mainSearch.moveToSan(side, p.best, san);
    p.bestSan = san;
    return p;
}

// The legal move of the generated list that want names (squares and
// promotion), for side at the current ply; false when there is none.
bool legalMove(int side, const Move& want, Move& found) {
    mainSearch.hashMove = 0;
    mainSearch.generateMoves(side);
    for (int k = mainSearch.moveTree.treeStart[mainSearch.pos.ply];
         k < mainSearch.moveTree.treeStart[mainSearch.pos.ply + 1]; ++k) {
        const Move& m = mainSearch.moveTree.tree[k];
        if (m.from != want.from || m.to != want.to) continue;
        if ((m.flags & (FlagPromotion | FlagPromoKind)) != (want.flags & (FlagPromotion | FlagPromoKind))) continue;
        mainSearch.makeMove(side, m);
        const bool legal = !mainSearch.isAttacked(mainSearch.pos.pieceList[side][0], side ^ 1);
        mainSearch.unmakeMove(side, m);
        if (!legal) return false;
        found = m;
        return true;
    }
    return false;
}

// A position where no exchange is under way, so that the material on the
// board is the material the line leads to: the side to move (side) is not
// in check, the last move took nothing it can take back, and it has no
// capture of a piece left loose or worth more than the piece that takes it.
bool quietAt(int side, const Move& last, bool lastTook) {
    if (mainSearch.isAttacked(mainSearch.pos.pieceList[side][0], side ^ 1)) return false;
    if ((last.flags & FlagPromotion) != 0) return false;
    const int at = mainSearch.pos.ply;
    mainSearch.hashMove = 0;
    mainSearch.generateMoves(side);
    for (int k = mainSearch.moveTree.treeStart[at]; k < mainSearch.moveTree.treeStart[at + 1]; ++k) {
        const Move& m = mainSearch.moveTree.tree[k];
        if (mainSearch.pos.color[m.to] != (side ^ 1)) continue;
        const int victim = mainSearch.pos.piece[m.to], taker = mainSearch.pos.piece[m.from];
        const bool loose = !mainSearch.isAttacked(m.to, side ^ 1);
        if (!loose && PieceValue[victim] <= PieceValue[taker] && !(lastTook && m.to == last.to)) continue;
        mainSearch.makeMove(side, m);
        const bool legal = !mainSearch.isAttacked(mainSearch.pos.pieceList[side][0], side ^ 1);
        mainSearch.unmakeMove(side, m);
        if (legal) return false;
    }
    return true;
}

// Plays line from the board's position for side as far as its moves are
// legal, evaluates the end as the evaluation judges any position (a full
// evaluation, not a cached one) and takes the moves back.
LineEnd lineEnd(int side, const std::vector<Move>& line) {
    LineEnd end;
    std::vector<Move> made;
    // Where each piece stood after the line's first move, so that a piece
    // taken later is named by the square a player sees it on.
    int8_t origin[64];
    for (int sq = 0; sq < 64; ++sq) origin[sq] = int8_t(sq);
    int s = side;
    for (const Move& want : line) {
        Move m;
        if (mainSearch.pos.gameCount + 2 >= MaxGamePlies || mainSearch.pos.ply + 2 >= MaxPly || !legalMove(s, want, m))
            break;
        if (m.flags & FlagEnPassant) {
            const int taken = m.to + (s == White ? -8 : 8);
            end.captures.push_back({Pawn, s ^ 1, origin[taken], int(made.size())});
        } else if (mainSearch.pos.color[m.to] == (s ^ 1)) {
            end.captures.push_back({mainSearch.pos.piece[m.to], s ^ 1, origin[m.to], int(made.size())});
        }
        const bool took = (m.flags & FlagEnPassant) || mainSearch.pos.color[m.to] == (s ^ 1);
        char san[16];
        mainSearch.moveToSan(s, m, san);
        end.san.push_back(san);
        origin[m.to] = origin[m.from];
        // From the position after the line's first move: the move played
        // or the engine's, whose pieces the player sees where it left them.
        if (made.empty())
            for (int sq = 0; sq < 64; ++sq) origin[sq] = int8_t(sq);
        mainSearch.makeMove(s, m);
        made.push_back(m);
        mainSearch.pos.ply = int8_t(mainSearch.pos.ply + 1);
        s ^= 1;
        if (mainSearch.pos.ply + 2 < MaxPly && quietAt(s, m, took)) {
            end.quiet = int(made.size());
            for (int c = 0; c < 2; ++c)
                for (int k = 0; k < 7; ++k) end.quietPieces[c][k] = 0;
            for (int sq = 0; sq < 64; ++sq)
                if (mainSearch.pos.color[sq] == White || mainSearch.pos.color[sq] == Black)
                    ++end.quietPieces[mainSearch.pos.color[sq]][mainSearch.pos.piece[sq]];
        }
    }
    end.plies = int(made.size());
    if (!made.empty() && !end.captures.empty() && end.captures.back().ply + 1 == end.plies)
        end.settled = !mainSearch.isAttacked(made.back().to, s);
    for (int sq = 0; sq < 64; ++sq)
        if (mainSearch.pos.color[sq] == White || mainSearch.pos.color[sq] == Black)
            ++end.pieces[mainSearch.pos.color[sq]][mainSearch.pos.piece[sq]];
    if (scoreCache.entries) scoreEntryAt(scoreSlot(mainSearch.pos.hashKey)).scoreKey = 0xFF;
    mainSearch.driver.engineSide = s;
    mainSearch.driver.iterationDepth = 0;
    mainSearch.prepareEvaluation();
    mainSearch.endgameTrace = {"none", "none"};
    const int score = mainSearch.evaluate(s, 0, -ScoreLimit, ScoreLimit);
    const EvalState& ev = mainSearch.evalState;
    if (ev.GameStage == 3) {
        // The ending has rules of its own in place of the terms: what is
        // not material is its judgement.
        const int material = mainSearch.pos.material[s] - mainSearch.pos.material[s ^ 1];
        end.terms[s][EndgameTerm] = score - material;
        if (std::strcmp(mainSearch.endgameTrace.rule, "none") != 0) end.endgameRule = mainSearch.endgameTrace.rule;
    } else {
        for (int c = 0; c < 2; ++c) {
            int* t = end.terms[c];
            t[KingSafetyTerm] = ev.KingSafetyScore[c];
            t[KingAttackTerm] = ev.KingPressureScore[c];
            t[PawnStructureTerm] = ev.PawnScore[c];
            t[PassedPawnTerm] = ev.PassedPawnScore[c];
            t[MobilityTerm] = ev.MobilityScore[c];
            t[LoosePieceTerm] = ev.LooseMaterialScore[c];
            // The piece terms, the square control and what the positional
            // sum holds besides the groups above.
            t[PlacementTerm] = ev.PositionalScore[c] - ev.KingSafetyScore[c] - ev.KingPressureScore[c] -
                               ev.PawnScore[c] - ev.PassedPawnScore[c] - ev.MobilityScore[c] - ev.LooseMaterialScore[c];
        }
    }
    end.valid = true;
    while (!made.empty()) {
        s ^= 1;
        mainSearch.pos.ply = int8_t(mainSearch.pos.ply - 1);
        mainSearch.unmakeMove(s, made.back());
        made.pop_back();
    }
    return end;
}

// The ends of both lines of every move, the game taken back move by move
// from its end. Only after all its searches, which it would disturb.
void explainMoves(GameJudgement& j) {
    const size_t n = j.played.size();
    j.bestEnds.assign(n, LineEnd{});
    j.playedEnds.assign(n, LineEnd{});
    for (size_t i = n; i-- > 0;) {
        takeBackMove();
        rootPly();
        const int side = j.firstSide ^ int(i & 1);
        mainSearch.pos.sideToMove = uint8_t(side);
        // A move judged twice is explained from its deeper lines.
        const bool second = i < j.second.size() && j.second[i].done;
        const PositionJudgement& p = second ? j.second[i].before : j.positions[i];
        if (p.terminal || i + 1 >= j.positions.size()) continue;
        j.bestEnds[i] = lineEnd(side, p.line);
        std::vector<Move> played{j.played[i]};
        const std::vector<Move>& reply = second ? j.second[i].after.line : j.positions[i + 1].line;
        played.insert(played.end(), reply.begin(), reply.end());
        j.playedEnds[i] = lineEnd(side, played);
    }
}

// A move entered as the GUI enters the opponent's move, side to move
// before it; false when the engine does not take it.
bool enterMove(const Move& m, int side) {
    rootPly();
    mainSearch.moveToText(m.from, m.to, m.flags);
    char coordinates[8];
    std::strcpy(coordinates, mainSearch.MoveTexts.form[0]);
    if (!enterUserMove(coordinates)) return false;
    mainSearch.pos.sideToMove = uint8_t(side ^ 1);
    return true;
}

// The position after a move judged as a position of its own, deeper: the
// score for the side that made the move (a mate one move further off).
int scoreForMover(const PositionJudgement& after) {
    const int s = -after.score;
    return s > MateBound ? s - 1 : s < -MateBound ? s + 1 : s;
}

// The second look: from the game's end back to its start, for each chosen
// move the position after it and the position after the engine's move
// instead, each searched as a position of its own to the same depth, a few
// plies deeper than the first judgement (with a time per position, each
// longer): so the two moves are searched alike, and the engine's move is
// judged by its own line rather than as the best of many searched as
// shallow. Where the engine's move was the move played, the position
// before is searched a ply deeper first to find the better move. Then
// forward to the end again.
void secondLooks(GameJudgement& j, const JudgeSettings& s) {
    const std::vector<char> look = secondLookMoves(j, s.rule);
    const size_t n = j.played.size();
    j.second.assign(n, SecondLook{});
    size_t first = n;
    for (size_t i = 0; i < n; ++i)
        if (look[i] && first == n) first = i;
    if (first == n) return;
    JudgeSettings marked = s, swing = s, root = s;
    if (s.seconds > 0) {
        marked.seconds = swing.seconds = root.seconds = s.seconds * SecondLookTimes;
    } else {
        marked.depth = s.depth + s.secondLookPlies;
        swing.depth = s.depth + s.swingLookPlies;
        root.depth = s.depth + 1;
    }
    for (size_t i = n; i-- > first;) {
        const int side = j.firstSide ^ int(i & 1);
        const JudgeSettings& deeper = look[i] == 2 ? swing : marked;
        SecondLook& l = j.second[i];
        if (look[i]) l.after = judgePosition(side ^ 1, deeper);
        takeBackMove();
        rootPly();
        mainSearch.pos.sideToMove = uint8_t(side);
        if (!look[i]) continue;
        l.before = j.positions[i];
        if (l.before.best.from == j.played[i].from && l.before.best.to == j.played[i].to)
            l.before = judgePosition(side, root);
        l.done = true;
        if (l.before.terminal || l.before.bestSan.empty() ||
            (l.before.best.from == j.played[i].from && l.before.best.to == j.played[i].to))
            continue;  // the move played is the engine's: nothing to compare
        if (!enterMove(l.before.best, side)) continue;
        const PositionJudgement afterBest = judgePosition(side ^ 1, deeper);
        takeBackMove();
        rootPly();
        mainSearch.pos.sideToMove = uint8_t(side);
        l.before.score = scoreForMover(afterBest);
        l.before.line.resize(1);
        l.before.line.insert(l.before.line.end(), afterBest.line.begin(), afterBest.line.end());
        if (l.before.line.size() > MaxLineMoves) l.before.line.resize(MaxLineMoves);
    }
    for (size_t i = first; i < n; ++i)
        if (!enterMove(j.played[i], j.firstSide ^ int(i & 1))) break;  // it was taken before: it is taken again
}

const char* sanProblem(SanResult r) {
    switch (r) {
        case SanResult::Unreadable: return "is unreadable";
        case SanResult::Illegal: return "is illegal";
        case SanResult::Ambiguous: return "is ambiguous";
        default: return "";
    }
}

// The move's number and text as a reader would cite it: 12... Nf6
std::string citation(const GameJudgement& j, size_t i, const std::string& text) {
    return moveNumberText(j, i) + " " + text;
}

}  // namespace

std::string moveNumberText(const GameJudgement& j, size_t i) {
    const size_t half = i + (j.firstSide == Black ? 1 : 0);
    return std::to_string(j.firstMoveNumber + int(half / 2)) + (half % 2 ? "..." : ".");
}

int fenMoveNumber(const std::string& fen) {
    std::istringstream fields(fen);
    std::string field;
    int n = 0;
    while (n < 6 && fields >> field) ++n;
    if (n < 6 || field.size() > 4 || field.find_first_not_of("0123456789") != std::string::npos) return 1;
    const int number = std::atoi(field.c_str());
    return number >= 1 ? number : 1;
}

bool prepareJudging() {
    buildBoardTables();
    fillRatingTable();
    ignoreInput();
    int32_t megabytes = 16;
    if (FILE* f = std::fopen(ConfigFileName, "r")) {
        std::fclose(f);
        if (!readConfiguration(ConfigFileName, megabytes)) {
            std::fprintf(stderr, "brennik-tool: %s is not valid; the default settings are used\n", ConfigFileName);
            engineOptions = EngineOptions{};
            megabytes = 16;
        }
    }
    engineOptions.bookEnabled = 0;
    engineOptions.learningEnabled = 0;
    engineOptions.logEnabled = 0;
    protocol.ponderEnabled = 0;
    mainSearch.repetitionRule.thirdOccurrence = true;
    return mainSearch.allocatePawnTable() && allocateSearchTables(megabytes);
}

GameJudgement judgeGame(const PgnGame& game, const JudgeSettings& settings, void (*progress)()) {
    GameJudgement j;
    std::string why;
    if (!startGame(game, j, why)) {
        j.stop = why;
        return j;
    }
    int side = mainSearch.pos.sideToMove;
    for (size_t i = 0;; ++i) {
        j.positions.push_back(judgePosition(side, settings));
        if (progress) progress();
        if (i == game.moves.size()) break;
        const std::string& text = game.moves[i];
        if (mainSearch.pos.gameCount >= MaxGamePlies) {
            j.stop = "the engine's game record ends after " + std::to_string(MaxGamePlies) + " half-moves";
            break;
        }
        rootPly();
        Move m;
        const SanResult r = mainSearch.findSanMove(side, text.c_str(), m);
        if (r != SanResult::Found) {
            j.stop = "move " + citation(j, i, text) + " " + sanProblem(r);
            break;
        }
        char san[16];
        mainSearch.moveToSan(side, m, san);
        if (!enterMove(m, side)) {
            j.stop = "move " + citation(j, i, text) + " is not taken by the engine";
            break;
        }
        j.played.push_back(m);
        j.playedSan.push_back(san);
        side ^= 1;
    }
    if (settings.secondLook) secondLooks(j, settings);
    if (settings.explain) explainMoves(j);
    return j;
}

}  // namespace brennik
