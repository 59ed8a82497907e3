// Fuzz target: the position reader with a "setboard <FEN>" text, as the
// command line and "wild 7" give it. A rejected text leaves the board as it
// was; an accepted one is a board the engine can play on: consistent derived
// data, one king a side, an en-passant square only where a pawn can have
// skipped, and every legal move made and taken back leaves it consistent.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "board/attack.h"
#include "board/board.h"
#include "board/hashwords.h"
#include "board/invariants.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/notation.h"
#include "board/position.h"
#include "board/raytables.h"
#include "fuzz_engine.h"
#include "shell/mainsearch.h"

namespace {

using namespace brennik;

bool sameBoard(const Position& a, const Position& b) {
    return std::memcmp(a.piece, b.piece, sizeof a.piece) == 0 && std::memcmp(a.color, b.color, sizeof a.color) == 0 &&
           a.sideToMove == b.sideToMove && a.epSquare == b.epSquare &&
           std::memcmp(a.moveCount, b.moveCount, sizeof a.moveCount) == 0 && a.hashKey == b.hashKey &&
           a.hashLock == b.hashLock;
}

// Every generated move of the side to move made and taken back, the board
// checked after each legal one and restored after each.
void walkMoves() {
    const Position before = mainSearch.pos;
    const int side = mainSearch.pos.sideToMove;
    mainSearch.pos.ply = 1;
    mainSearch.moveTree.treeStart[1] = 0;
    mainSearch.generateMoves(side);
    const int first = mainSearch.moveTree.treeStart[1];
    const int last = mainSearch.moveTree.treeStart[2];
    for (int i = first; i < last; ++i) {
        const Move m = mainSearch.moveTree.tree[i];
        mainSearch.moveToText(m.from, m.to, m.flags);
        mainSearch.makeMove(side, m);
        if (!mainSearch.isAttacked(mainSearch.pos.pieceList[side][0], side ^ 1)) fuzz::checkEngineState();
        mainSearch.unmakeMove(side, m);
        fuzz::require(sameBoard(mainSearch.pos, before), "make and unmake restore the board");
    }
    mainSearch.pos.ply = before.ply;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    buildHashWords();
    buildDistanceTables();
    buildRayTables();
    fuzz::resetEngineState();
    fuzz::require(mainSearch.readPosition("setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"),
                  "the start position");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The reader takes a C string: the text ends at a zero byte.
    const std::string text(reinterpret_cast<const char*>(data), size);
    const Position before = mainSearch.pos;
    if (!mainSearch.readPosition(text.c_str())) {
        fuzz::require(sameBoard(mainSearch.pos, before), "a rejected text leaves the board alone");
        return 0;
    }
    // As the engine's callers do: the reader leaves the piece counts to them.
    mainSearch.countKinds();
    mainSearch.pos.kindCount[0][King] = mainSearch.pos.kindCount[1][King] = 1;
    fuzz::checkEngineState();
    fuzz::require(
        mainSearch.pos.epSquare == -1 || rankOf(mainSearch.pos.epSquare) == 2 || rankOf(mainSearch.pos.epSquare) == 5,
        "en passant only behind a double step");
    for (int s = 0; s < 64; ++s)
        fuzz::require(mainSearch.pos.piece[s] != Pawn || (rankOf(s) != 0 && rankOf(s) != 7),
                      "no pawn on the first or last rank");
    // The engine searches no board on which the side to move could capture
    // the king (making that capture loses the king from its list).
    if (!mainSearch.isAttacked(mainSearch.pos.pieceList[mainSearch.pos.sideToMove ^ 1][0], mainSearch.pos.sideToMove))
        walkMoves();
    return 0;
}
