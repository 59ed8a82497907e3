// brennik-tool: developer and user commands over the engine's own code.
//   perft <depth> [FEN]   leaf count of the legal move tree
//   divide <depth> [FEN]  the same per root move
//   hash [FEN]            hashKey hashLock pawnHash
//   eval [FEN]            static evaluation with its trace
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board/attack.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/notation.h"
#include "board/perft.h"
#include "board/position.h"
#include "board/setup.h"
#include "eval/attackmaps.h"
#include "eval/evaluate.h"
#include "eval/passedpawns.h"
#include "eval/pawntable.h"
#include "eval/scoretable.h"
#include "search/driver.h"
#include "search/searchstate.h"

using namespace brennik;

namespace {

constexpr int MaxPerftDepth = 15;

int usage() {
    std::fprintf(stderr,
                 "usage: brennik-tool <command> [arguments] [FEN]\n"
                 "  perft <depth> [FEN]   count the leaves of the legal move tree (depth 0..%d)\n"
                 "  divide <depth> [FEN]  the same, one line per legal root move\n"
                 "  hash [FEN]            print hashKey hashLock pawnHash\n"
                 "  eval [FEN]            static evaluation for the side to move, with every term\n"
                 "The FEN defaults to the starting position.\n",
                 MaxPerftDepth);
    return 2;
}

// Sets up a fresh game, then the position from the remaining arguments (a
// FEN, quoted or not). False with a message when the FEN is unreadable.
bool setUp(int argc, char** argv, int first) {
    buildBoardTables();
    setStartPosition();
    if (first < argc) {
        std::string text = "setboard ";
        for (int i = first; i < argc; ++i) {
            if (i > first) text += ' ';
            text += argv[i];
        }
        if (!readPosition(text.c_str())) {
            std::fprintf(stderr, "brennik-tool: cannot read the position \"%s\"\n", text.c_str() + 9);
            return false;
        }
        countKinds();
    }
    pos.ply = 1;
    pos.lastTo = -1;
    return true;
}

bool parseDepth(const char* text, int& depth) {
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || v < 0 || v > MaxPerftDepth) {
        std::fprintf(stderr, "brennik-tool: bad depth \"%s\" (0..%d)\n", text, MaxPerftDepth);
        return false;
    }
    depth = int(v);
    return true;
}

int runPerft(int argc, char** argv, bool divide) {
    int depth;
    if (argc < 3) return usage();
    if (!parseDepth(argv[2], depth) || !setUp(argc, argv, 3)) return 2;
    int side = pos.sideToMove;
    uint64_t total = 0;
    if (divide && depth > 0) {
        generateMoves(side);
        for (int i = moveTree.treeStart[1]; i < moveTree.treeStart[2]; ++i) {
            const Move m = moveTree.tree[i];
            makeMove(side, m);
            if (!isAttacked(pos.pieceList[side][0], side ^ 1)) {
                pos.ply = 2;
                uint64_t n = perft(side ^ 1, depth - 1);
                pos.ply = 1;
                moveToText(m.from, m.to, m.flags);
                std::printf("%s %llu\n", MoveTexts.form[0], (unsigned long long)n);
                total += n;
            }
            unmakeMove(side, m);
        }
    } else {
        total = perft(side, depth);
    }
    std::printf("%llu\n", (unsigned long long)total);
    return 0;
}

int runHash(int argc, char** argv) {
    if (!setUp(argc, argv, 2)) return 2;
    std::printf("%u %u %u\n", pos.hashKey, pos.hashLock, pos.pawnHash);
    return 0;
}

// The evaluation as the root driver sees it before a search: prepared,
// the engine playing the side to move, no lazy bound, an empty score cache.
int runEval(int argc, char** argv) {
    if (!setUp(argc, argv, 2)) return 2;
    if (!allocateScoreTable(1024) || !allocatePawnTable()) {
        std::fprintf(stderr, "brennik-tool: out of memory\n");
        return 2;
    }
    clearScoreTable();
    clearPawnTable();
    clearSearchState();
    const int side = pos.sideToMove;
    driver.engineSide = side;
    driver.iterationDepth = 0;
    prepareEvaluation();
    const int score = evaluate(side, 0, -9999, 9999);

    const EvalState& ev = evalState;
    std::printf("score %d\n", score);
    std::printf("side %s\n", side == White ? "white" : "black");
    std::printf("GameStage %d\n", ev.GameStage);
    std::printf("threatCode %d\n", ev.threatCode);
    std::printf("%-20s %6s %6s\n", "term", "white", "black");
    auto row = [](const char* name, int w, int b) { std::printf("%-20s %6d %6d\n", name, w, b); };
    row("material", pos.material[White], pos.material[Black]);
    row("SideBonus", ev.SideBonus[White], ev.SideBonus[Black]);
    row("PositionalScore", ev.PositionalScore[White], ev.PositionalScore[Black]);
    row("LazyKingDanger", ev.LazyKingDanger[White], ev.LazyKingDanger[Black]);
    row("PawnScore", ev.PawnScore[White], ev.PawnScore[Black]);
    row("PassedPawnScore", ev.PassedPawnScore[White], ev.PassedPawnScore[Black]);
    row("LooseMaterialScore", ev.LooseMaterialScore[White], ev.LooseMaterialScore[Black]);
    row("PieceScore", ev.PieceScore[White], ev.PieceScore[Black]);
    row("MobilityScore", ev.MobilityScore[White], ev.MobilityScore[Black]);
    row("KingSafetyScore", ev.KingSafetyScore[White], ev.KingSafetyScore[Black]);
    row("KingPressureScore", ev.KingPressureScore[White], ev.KingPressureScore[Black]);
    row("ControlScore", ev.ControlScore[White], ev.ControlScore[Black]);
    row("HangingCount", attackMaps.HangingCount[White], attackMaps.HangingCount[Black]);
    row("WeakPawnCount", attackMaps.WeakPawnCount[White], attackMaps.WeakPawnCount[Black]);
    row("ThreatCount", passedPawns.ThreatCount[White], passedPawns.ThreatCount[Black]);
    releaseScoreTable();
    releasePawnTable();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    const char* cmd = argv[1];
    if (!std::strcmp(cmd, "perft")) return runPerft(argc, argv, false);
    if (!std::strcmp(cmd, "divide")) return runPerft(argc, argv, true);
    if (!std::strcmp(cmd, "hash")) return runHash(argc, argv);
    if (!std::strcmp(cmd, "eval")) return runEval(argc, argv);
    std::fprintf(stderr, "brennik-tool: unknown command \"%s\"\n", cmd);
    return usage();
}
