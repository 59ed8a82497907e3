// Shared set-up for board tests: the fixed tables built once, a fresh game
// before every test, and small helpers to set up positions and find moves.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "board/board.h"
#include "board/movegen.h"
#include "board/notation.h"
#include "board/position.h"
#include "board/setup.h"
#include "search/ordering.h"
#include "shell/mainsearch.h"

namespace brennik::test {

inline void buildTablesOnce() {
    static bool built = false;
    if (!built) {
        buildBoardTables();
        built = true;
    }
}

// Parses an algebraic square such as "e4".
inline int sq(const char* s) { return (s[1] - '1') * 8 + (s[0] - 'a'); }

class BoardTest : public ::testing::Test {
protected:
    void SetUp() override {
        buildTablesOnce();
        mainSearch.setStartPosition();
        mainSearch.resetOrdering();
        mainSearch.hashMove = 0;
        mainSearch.pos.ply = 1;
        mainSearch.pos.lastTo = -1;
    }

    // Sets up a FEN on the fresh game; fails the test if it is rejected.
    void setFen(const std::string& fen) {
        ASSERT_TRUE(mainSearch.readPosition(("setboard " + fen).c_str())) << fen;
        mainSearch.countKinds();
        mainSearch.pos.ply = 1;
        mainSearch.pos.lastTo = -1;
    }

    // The moves of the current ply's segment as coordinate texts.
    static std::vector<std::string> segmentTexts(int ply = 1) {
        std::vector<std::string> out;
        for (int i = mainSearch.moveTree.treeStart[ply]; i < mainSearch.moveTree.treeStart[ply + 1]; ++i) {
            const Move& m = mainSearch.moveTree.tree[i];
            mainSearch.moveToText(m.from, m.to, m.flags);
            out.emplace_back(mainSearch.MoveTexts.form[0]);
        }
        return out;
    }

    // The first generated move of the segment from `from` to `to` (any flags).
    static const Move* findMove(int from, int to, int ply = 1) {
        for (int i = mainSearch.moveTree.treeStart[ply]; i < mainSearch.moveTree.treeStart[ply + 1]; ++i)
            if (mainSearch.moveTree.tree[i].from == from && mainSearch.moveTree.tree[i].to == to)
                return &mainSearch.moveTree.tree[i];
        return nullptr;
    }
};

}  // namespace brennik::test
