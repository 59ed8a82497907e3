// brennik-tool evalspeed: full evaluations per second with the score cache
// missing, over the bench positions and every position of their legal move
// trees two plies deep.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/tool.h"
#include "board/attack.h"
#include "board/board.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/position.h"
#include "board/score.h"
#include "eval/evaluate.h"
#include "eval/pawntable.h"
#include "eval/scoretable.h"
#include "platform/platform.h"
#include "search/driver.h"
#include "search/searchstate.h"
#include "shell/mainsearch.h"

using namespace brennik;

namespace {

struct Sample {
    Position position;
    int side;
};

// The position and the positions of its legal moves `depth` plies on.
void collect(std::vector<Sample>& out, int side, int depth) {
    out.push_back({mainSearch.pos, side});
    if (depth == 0) return;
    mainSearch.generateMoves(side);
    const int first = mainSearch.moveTree.treeStart[mainSearch.pos.ply],
              last = mainSearch.moveTree.treeStart[mainSearch.pos.ply + 1];
    for (int i = first; i < last; ++i) {
        const Move m = mainSearch.moveTree.tree[i];
        mainSearch.makeMove(side, m);
        if (!mainSearch.isAttacked(mainSearch.pos.pieceList[side][0], side ^ 1)) {
            ++mainSearch.pos.ply;
            collect(out, side ^ 1, depth - 1);
            --mainSearch.pos.ply;
        }
        mainSearch.unmakeMove(side, m);
    }
}

}  // namespace

int runEvalSpeed(int argc, char** argv) {
    int passes = 20;
    if (argc > 2) {
        passes = std::atoi(argv[2]);
        if (passes < 1 || passes > 100000) {
            std::fprintf(stderr, "brennik-tool: bad pass count \"%s\" (1..100000)\n", argv[2]);
            return 2;
        }
    }
    setUp(1, argv, 1);
    // A one-entry score cache, emptied before every call: each call is a
    // full evaluation, as on a cache miss.
    if (!mainSearch.allocatePawnTable() || !allocateScoreTable(1)) {
        std::fprintf(stderr, "brennik-tool: out of memory\n");
        return 2;
    }
    mainSearch.clearPawnTable();
    mainSearch.clearSearchState();

    std::vector<Sample> samples;
    for (int n = 0; n < BenchPositionCount; ++n) {
        if (!setBenchPosition(n)) return 2;
        mainSearch.pos.ply = 1;
        mainSearch.pos.lastTo = -1;
        collect(samples, mainSearch.pos.sideToMove, 2);
    }

    // No lazy bound before the second iteration: every call runs in full.
    mainSearch.driver.iterationDepth = 0;
    for (auto& b : mainSearch.driver.rootMoveBonus) b = 0;
    const uint64_t probes = mainSearch.pawnTableStats.probes, hits = mainSearch.pawnTableStats.hits;
    long checksum = 0;
    const uint32_t start = tickCount();
    for (int p = 0; p < passes; ++p) {
        for (const Sample& s : samples) {
            mainSearch.pos = s.position;
            mainSearch.driver.engineSide = s.side;
            scoreEntryAt(0).scoreKey = 0xFF;
            checksum += mainSearch.evaluate(s.side, 0, -ScoreLimit, ScoreLimit);
        }
    }
    const uint32_t ms = tickCount() - start;
    const uint64_t calls = uint64_t(samples.size()) * uint64_t(passes);
    const uint64_t p = mainSearch.pawnTableStats.probes - probes, h = mainSearch.pawnTableStats.hits - hits;
    std::printf("positions %zu\n", samples.size());
    std::printf("passes %d\n", passes);
    std::printf("evaluations %llu\n", (unsigned long long)calls);
    std::printf("score sum %ld\n", checksum);
    std::printf("total time %u ms\n", ms);
    std::printf("evaluations per second %llu\n", (unsigned long long)(ms ? calls * 1000 / ms : calls));
    std::printf("pawn table probes %llu hits %llu\n", (unsigned long long)p, (unsigned long long)h);
    releaseScoreTable();
    mainSearch.releasePawnTable();
    return 0;
}
