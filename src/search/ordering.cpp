// Killers, history and best-first selection.
#include "search/ordering.h"

#include "board/board.h"
#include "eval/evaluator.h"
#include "search/searchobject.h"

#include <utility>

namespace brennik {

// One step of a selection sort: the best-scored move of first..last is swapped into first. Calling
// it with first rising by one searches moves best first without sorting those a cutoff makes
// unnecessary. Equal scores keep the lower index, and first must not exceed last.
void Search::pickBest(int first, int last) {
    Move* tree = moveTree.tree;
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

void Search::updateKillers(int p, const Move& m) {
    uint16_t k = moveKeyOf(m.from, m.to);
    // Without this return a repeated killer would fill both slots and push out the older,
    // different move.
    if (k == killers.firstKiller[p]) return;
    killers.secondKiller[p] = killers.firstKiller[p];
    killers.firstKiller[p] = k;
}

void Search::updateHistory(int side, const Move& m, int depth) {
    int16_t& h = HistoryTable[side][moveKeyOf(m.from, m.to)];
    // Once a move has earned this much it is not raised further.
    if (h < -2048) h = int16_t(h + depth * depth);
}

void Search::resetOrdering() {
    for (int p = 0; p <= MaxPly; ++p) killers.firstKiller[p] = killers.secondKiller[p] = 0;
    for (int side = 0; side < 2; ++side)
        for (int k = 0; k < 4096; ++k) HistoryTable[side][k] = HistoryUntouched;
}

// Seeds the first killers from a line indexed from 1. After its first 0 the rest counts as ended,
// so leftover keys there are not copied.
void Search::refreshKillers(const uint16_t* pv) {
    bool ended = false;
    for (int j = 1; j <= MaxPly; ++j) {
        if (pv[j] == 0) ended = true;
        killers.firstKiller[j] = ended ? 0 : pv[j];
        killers.secondKiller[j] = 0;
    }
}

}  // namespace brennik
