// Table building and the starting position.
#include "board/setup.h"

#include "board/board.h"
#include "board/hashwords.h"
#include "board/movegen.h"
#include "board/position.h"
#include "board/raytables.h"

namespace brennik {

void buildBoardTables() {
    buildHashWords();
    buildDistanceTables();
    buildRayTables();
}

// Overwrites all 64 squares, so nothing of an earlier game stays on the board; the calls that work
// on the whole position come after the squares and state fields are set.
void Board::setStartPosition(bool knowledgeOff) {
    setPieceValues(knowledgeOff);
    setCaptureValues();
    for (int s = 0; s < 64; ++s) {
        pos.piece[s] = InitialKind[s];
        pos.color[s] = InitialColor[s];
        pos.moveCount[s] = 0;
    }
    pos.castled[0] = pos.castled[1] = 0;
    setCastlingRules(false);
    pos.gameCount = 0;
    pos.lastIrreversible = 0;
    pos.sideToMove = White;
    // Square 0 is a1, never an en-passant target, so it can mean none.
    pos.epSquare = 0;
    rebuildPosition();
    countKinds();
    // Written after countKinds so that its counting cannot overwrite the one king per side.
    pos.kindCount[0][King] = pos.kindCount[1][King] = 1;
}

void Board::setCastlingRules(bool chess960) {
    // Per colour the e-, h- and a-file squares of the home rank: 4, 7, 0 are e1, h1, a1. They are
    // stored even when chess960 is true, so other homes must be set after this call.
    static constexpr int8_t Homes[2][3] = {{4, 7, 0}, {60, 63, 56}};
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 3; ++i) pos.castleHome[c][i] = Homes[c][i];
    pos.chess960 = chess960 ? 1 : 0;
}

}  // namespace brennik
