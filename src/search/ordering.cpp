// Killers, history and best-first selection.
#include "search/ordering.h"

#include "board/board.h"
#include "eval/evaluator.h"

#include <utility>

namespace brennik {

void pickBest(int first, int last) {
    Move* tree = mainSearch.moveTree.tree;
    int best = first;
    int16_t bestScore = tree[first].score;
    for (int j = first + 1; j <= last; ++j) {
        if (tree[j].score > bestScore) {
            best = j;
            bestScore = tree[j].score;
        }
    }
    if (best != first) std::swap(tree[first], tree[best]);
}

void updateKillers(int p, const Move& m) {
    uint16_t k = moveKeyOf(m.from, m.to);
    if (k == mainSearch.killers.firstKiller[p]) return;
    mainSearch.killers.secondKiller[p] = mainSearch.killers.firstKiller[p];
    mainSearch.killers.firstKiller[p] = k;
}

void updateHistory(int side, const Move& m, int depth) {
    int16_t& h = mainSearch.HistoryTable[side][moveKeyOf(m.from, m.to)];
    // Once a move has earned this much it is not raised further.
    if (h < -2048) h = int16_t(h + depth * depth);
}

void resetOrdering() {
    for (int p = 0; p <= MaxPly; ++p) mainSearch.killers.firstKiller[p] = mainSearch.killers.secondKiller[p] = 0;
    for (int side = 0; side < 2; ++side)
        for (int k = 0; k < 4096; ++k) mainSearch.HistoryTable[side][k] = HistoryUntouched;
}

void refreshKillers(const uint16_t* pv) {
    bool ended = false;
    for (int j = 1; j <= MaxPly; ++j) {
        if (pv[j] == 0) ended = true;
        mainSearch.killers.firstKiller[j] = ended ? 0 : pv[j];
        mainSearch.killers.secondKiller[j] = 0;
    }
}

}  // namespace brennik
