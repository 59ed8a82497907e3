// Shared set-up for board tests: the fixed tables built once, a fresh game
// before every test, and small helpers to set up positions and find moves.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "board/movegen.h"
#include "board/notation.h"
#include "board/position.h"
#include "board/setup.h"
#include "search/ordering.h"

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
        setStartPosition();
        resetOrdering();
        hashMove = 0;
        pos.ply = 1;
        pos.lastTo = -1;
    }

    // Sets up a FEN on the fresh game; fails the test if it is rejected.
    void setFen(const std::string& fen) {
        ASSERT_TRUE(readPosition(("setboard " + fen).c_str())) << fen;
        countKinds();
        pos.ply = 1;
        pos.lastTo = -1;
    }

    // The moves of the current ply's segment as coordinate texts.
    static std::vector<std::string> segmentTexts(int ply = 1) {
        std::vector<std::string> out;
        for (int i = moveTree.treeStart[ply]; i < moveTree.treeStart[ply + 1]; ++i) {
            const Move& m = moveTree.tree[i];
            moveToText(m.from, m.to, m.flags);
            out.emplace_back(MoveTexts.form[0]);
        }
        return out;
    }

    // The first generated move of the segment from `from` to `to` (any flags).
    static const Move* findMove(int from, int to, int ply = 1) {
        for (int i = moveTree.treeStart[ply]; i < moveTree.treeStart[ply + 1]; ++i)
            if (moveTree.tree[i].from == from && moveTree.tree[i].to == to) return &moveTree.tree[i];
        return nullptr;
    }
};

}  // namespace brennik::test
