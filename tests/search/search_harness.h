// A small stand-in for the move-selection driver, enough to run the
// alpha-beta search on a position: it prepares the search state the way the
// driver does, searches the root moves to a fixed depth, and checks after
// every search that the position is exactly as it was before.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>

#include "board/board.h"
#include "board/invariants.h"
#include "search/quiesce.h"
#include "search/search.h"
#include "search/search_fixture.h"
#include "shell/mainsearch.h"

namespace brennik::test {

// Everything a search must leave as it found it.
struct PositionSnapshot {
    int16_t gameCount, lastIrreversible;
    int8_t ply, epSquare;
    uint32_t hashKey, hashLock, pawnHash;
    int8_t piece[64], color[64];

    static PositionSnapshot take() {
        PositionSnapshot s;
        s.gameCount = mainSearch.pos.gameCount;
        s.lastIrreversible = mainSearch.pos.lastIrreversible;
        s.ply = mainSearch.pos.ply;
        s.epSquare = mainSearch.pos.epSquare;
        s.hashKey = mainSearch.pos.hashKey;
        s.hashLock = mainSearch.pos.hashLock;
        s.pawnHash = mainSearch.pos.pawnHash;
        std::memcpy(s.piece, mainSearch.pos.piece, sizeof s.piece);
        std::memcpy(s.color, mainSearch.pos.color, sizeof s.color);
        return s;
    }

    void expectUnchanged(const char* where) const {
        BRENNIK_CHECK_POSITION(mainSearch, where);
        EXPECT_EQ(mainSearch.positionFaults(), "") << where;
        EXPECT_EQ(mainSearch.pos.gameCount, gameCount) << where;
        EXPECT_EQ(mainSearch.pos.lastIrreversible, lastIrreversible) << where;
        EXPECT_EQ(mainSearch.pos.ply, ply) << where;
        EXPECT_EQ(mainSearch.pos.epSquare, epSquare) << where;
        EXPECT_EQ(mainSearch.pos.hashKey, hashKey) << where;
        EXPECT_EQ(mainSearch.pos.hashLock, hashLock) << where;
        EXPECT_EQ(mainSearch.pos.pawnHash, pawnHash) << where;
        EXPECT_EQ(std::memcmp(mainSearch.pos.piece, piece, sizeof piece), 0) << where;
        EXPECT_EQ(std::memcmp(mainSearch.pos.color, color, sizeof color), 0) << where;
    }
};

struct RootResult {
    int from = -1, to = -1;
    uint32_t flags = 0;
    int score = -12000;
    int depth = 0;  // last completed iteration

    std::string text() const {
        if (from < 0) return "none";
        std::string t;
        t += char('a' + (from & 7));
        t += char('1' + (from >> 3));
        t += char('a' + (to & 7));
        t += char('1' + (to >> 3));
        return t;
    }
};

class SearchHarness : public SearchTest {
protected:
    // The search reset of the driver for side at the position on the board:
    // ordering, per-ply records, evaluation, the root records of ply 1.
    void prepareSearch(int side, int iterationDepth) {
        control = SearchControl{};
        mainSearch.nodeCount = mainSearch.nextPoll = 0;
        mainSearch.nextPoll = 0xFFFFFFFFu;
        // Fixed depth: no clock stops these searches.
        mainSearch.timeLimits.Responsetime = mainSearch.timeLimits.hardLimit = 0x7FFFFFFF;
        mainSearch.resetOrdering();
        mainSearch.clearSearchState();
        mainSearch.clearSearchStatistics();
        clearHashTable();
        clearScoreTable();
        mainSearch.clearPawnTable();
        mainSearch.clearPrincipalVariation();
        mainSearch.hashMove = 0;
        mainSearch.searchValues = SearchValues{};
        // The entry before the game holds no capture.
        if (mainSearch.pos.gameCount == 0) mainSearch.gameHistory[0] = GameEntry{};
        for (auto& b : mainSearch.driver.rootMoveBonus) b = 0;
        mainSearch.driver.engineSide = side;
        mainSearch.driver.iterationDepth = iterationDepth;
        mainSearch.pos.ply = 1;
        mainSearch.pos.lastTo = -1;
        mainSearch.prepareEvaluation();
        const int e = mainSearch.evaluate(side, 0, -9999, 9999);
        mainSearch.materialBalance[0] = mainSearch.materialBalance[1] = int16_t(e);
        mainSearch.searchState.maxPlyReached = int8_t(iterationDepth);
        mainSearch.searchState.extensionLimit = int8_t(iterationDepth + 4);
        if (mainSearch.isAttacked(mainSearch.pos.pieceList[side][0], side ^ 1)) {
            mainSearch.searchState.nodeFlags[1] = InCheck;
            mainSearch.searchState.checkCount[1] = 1;
        }
        mainSearch.moveTree.treeStart[1] = mainSearch.moveTree.treeStart[2] = 0;
    }

