// Perft over the engine's own generator, make/unmake and attack test; in
// checked builds the position is verified after every make and unmake.
#include "board/perft.h"

#include "board/attack.h"
#include "board/invariants.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/position.h"

namespace brennik {

uint64_t perft(int side, int depth) {
    if (depth == 0) return 1;
    generateMoves(side);
    int first = moveTree.treeStart[pos.ply];
    int last = moveTree.treeStart[pos.ply + 1];
    uint64_t nodes = 0;
    for (int i = first; i < last; ++i) {
        const Move m = moveTree.tree[i];
        makeMove(side, m);
        BRENNIK_CHECK_POSITION("perft make");
        if (!isAttacked(pos.pieceList[side][0], side ^ 1)) {
            ++pos.ply;
            nodes += perft(side ^ 1, depth - 1);
            --pos.ply;
        }
        unmakeMove(side, m);
        BRENNIK_CHECK_POSITION("perft unmake");
    }
    return nodes;
}

}  // namespace brennik
