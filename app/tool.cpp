// brennik-tool: developer and user commands over the engine's own code.
//   perft <depth> [FEN]   leaf count of the legal move tree
//   divide <depth> [FEN]  the same per root move
//   hash [FEN]            hashKey hashLock pawnHash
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

using namespace brennik;

namespace {

constexpr int MaxPerftDepth = 15;

int usage() {
    std::fprintf(stderr,
                 "usage: brennik-tool <command> [arguments] [FEN]\n"
                 "  perft <depth> [FEN]   count the leaves of the legal move tree (depth 0..%d)\n"
                 "  divide <depth> [FEN]  the same, one line per legal root move\n"
                 "  hash [FEN]            print hashKey hashLock pawnHash\n"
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

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    const char* cmd = argv[1];
    if (!std::strcmp(cmd, "perft")) return runPerft(argc, argv, false);
    if (!std::strcmp(cmd, "divide")) return runPerft(argc, argv, true);
    if (!std::strcmp(cmd, "hash")) return runHash(argc, argv);
    std::fprintf(stderr, "brennik-tool: unknown command \"%s\"\n", cmd);
    return usage();
}
