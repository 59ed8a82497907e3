// The move-selection driver: the root of the search. It resets the search
// state, scores the root moves in a preliminary pass, deepens iteratively
// with narrow aspiration windows and a fixed re-search pattern, applies the
// root time rules between moves, and hands the chosen move to the game end.
#include "search/driver.h"

#include "eval/evaluator.h"

#include "board/board.h"

#include <algorithm>

#include "board/attack.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/position.h"
#include "board/score.h"
#include "board/searchcontrol.h"
#include "eval/evaluate.h"
#include "platform/platform.h"
#include "search/hashtable.h"
#include "search/helpers.h"
#include "search/ordering.h"
#include "search/search.h"
#include "search/searchlinks.h"
#include "search/searchobject.h"
#include "search/searchstate.h"
#include "search/tablebase.h"
#include "search/timealloc.h"

namespace brennik {

namespace {

struct PreferredEntry {
    uint32_t lock;
    uint16_t move;
};

// Root positions where one move is known to be worth a nudge.
constexpr PreferredEntry PreferredMoves[] = {
    {0x055EE162, 2413}, {0x13016D18, 1828}, {0x134BBDEE, 2332}, {0x225E405F, 2220}, {0x23937EB0, 3503},
    {0x23EAE4EE, 1763}, {0x266636C3, 2747}, {0x2B2567EC, 919},  {0x2BFFC980, 1155}, {0x2EC1BE79, 2267},
    {0x42339946, 1438}, {0x90D2F5C9, 2982}, {0xBD34B082, 1153}, {0xC2E5F930, 773},  {0xC83B02CC, 2463},
    {0xD073013B, 3389}, {0xD11ACEC5, 1959}, {0xE083CE2C, 1877},
};

}  // namespace

inline Move* Search::tree() { return moveTree.tree; }

namespace {

inline uint16_t keyOf(const Move& m) { return moveKeyOf(m.from, m.to); }
inline int captureMarkOf(const Move& m) { return (m.flags & FlagCapture) ? m.to + 1 : 0; }

}  // namespace

bool Search::kingAttacked() { return isAttacked(pos.pieceList[root.side][0], root.other); }

uint16_t Search::rootHashMove(int side) {
    const HashEntry& e = hashEntryAt(side, pos.hashKey & hashTables.mask);
    return (e.depth > -32 && e.lock == pos.hashLock) ? e.move : 0;
}

// The extension thresholds follow the expected score of the root move. A
// score from the endgame tables says nothing of how the line's material
// and evaluation will run: the root's own evaluation stands in for it, or
// the losing side would pass every threshold and be extended everywhere.
void Search::setRootThresholds(int score) {
    if ((score > TablebaseBound && score < MateBound) || (score < -TablebaseBound && score > -MateBound))
        score = driver.rootEval;
    searchValues.rootThreshold[1] = int16_t(score - 75);
    searchValues.rootThreshold[0] = int16_t(-75 - score);
}

void Search::sortRoot() {
    for (int i = root.first; i < root.end; ++i) pickBest(i, root.end - 1);
}

void Search::think(int score, int kind) {
    if (helperIndex != 0) return;
    searchLinks.printThinkingLine(*this, score, pvLine.principalVariation, pvLine.pvFlags, kind);
}

// The child search of a root move with the move on the board.
int Search::childSearch(int depth, int alpha, int beta, int noMultiCut) {
    pos.ply = 2;
    int v = -search(root.other, depth, alpha, beta, 0, noMultiCut);
    pos.ply = 1;
    // Every move the tables kept has their result, whatever the search
    // thought of it, unless it found a mate.
    if (tbRoot.active && v > -MateBound && v < MateBound) v = tbRoot.moves[0].score;
    return v;
}

void Search::resetSearch(int side, int mode) {
    const bool main = helperIndex == 0;
    if (main) {
        control.searchAborted = 0;
        control.stopRequested = 0;
    }
    hashMove = 0;
    timeLimits.rootFailLow = 0;
    timeAlloc.grantUsed = 0;
    if (main) {
        control.pondering = (mode == ModePonder || *searchLinks.analyzeMode) ? 1 : 0;
        *searchLinks.thinkingPrinted = 0;
    }
    clearSearchState();
    for (auto& b : driver.rootMoveBonus) b = 0;
    evalState.threatCode = 0;
    clearPrincipalVariation();
    resetOrdering();
    for (auto& t : moveTree.treeStart) t = 0;
    if (main) searchLinks.clearBookCandidates();
    pos.ply = 1;
    driver.rootMoveCount = 0;
    driver.rootMoveIndex = 0;
    for (auto& c : driver.destinationCount) c = 0;
    pos.lastTo = -1;
    if (mode == ModeThink && main) *searchLinks.ponderMove = 0;
    driver.engineSide = side;
    ++driver.searchNumber;
    if (main) {
        control.searchStart = int32_t(tickCount() / 10);
        control.elapsed = 0;
    }
}

// The book move, when the book accepted a candidate: listed (mode 3), or put
// at the front of the root list to be played without a search.
bool Search::bookChooses(int mode) {
    uint16_t key = 0;
    if (!searchLinks.bookChoice(*this, mode, root.side, key)) return false;
    if (mode == ModeBook) return true;
    for (int i = root.first; i < root.end; ++i) {
        Move& m = tree()[i];
        if (m.score == IllegalScore) continue;
        m.score = int16_t(keyOf(m) == key ? 1 : -1);
    }
    pickBest(root.first, root.end - 1);
    pvLine.principalVariation[1] = key;
    pvLine.pvFlags[1] = uint16_t(tree()[root.first].flags);
    pvLine.principalVariation[2] = 0;
    control.searchAborted = 1;
    return true;
}

void Search::buildRootList(int mode) {
    SearchState& ss = searchState;
    nodeCount = 0;
    nextPoll = 0;
    ss.maxPlyReached = int8_t(driver.iterationDepth);
    hashMove = rootHashMove(root.side);
    moveTree.treeStart[1] = moveTree.treeStart[2] = 0;
    generateMoves(root.side);
    root.first = moveTree.treeStart[1];
    root.end = moveTree.treeStart[2];
    if (*searchLinks.uciMode) root.end = searchLinks.uciKeepSearchMoves(tree(), root.first, root.end);
    tbHits = 0;
    if (helperIndex == 0) probeRoot(pos, root.side, pos.gameCount - pos.lastIrreversible, tbRoot);
    if (tbRoot.active) keepTablebaseMoves();
    for (int i = root.first; i < root.end; ++i) {
        Move& m = tree()[i];
        ss.captureMark[1] = int8_t(captureMarkOf(m));
        ++driver.destinationCount[m.to & 63];
        makeMove(root.side, m);
        if (kingAttacked()) {
            m.score = IllegalScore;
        } else {
            ++driver.rootMoveIndex;
            if (helperIndex == 0 && bookWithinLevel() && searchLinks.bookGateOpen(*this, mode))
                searchLinks.consultBookMove(*this, root.side, m.from, m.to, driver.rootEval);
            // A quiet move whose history entry is untouched would sort below
            // every illegal move.
            if (m.score < -10000) m.score = int16_t(m.score + 32000);
        }
        unmakeMove(root.side, m);
    }
    driver.rootMoveCount = driver.rootMoveIndex;
}

// Within the tables only the root moves they kept stay in the list (the
// helpers have the main search's list); when none of them is (a "go
// searchmoves" without one), the list stays whole and the tables say nothing.
void Search::keepTablebaseMoves() {
    int kept = root.first;
    for (int i = root.first; i < root.end; ++i) {
        const Move& m = tree()[i];
        const int promotion = (m.flags & FlagPromotion) ? int(m.flags & FlagPromoKind) : 0;
        for (int k = 0; k < tbRoot.count; ++k) {
            const TablebaseRootMove& t = tbRoot.moves[k];
            if (t.from == m.from && t.to == m.to && t.promotion == promotion) {
                std::swap(tree()[kept++], tree()[i]);
                break;
            }
        }
    }
    if (kept == root.first)
        tbRoot.active = false;
    else
        root.end = kept;
}

// Scores every root move with a shallow search, then orders the list for the
// first iteration. Answers the best score.
int Search::preliminaryPass() {
    SearchState& ss = searchState;
    searchValues.rootThreshold[0] = searchValues.rootThreshold[1] = -MateBound;
    sortRoot();
    driver.iterationDepth = 1;
    int best = NoScore;
    for (int i = root.first; i < root.end; ++i) {
        Move& m = tree()[i];
        makeMove(root.side, m);
        if (kingAttacked()) {
            m.score = IllegalScore;
            unmakeMove(root.side, m);
            continue;
        }
        ++nodeCount;
        driver.rootMoveBonus[1] = 0;
        ss.extensionLimit = 5;
        ss.captureMark[1] = int8_t(captureMarkOf(m));
        searchValues.firstRootMove = 1;
        int v = childSearch(0, -ScoreLimit, best > -ScoreLimit ? -best : ScoreLimit, 5);
        m.score = int16_t(v);
        if (v > best) {
            best = v;
            pvLine.principalVariation[1] = keyOf(m);
            pvLine.pvFlags[1] = uint16_t(m.flags);
            pvLine.principalVariation[2] = 0;
        }
        unmakeMove(root.side, m);
        if (ss.nodeFlags[2] & InCheck) m.flags |= FlagCheck;
    }

    hashMove = rootHashMove(root.side);
    sortRoot();
    tree()[root.first].score = int16_t(tree()[root.first].score + 3000);
    for (int i = root.first + 1; i < root.end; ++i) {
        Move& m = tree()[i];
        int s = m.score;
        if (keyOf(m) == hashMove)
            s = 2001;
        else if ((m.from == 4 && m.to == 6 && pos.piece[4] == King) || (m.from == 60 && m.to == 62 && pos.piece[60] == King))
            s = 1200;
        if (m.flags & FlagCapture) s = PieceValue[pos.piece[m.to & 63]] - pos.piece[m.from & 63];
        if (m.flags & FlagCheck) s += 500;
        m.score = int16_t(s);
    }
    sortRoot();
    return best;
}

void Search::adopt(int i, int k, int s) {
    Move& m = tree()[i];
    root.alpha0 = root.best = s;
    if (k != 0 && timeAlloc.timeCheckIndex != 0) timeAlloc.timeCheckIndex = 1;
    pvLine.principalVariation[1] = keyOf(m);
    pvLine.pvFlags[1] = uint16_t(m.flags);
    pvLine.rootScore = int16_t(s);
    pvWalk(root.other, 2);
    root.bestIndex = i;
    think(s, 5);
}

void Search::searchFirstMove(int i) {
    Move& m = tree()[i];
    const int d = driver.iterationDepth;
    setRootThresholds(root.prevScore);
    searchValues.firstRootMove = 1;
    int v = childSearch(d - 1, -root.beta0, -root.alpha0);
    m.score = int16_t(v);
    if (control.searchAborted) {
        m.score = int16_t(root.prevScore);
        return;
    }
    if (v <= root.alpha0) {
        if (d > 5 && root.prevScore > -250 && root.prevScore < 500 && helperIndex == 0 &&
            searchLinks.clocks->timeControlMode != FixedTimePerMove) {
            timeLimits.rootFailLow = 1;
            searchLinks.logPrintf("fail low!\n");
        }
        think(v, 1);
        if (helperIndex == 0) searchLinks.pollInput(*this, 2);
        int w = childSearch(d - 1, -v - 1, ScoreLimit);
        m.score = int16_t(w);
        if (control.searchAborted) {
            m.score = int16_t(v);
            return;
        }
        adopt(i, 0, w);
    } else if (v >= root.beta0) {
        int b = std::min(v + 80, ScoreLimit);
        think(v, 3);
        int last = v;
        int w = childSearch(d - 1, -b, 1 - v);
        m.score = int16_t(w);
        if (!control.searchAborted) last = w;
        if (w >= b && !control.searchAborted) {
            think(w, 4);
            int x = childSearch(d - 1, -ScoreLimit, 1 - w);
            m.score = int16_t(x < w ? w : x);
        }
        if (control.searchAborted) {
            m.score = int16_t(last);
            return;
        }
        adopt(i, 0, m.score);
    } else {
        adopt(i, 0, v);
    }
}

void Search::searchOtherMove(int i, int k) {
    Move& m = tree()[i];
    const int d = driver.iterationDepth;
    const int best = root.best;
    searchValues.firstRootMove = 0;
    setRootThresholds(best);
    int v = childSearch(d - 1, -(best + 16), -(best + 5));
    m.score = int16_t(v);
    // An interrupted narrow search proves nothing.
    if (control.searchAborted || v <= best + 5) return;
    if (v < best + 16) {
        adopt(i, k, v);
        return;
    }
    uint16_t alone[3] = {0, keyOf(m), 0};
    uint16_t aloneFlags[3] = {0, uint16_t(m.flags), 0};
    if (helperIndex == 0) searchLinks.printThinkingLine(*this, v, alone, aloneFlags, 4);
    int w;
    if (v < MateBound) {
        w = childSearch(d - 1, -(v + 100), 1 - v);
        if (w >= v + 100 && !control.searchAborted) w = childSearch(d - 1, -ScoreLimit, 1 - w);
    } else {
        w = childSearch(d - 1, -ScoreLimit, 1 - v);
    }
    m.score = int16_t(w);
    if (control.searchAborted) {
        // The interrupted re-search proves nothing; the completed narrow
        // search stands, as the move's score too.
        m.score = int16_t(v);
        adopt(i, k, v);
    } else if (w > best + 5) {
        adopt(i, k, w);
    } else {
        think(best, 5);
    }
}

// Brings the root move at index i to the front; those before it move down.
void Search::bringToFront(int i) {
    Move m = tree()[i];
    for (int j = i; j > root.first; --j) tree()[j] = tree()[j - 1];
    tree()[root.first] = m;
}

int Search::indexOfKey(uint16_t key) {
    for (int i = root.first; i < root.end; ++i)
        if (keyOf(tree()[i]) == key) return i;
    return root.first;
}

// The root move m stands at this index now (the moves shift as lines are
// brought to the front); promotions to different pieces share a moveKey.
int Search::indexOfMove(const Move& m) {
    constexpr uint32_t Kind = FlagPromotion | FlagPromoKind;
    for (int i = root.first; i < root.end; ++i) {
        const Move& n = tree()[i];
        if (n.from == m.from && n.to == m.to && (n.flags & Kind) == (m.flags & Kind)) return i;
    }
    return root.first;
}

// With several lines, a root move other than the first must come back with
// its exact score when it enters the kept lines. Once they are full, a null
// window at the last kept score proves most moves stay out, as the narrow
// window does with one line; a move that passes it, or any move while lines
// are missing, is searched in a window of 60 around what is known of it (the
// null window's result, or the move's score of the last iteration), opened
// towards the side it fails to, and fully after two failures. Answers the
// exact score, or NoScore when the move stays out (or the search was
// interrupted).
int Search::searchOtherLine(int i, int k) {
    Move& m = tree()[i];
    const int d = driver.iterationDepth;
    const bool full = root.lineCount >= root.lines;
    const int bound = full ? root.line[root.lines - 1].score : -ScoreLimit;
    const int level = full ? bound : root.best;
    searchValues.firstRootMove = 0;
    setRootThresholds(level);
    int lo = bound, hi = ScoreLimit;
    const int last = m.score;
    if (full) {
        const int v = childSearch(d - 1, -(bound + 1), -bound);
        m.score = int16_t(v);
        if (control.searchAborted || v <= bound) return NoScore;
        hi = std::min(v + 60, ScoreLimit);
    } else if (d > 2 && last > -MateBound && last < MateBound) {
        // From the second iteration on, a move's score is the last one's
        // result (exact for the moves that were kept lines).
        lo = std::max(last - 30, bound);
        hi = last + 30;
    }
    for (int failures = 0;; ++failures) {
        if (failures == 2) {
            lo = bound;
            hi = ScoreLimit;
        }
        const int w = childSearch(d - 1, -hi, -lo);
        m.score = int16_t(w);
        if (control.searchAborted) return NoScore;
        if (w <= lo && lo > bound) {
            hi = w + 1;
            lo = bound;
        } else if (w >= hi && hi < ScoreLimit) {
            lo = w - 1;
            hi = ScoreLimit;
        } else {
            if (w <= bound) return NoScore;
            if (w > root.best) adopt(i, k, w);
            return w;
        }
    }
}

// Files the root move just searched (still on the board) among the kept
// lines by its score, with its line read back from the tables for the
// searched score; the main line stays as it was.
void Search::keepLine(const Move& m, int searched) {
    int at = root.lineCount < root.lines ? root.lineCount : root.lines - 1;
    if (root.lineCount >= root.lines && m.score <= root.line[at].score) return;
    while (at > 0 && root.line[at - 1].score < m.score) {
        root.line[at] = root.line[at - 1];
        --at;
    }
    if (root.lineCount < root.lines) ++root.lineCount;
    const PrincipalVariation mainLine = pvLine;
    pvLine.principalVariation[1] = keyOf(m);
    pvLine.pvFlags[1] = uint16_t(m.flags);
    pvLine.rootScore = int16_t(searched);
    pvWalk(root.other, 2);
    RootLine& l = root.line[at];
    l.move = m;
    l.score = m.score;
    std::copy(std::begin(pvLine.principalVariation), std::end(pvLine.principalVariation), l.pv);
    std::copy(std::begin(pvLine.pvFlags), std::end(pvLine.pvFlags), l.pvFlags);
    pvLine = mainLine;
}

// The kept lines of a finished iteration, best first, each a thinking line
// with its number; they lead the root list into the next iteration.
void Search::reportLines() {
    driver.reportingLines = 1;
    for (int j = 0; j < root.lineCount; ++j) {
        const RootLine& l = root.line[j];
        driver.lineShown = uint8_t(j + 1);
        searchLinks.printThinkingLine(*this, l.score, l.pv, l.pvFlags, 5);
    }
    driver.reportingLines = 0;
    driver.lineShown = 1;
    for (int j = root.lineCount - 1; j > 0; --j) bringToFront(indexOfMove(root.line[j].move));
}

// A root move into a position seen twice before since the last irreversible
// move, or past the fifty-move limit, is a draw.
void Search::markRootDraw(Move& m) {
    const int G = pos.gameCount;
    if (G <= 3) return;
    int matches = 0;
    for (int j = G - 3; j >= pos.lastIrreversible && j > 0; j -= 2) {
        if (gameHistory[j].savedHashKey == pos.hashKey && ++matches == 2) {
            m.score = 0;
            m.flags |= FlagGameEnd;
            break;
        }
    }
    if (G - pos.lastIrreversible > 99) {
        m.score = 0;
        m.flags |= FlagGameEnd;
    }
}

void Search::rootBonus(const Move& m) {
    int16_t& bonus = driver.rootMoveBonus[1];
    const int G = pos.gameCount;  // the root move is on the board
    if (G > 2) {
        uint16_t previous = gameHistory[G - 2].move;
        if ((previous >> 6) == m.to && (previous & 63) == m.from) bonus = int16_t(bonus - 5);
    }
    if (keyOf(m) == driver.preferredMove) bonus = int16_t(bonus + 50);
}

void Search::styleBonus(const Move& m) {
    int16_t& bonus = driver.rootMoveBonus[1];
    if (bonus > 0) return;
    if (m.flags & (FlagCheck | FlagCapture))
        bonus = int16_t(bonus + 4);
    else if (m.flags & FlagThreat)
        bonus = int16_t(bonus + 8);
    const int kind = pos.piece[m.to & 63];
    if ((kind == Queen && timeAlloc.rootStage == 0) || (kind == King && timeAlloc.rootStage < 2))
        bonus = int16_t(bonus - 5);
}

void Search::iterate() {
    SearchState& ss = searchState;
    const bool main = helperIndex == 0;
    while (!control.searchAborted && driver.iterationDepth < 48) {
        ++driver.iterationDepth;
        ss.maxPlyReached = int8_t(std::max<int>(ss.maxPlyReached, driver.iterationDepth));
        driver.rootMoveIndex = 0;
        root.bestIndex = root.first;
        root.lineCount = 0;
        timeAlloc.timeCheckIndex = 0;
        timeAlloc.grantedTime = 0;
        timeLimits.rootFailLow = 0;

        for (int i = root.first; i < root.end; ++i) {
            const int k = i - root.first;
            Move& m = tree()[i];
            driver.rootMoveBonus[1] = 0;
            makeMove(root.side, m);
            rootBonus(m);
            if (kingAttacked()) {
                m.score = IllegalScore;
                unmakeMove(root.side, m);
                continue;
            }
            ss.extensionLimit = int8_t(driver.iterationDepth + 4);
            ++driver.rootMoveIndex;
            if (k == 0) think(root.alpha0 + 30, 0);
            ss.captureMark[1] = int8_t(captureMarkOf(m));
            styleBonus(m);
            ++nodeCount;
            if (main && *searchLinks.uciMode) searchLinks.uciRootMove(*this, m, driver.rootMoveIndex);
            int searched = NoScore;
            if (k == 0) {
                searchFirstMove(i);
                if (!control.searchAborted) searched = m.score;
            } else if (root.lines > 1) {
                searched = searchOtherLine(i, k);
            } else {
                searchOtherMove(i, k);
            }
            markRootDraw(m);
            if (root.lines > 1 && searched != NoScore) keepLine(m, searched);
            unmakeMove(root.side, m);
            if (main) {
                searchLinks.pollInput(*this, 2);
                if (driver.iterationDepth > 4) rootTimeRules(k, m.score, root.prevScore, m.to);
            }
            if (driver.iterationDepth > 3 && control.searchAborted) break;
        }

        if (main && driver.rootMoveCount == 1 && driver.iterationDepth > 3 && control.pondering == 0)
            control.searchAborted = 1;
        if (root.lines > 1 && !control.searchAborted) {
            const Move best = tree()[root.bestIndex];
            if (root.level.active()) keepLevelLines();
            reportLines();
            bringToFront(indexOfMove(best));
        } else {
            bringToFront(root.bestIndex);
        }
        const Move& front = tree()[root.first];
        if (!control.searchAborted) storeHash(root.side, front.score, driver.iterationDepth, keyOf(front), false, BoundExact);
        const Move& toPlay = tree()[indexOfKey(pvLine.principalVariation[1])];
        const int score = toPlay.score;
        if (!main) {
            // A helper goes on until the main search stops, or a mate ends
            // its own.
            if (control.searchAborted || score > MateBound || score <= -MatesAtOnce) break;
            refreshKillers(pvLine.principalVariation);
            root.alpha0 = score - 30;
            root.beta0 = score + 30;
            root.prevScore = score;
            root.best = NoScore;
            continue;
        }
        searchLinks.pollInput(*this, 2);
        if (!control.searchAborted &&
            (control.stopRequested || driver.iterationDepth >= std::min<int>(driver.maxDepth, root.level.depth) ||
             (root.levelBudget != 0 && nodeCount >= root.levelBudget) ||
             (score > MateBound && !searchLinks.uciSeeksShorterMate(score)) || iterationTimeUp()))
            control.searchAborted = 1;
        refreshKillers(pvLine.principalVariation);
        if (score <= -MatesAtOnce) control.searchAborted = 1;
        if (control.searchAborted) break;
        root.alpha0 = score - 30;
        root.beta0 = score + 30;
        root.prevScore = score;
        root.best = NoScore;
    }
}

bool Search::bookWithinLevel() { return !root.level.active() || pos.gameCount < root.level.bookPlies; }

void Search::keepLevelLines() {
    root.levelLineCount = std::min(root.lineCount, MaxLevelLines);
    std::copy(root.line, root.line + root.levelLineCount, root.levelLine);
}

// The level's move: one of the lines of its last finished iteration, drawn
// by their scores; the expected line becomes that move's, so that the
// ponder move and the last thinking line go with it.
Move Search::levelChoice(const Move& best) {
    int16_t scores[MaxLevelLines];
    for (int j = 0; j < root.levelLineCount; ++j) scores[j] = root.levelLine[j].score;
    const uint64_t draw = levelRandom(driver.levelSeed, pos.hashKey, pos.hashLock, driver.searchNumber);
    const int j = chooseLevelLine(scores, root.levelLineCount, root.level, draw);
    if (j == 0) return best;
    const RootLine& l = root.levelLine[j];
    Move m = tree()[indexOfMove(l.move)];
    m.score = l.score;
    std::copy(std::begin(l.pv), std::end(l.pv), pvLine.principalVariation);
    std::copy(std::begin(l.pvFlags), std::end(l.pvFlags), pvLine.pvFlags);
    pvLine.rootScore = l.score;
    searchLinks.logPrintf("level %d: line %d of %d, %d below the best\n", int(root.level.elo), j + 1,
                          root.levelLineCount, int(scores[0] - scores[j]));
    return m;
}

uint16_t preferredMoveFor(uint32_t lock) {
    for (const auto& e : PreferredMoves)
        if (e.lock == lock) return e.move;
    return 0;
}

void Search::selectMove(int side, int mode) {
    root = RootState{};
    root.side = side;
    root.other = side ^ 1;
    resetSearch(side, mode);
    // A level plays; it never analyses, and the helpers search without it
    // (they are not started under a level: its budget is one thread's).
    if (helperIndex == 0 && (mode == ModeThink || mode == ModePonder) && !*searchLinks.analyzeMode)
        root.level = driver.level;
    root.levelBudget = root.level.active() ? std::max<uint32_t>(1, root.level.nodes / 2) : 0;

    prepareEvaluation();
    driver.rootEval = evaluate(side, 0, -ScoreLimit, ScoreLimit);
    materialBalance[0] = materialBalance[1] = driver.rootEval;
    timeAlloc.rootStage = evalState.GameStage;
    if ((mode == ModeThink || mode == ModePonder) && helperIndex == 0) {
        advanceHashAge();
        allocateTime(side);
    }

    buildRootList(mode);
    root.lines = std::clamp<int>(std::min<int>(std::max<int>(driver.multiPv, root.level.lines), driver.rootMoveCount), 1,
                                 MaxLines);
    driver.lineShown = root.lines > 1 ? 1 : 0;
    bool fromBook = false;
    if (helperIndex != 0) {
        if (driver.rootMoveCount == 0) return;
    } else if (driver.rootMoveCount == 0) {
        control.searchAborted = 1;
    } else if (bookChooses(mode)) {
        fromBook = true;
    }
    if (mode == ModeBook) return;

    driver.preferredMove = preferredMoveFor(pos.hashLock);
    if (kingAttacked()) {
        searchState.nodeFlags[1] |= InCheck;
        searchState.checkCount[1] = 1;
    }

    driver.passBest = NoScore;
    const bool helped = helperIndex == 0 && !fromBook && !control.searchAborted && !root.level.active();
    if (helped) startHelpers(*this, side);
    if (!fromBook && !control.searchAborted) {
        int best = preliminaryPass();
        driver.passBest = int16_t(best);
        root.prevScore = best;
        root.alpha0 = best - 230;
        root.beta0 = best + 230;
        setRootThresholds(best);
        if (root.alpha0 < -ScoreLimit) {
            root.alpha0 = -ScoreLimit;
            root.beta0 = -MateBound;
        }
        root.best = NoScore;
        // The odd helpers run one iteration ahead.
        if (helperIndex & 1) ++driver.iterationDepth;
        iterate();
    }
    if (helperIndex != 0) return;
    if (helped) stopHelpers();

    if (*searchLinks.uciMode)
        searchLinks.uciAwaitRelease();  // a UCI ponder or infinite search answers even when stopped
    else if (control.pondering || *searchLinks.analyzeMode)
        return;
    Move toPlay{0, 0, int16_t(IllegalScore), 0};
    if (root.end > root.first) toPlay = tree()[fromBook ? root.first : indexOfKey(pvLine.principalVariation[1])];
    if (!fromBook && root.levelLineCount > 1) toPlay = levelChoice(toPlay);
    searchLinks.finishMove(*this, side, toPlay, fromBook);
}

}  // namespace brennik
