// Shared set-up for evaluation and search tests: the board tables and the
// three caches built once, then before every test a fresh game, empty caches,
// cleared per-ply records and a driver state as at the start of a search.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "board/attack.h"
#include "board/board.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/notation.h"
#include "board/position.h"
#include "board/setup.h"
#include "eval/evaluate.h"
#include "eval/kingsafety.h"
#include "eval/pawnstructure.h"
#include "eval/pawntable.h"
#include "eval/scoretable.h"
#include "search/driver.h"
#include "search/hashtable.h"
#include "search/ordering.h"
#include "search/searchstate.h"
#include "shell/config.h"
#include "shell/mainsearch.h"
#include "shell/polling.h"

namespace brennik::test {

inline void buildSearchTablesOnce() {
    static bool built = false;
    if (built) return;
    buildBoardTables();
    ASSERT_TRUE(allocateHashTables(0xFFF));
    ASSERT_TRUE(allocateScoreTable(4099));
    ASSERT_TRUE(mainSearch.allocatePawnTable());
    built = true;
}

// Algebraic square such as "e4".
inline int square(const char* s) { return (s[1] - '1') * 8 + (s[0] - 'a'); }

class SearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        buildSearchTablesOnce();
        engineOptions.optionBits = 0;
        mainSearch.setStartPosition();
        clearHashTable();
        hashTables.hashAge = 0;
        clearScoreTable();
        mainSearch.clearPawnTable();
        mainSearch.clearSearchState();
        mainSearch.clearPrincipalVariation();
        mainSearch.kingSafetyState = KingSafetyState{};
        mainSearch.pawnStructure = PawnStructure{};
        mainSearch.resetOrdering();
        mainSearch.hashMove = 0;
        mainSearch.driver.iterationDepth = 0;
        mainSearch.driver.engineSide = White;
        for (auto& b : mainSearch.driver.rootMoveBonus) b = 0;
        control = SearchControl{};
        mainSearch.nodeCount = mainSearch.nextPoll = 0;
        mainSearch.nextPoll = 0xFFFFFFFFu;
        mainSearch.timeLimits = TimeLimits{};
        mainSearch.searchState.maxPlyReached = 0;
        mainSearch.searchState.extensionLimit = 10;
        mainSearch.pos.ply = 1;
        mainSearch.pos.lastTo = -1;
    }

    // Sets up a FEN in a new game (the king squares' move counters start at
    // 0 only there); fails the test if it is rejected.
    void setFen(const std::string& fen, int ply = 1) {
        mainSearch.setStartPosition(engineOptions.optionBits & OptionKnowledgeOff);
        ASSERT_TRUE(mainSearch.readPosition(("setboard " + fen).c_str())) << fen;
        mainSearch.countKinds();
        mainSearch.pos.ply = int8_t(ply);
        mainSearch.pos.lastTo = -1;
    }

    // The generated move from `from` to `to` for the side to move (the
    // first with those squares), made at the current ply.
    Move findMove(const char* from, const char* to) {
        mainSearch.generateMoves(mainSearch.pos.sideToMove);
        for (int i = mainSearch.moveTree.treeStart[mainSearch.pos.ply];
             i < mainSearch.moveTree.treeStart[mainSearch.pos.ply + 1]; ++i) {
            const Move& m = mainSearch.moveTree.tree[i];
            if (m.from == square(from) && m.to == square(to)) return m;
        }
        ADD_FAILURE() << "no move " << from << to;
        return Move{};
    }

    // Plays a move on the board and hands the move to the other side, as
    // the game does between searches.
    void play(const char* from, const char* to) {
        const int side = mainSearch.pos.sideToMove;
        mainSearch.makeMove(side, findMove(from, to));
        mainSearch.pos.sideToMove = uint8_t(side ^ 1);
    }
};

}  // namespace brennik::test