    // Sets the expected root score the way the driver does for a root move.
    static void setRootThresholds(int expected) {
        mainSearch.searchValues.rootThreshold[1] = int16_t(expected - 75);
        mainSearch.searchValues.rootThreshold[0] = int16_t(-75 - expected);
    }

    // Plays root move m for side (ply 1), searches the reply position at
    // ply 2 and takes the move back. Returns the score from side's view, or
    // -9999 for an illegal move.
    int searchRootMove(int side, const Move& m, int depth, int alpha, int beta, int nullKind = 0,
                       int noMultiCut = 0) {
        const PositionSnapshot before = PositionSnapshot::take();
        mainSearch.makeMove(side, m);
        int v;
        if (mainSearch.isAttacked(mainSearch.pos.pieceList[side][0], side ^ 1)) {
            v = -9999;
        } else {
            ++mainSearch.nodeCount;
            mainSearch.searchState.captureMark[1] = int8_t((m.flags & FlagCapture) ? m.to + 1 : 0);
            mainSearch.pos.ply = 2;
            v = -mainSearch.search(side ^ 1, depth, -beta, -alpha, nullKind, noMultiCut);
            mainSearch.pos.ply = 1;
        }
        mainSearch.unmakeMove(side, m);
        before.expectUnchanged("after a root move search");
        return v;
    }

    // Generates the root list of the position on the board for side.
    static void generateRoot(int side) {
        mainSearch.pos.ply = 1;
        mainSearch.hashMove = 0;
        mainSearch.moveTree.treeStart[1] = 0;
        mainSearch.generateMoves(side);
    }

    static const Move* rootMove(int from, int to) {
        for (int i = mainSearch.moveTree.treeStart[1]; i < mainSearch.moveTree.treeStart[2]; ++i) {
            const Move& m = mainSearch.moveTree.tree[i];
            if (m.from == from && m.to == to) return &m;
        }
        return nullptr;
    }

    // The generated move of the current ply for side given as "e2e4" (a
    // promotion as "e7e8q"); fails the test when there is none.
    static Move lineMove(int side, const char* text) {
        mainSearch.hashMove = 0;
        mainSearch.generateMoves(side);
        const int from = (text[1] - '1') * 8 + (text[0] - 'a');
        const int to = (text[3] - '1') * 8 + (text[2] - 'a');
        int promo = 0;
        if (text[4] == 'q') promo = Queen;
        if (text[4] == 'r') promo = Rook;
        if (text[4] == 'b') promo = Bishop;
        if (text[4] == 'n') promo = Knight;
        for (int i = mainSearch.moveTree.treeStart[mainSearch.pos.ply];
             i < mainSearch.moveTree.treeStart[mainSearch.pos.ply + 1]; ++i) {
            const Move& m = mainSearch.moveTree.tree[i];
            if (m.from == from && m.to == to && (promo == 0 || int(m.flags & FlagPromoKind) == promo)) return m;
        }
        ADD_FAILURE() << "no move " << text;
        return Move{};
    }

