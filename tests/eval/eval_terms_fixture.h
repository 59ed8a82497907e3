// Set-up for tests of single evaluation terms: a full evaluation of a
// position builds everything the terms read (pawn structure, attack maps,
// dynamic pawn terms), then a term can be called on its own with the
// counters as the driver starts them.
#pragma once

#include "board/board.h"
#include "eval/attackmaps.h"
#include "eval/pieceterms.h"
#include "search/search_fixture.h"
#include "shell/mainsearch.h"

namespace brennik::test {

class EvalTermsTest : public SearchTest {
protected:
    // Evaluates fen in full for the side to move; fails on an endgame
    // position, which has terms of its own.
    void prepare(const std::string& fen) {
        setFen(fen);
        mainSearch.prepareEvaluation();
        evaluateAgain();
    }

    // The full evaluation of the board as it stands, castling flags as the
    // last prepareEvaluation left them.
    void evaluateAgain() {
        clearScoreTable();
        mainSearch.evaluate(mainSearch.pos.sideToMove, 0, -9999, 9999);
        ASSERT_LT(mainSearch.evalState.GameStage, 3);
        mainSearch.resetPieceTerms();
    }

    // Side c's king safety with the counters the piece terms of both sides
    // leave for it, as in the full evaluation.
    static int judgeKing(int c) {
        replayPieceTerms();
        return mainSearch.kingSafety(c);
    }

    static void replayPieceTerms() {
        mainSearch.resetPieceTerms();
        for (int side = 0; side < 2; ++side)
            for (int i = mainSearch.pos.lastPiece[side]; i >= 1; --i)
                mainSearch.pieceTerm(side, mainSearch.pos.pieceList[side][i]);
    }
};

}  // namespace brennik::test
