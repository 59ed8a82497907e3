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

void Board::setStartPosition(bool knowledgeOff) {
    setPieceValues(knowledgeOff);
    setCaptureValues();
    for (int s = 0; s < 64; ++s) {
        pos.piece[s] = InitialKind[s];
        pos.color[s] = InitialColor[s];
        pos.moveCount[s] = 0;
    }
    pos.castled[0] = pos.castled[1] = 0;
    pos.gameCount = 0;
    pos.lastIrreversible = 0;
    pos.sideToMove = White;
    // Square 0 is a1, where no en passant capture can land.
    pos.epSquare = 0;
    // Takes no arguments, so the squares and state fields above must be filled in before this
    // call.
    rebuildPosition();
    countKinds();
    // Set after countKinds, so each side ends with exactly one king whatever that call left here.
    pos.kindCount[0][King] = pos.kindCount[1][King] = 1;
}

}  // namespace brennik