    // Plays `line` from the position on the board as search plies 1, 2, ...
    // with the bookkeeping the search keeps for them (check flags and counts
    // of the plies above ply 1, capture marks), then searches the node after
    // the last move and takes the line back. atNode runs just before the
    // search, afterNode just after it, both with the line on the board.
    // nodesAtNode gets the number of nodes the search itself counted.
    int searchAfterLine(std::initializer_list<const char*> line, int depth, int alpha, int beta, int nullKind = 0,
                        int noMultiCut = 0, const std::function<void()>& atNode = {},
                        const std::function<void()>& afterNode = {}) {
        const PositionSnapshot before = PositionSnapshot::take();
        Move played[MaxPly];
        int count = 0;
        int side = mainSearch.pos.sideToMove;
        mainSearch.pos.ply = 1;
        for (const char* text : line) {
            const int p = mainSearch.pos.ply;
            if (p > 1) {
                const bool check = mainSearch.isAttacked(mainSearch.pos.pieceList[side][0], side ^ 1);
                mainSearch.searchState.nodeFlags[p] = check ? InCheck : 0;
                mainSearch.searchState.checkCount[p] =
                    int8_t(mainSearch.searchState.checkCount[p - 2] + (check ? 1 : 0));
            }
            const Move m = lineMove(side, text);
            mainSearch.makeMove(side, m);
            mainSearch.searchState.captureMark[p] = int8_t((m.flags & FlagCapture) ? m.to + 1 : 0);
            played[count++] = m;
            mainSearch.pos.ply = int8_t(p + 1);
            side ^= 1;
        }
        if (atNode) atNode();
        const uint32_t nodesBefore = mainSearch.nodeCount;
        const int v = mainSearch.search(side, depth, alpha, beta, nullKind, noMultiCut);
        nodesAtNode = mainSearch.nodeCount - nodesBefore;
        if (afterNode) afterNode();
        while (count > 0) {
            side ^= 1;
            mainSearch.pos.ply = int8_t(mainSearch.pos.ply - 1);
            mainSearch.unmakeMove(side, played[--count]);
        }
        mainSearch.pos.ply = 1;
        before.expectUnchanged("after a search at the end of a line");
        return v;
    }

    uint32_t nodesAtNode = 0;

    // Iterative deepening to maxIteration over the root moves of side, each
    // root move searched with depth iteration - 1; the best move goes to the
    // front after every iteration.
    RootResult searchToDepth(int side, int maxIteration) {
        const PositionSnapshot before = PositionSnapshot::take();
        prepareSearch(side, 1);
        generateRoot(side);
        const int first = mainSearch.moveTree.treeStart[1], last = mainSearch.moveTree.treeStart[2] - 1;
        for (int i = first; i <= last; ++i) mainSearch.pickBest(i, last);
        RootResult r;
        int prev = 0;
        for (int d = 2; d <= maxIteration; ++d) {
            mainSearch.driver.iterationDepth = d;
            mainSearch.searchState.extensionLimit = int8_t(d + 4);
            if (mainSearch.searchState.maxPlyReached < d) mainSearch.searchState.maxPlyReached = int8_t(d);
            int best = -12000;
            int bestIndex = -1;
            bool firstLegal = true;
            for (int i = first; i <= last; ++i) {
                const Move m = mainSearch.moveTree.tree[i];
                mainSearch.searchValues.firstRootMove = firstLegal ? 1 : 0;
                setRootThresholds(firstLegal ? prev : best);
                const int alpha = best > -9999 ? best : -9999;
                const int v = searchRootMove(side, m, d - 1, alpha, 9999);
                mainSearch.moveTree.tree[i].score = int16_t(v);
                if (v == -9999) continue;
                firstLegal = false;
                if (v > best) {
                    best = v;
                    bestIndex = i;
                }
            }
            if (bestIndex < 0) break;
            // Best move to the front, the others keep their order.
            const Move top = mainSearch.moveTree.tree[bestIndex];
            for (int i = bestIndex; i > first; --i) mainSearch.moveTree.tree[i] = mainSearch.moveTree.tree[i - 1];
            mainSearch.moveTree.tree[first] = top;
            r.from = top.from;
            r.to = top.to;
            r.flags = top.flags;
            r.score = best;
            r.depth = d;
            prev = best;
            if (best > 9000) break;
        }
        before.expectUnchanged("after an iterative search");
        return r;
    }
};

}  // namespace brennik::test
