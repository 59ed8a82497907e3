// A new game. The steps keep their order: the piece values must be in place
// before the board is rebuilt, because material is summed from them.
#include "shell/newgame.h"

#include "shell/mainsearch.h"


#include "board/board.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "board/invariants.h"
#include "platform/platform.h"
#include "board/movegen.h"
#include "board/position.h"
#include "eval/pawntable.h"
#include "eval/scoretable.h"
#include "game/learning.h"
#include "search/driver.h"
#include "search/hashtable.h"
#include "shell/config.h"
#include "shell/polling.h"
#include "shell/protocol.h"
#include "shell/usermove.h"

namespace brennik {

void newGame() {
    hashTables.hashAge = 0;
    protocol.forceMode = 0;
    protocol.quitRequested = 0;
    mainSearch.driver.gameOver = 0;
    gameStatus.fromStartPosition = 1;
    mainSearch.driver.engineSide = White;
    std::srand(unsigned(std::time(nullptr)));
    mainSearch.driver.levelSeed = uint64_t(std::time(nullptr)) << 24 ^ microsecondCount();
    setPieceValues((engineOptions.optionBits & OptionKnowledgeOff) != 0);
    setCaptureValues();
    mainSearch.pos.epSquare = 0;
    if (mainSearch.driver.maxDepth == 0) mainSearch.driver.maxDepth = 48;
    mainSearch.driver.iterationDepth = 0;
    mainSearch.pos.gameCount = 0;
    mainSearch.pos.lastIrreversible = 0;
    protocol.ponderMove = 0;
    mainSearch.pos.castled[0] = mainSearch.pos.castled[1] = 0;
    mainSearch.setCastlingRules(false);
    mainSearch.pos.sideToMove = White;
    std::memset(mainSearch.moveTree.tree, 0, sizeof mainSearch.moveTree.tree);
    if (!protocol.fritzMode) {
        // The learned entries go into the transposition tables alone: the
        // score cache may be cleared before they are loaded.
        clearSearchTables();
        if (engineOptions.learningEnabled) loadLearning();
        mainSearch.clearPawnTable();
    } else {
        // In fritz mode the tables carry over into the next game.
        zeroHashAges();
    }
    for (int s = 0; s < 64; ++s) {
        mainSearch.pos.moveCount[s] = 0;
        mainSearch.pos.piece[s] = InitialKind[s];
        mainSearch.pos.color[s] = InitialColor[s];
    }
    mainSearch.rebuildPosition();
    mainSearch.countKinds();
    mainSearch.pos.kindCount[0][King] = mainSearch.pos.kindCount[1][King] = 1;
    BRENNIK_CHECK_POSITION(mainSearch, "new game");
    control.elapsed = 0;
}

}  // namespace brennik
