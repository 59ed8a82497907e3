// brennik-tool: developer and user commands over the engine's own code.
//   perft <depth> [FEN]   leaf count of the legal move tree
//   divide <depth> [FEN]  the same per root move
//   hash [FEN]            hashKey hashLock pawnHash
//   eval [FEN]            static evaluation with its trace
//   evalspeed [passes]    full evaluations per second, score cache missing
//   bench [depth]         fixed-depth searches of built-in positions, node counts
//   learn [FILE]          the records of a learning file
//   book build|show|random  the opening book (see tool_book.cpp)
//   analyse FILE.pgn...   games annotated with the engine's judgement (see tool_analyse.cpp)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/tool.h"

#include "board/attack.h"
#include "board/board.h"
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
#include "platform/platform.h"
#include "search/driver.h"
#include "search/hashtable.h"
#include "search/searchstate.h"
#include "shell/clocks.h"
#include "shell/mainsearch.h"
#include "shell/newgame.h"
#include "shell/polling.h"
#include "shell/protocol.h"
#include "shell/startup.h"
#include "version.h"

using namespace brennik;

namespace brennik {

// Sets up a fresh game, then the position from the remaining arguments (a
// FEN, quoted or not). False with a message when the FEN is unreadable.
bool setUp(int argc, char** argv, int first) {
    // Both lines run for every command, FEN or not: with no arguments from first on, the start
    // position stays on the board and is what the command works on.
    buildBoardTables();
    mainSearch.setStartPosition();
    if (first < argc) {
        // readPosition takes the text of a whole setboard command, so the FEN gets that word and a
        // space in front of it.
        std::string text = "setboard ";
        // An unquoted FEN arrives split at its spaces, a quoted one as a single argument; joining
        // with single spaces gives the same text for both. For "perft 5" and a six-field FEN,
        // first is 3 and argc is 9, so i runs from 3 to 8.
        for (int i = first; i < argc; ++i) {
            if (i > first) text += ' ';
            text += argv[i];
        }
        // The castling field picks the rules: Chess960 when a right is not
        // a standard one.
        if (!mainSearch.readPosition(text.c_str(), CastlingRules::FromField)) {
            // The 9 skips "setboard " (eight letters and a space), so the message shows only what
            // the user typed. It must change with that prefix.
            std::fprintf(stderr, "brennik-tool: cannot read the position \"%s\"\n", text.c_str() + 9);
            return false;
        }
        mainSearch.countKinds();
    }
    // The root is ply 1, not 0: runPerft finds its moves from treeStart[1] up to treeStart[2].
    mainSearch.pos.ply = 1;
    mainSearch.pos.lastTo = -1;
    return true;
}

// The bench total is a sum over this whole table, so adding, removing or changing an entry changes
// the signature, and a new order changes the printed position numbers. The extern declarations in
// tool.h give this const array and its count external linkage; without them a const at namespace
// scope would be private to this file.
const char* const BenchPositions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
    "rnbqkb1r/pp2pppp/3p1n2/8/3NP3/8/PPP2PPP/RNBQKB1R w KQkq - 1 5",
    "r1bq1rk1/ppp2ppp/2np1n2/2b1p3/2B1P3/2NP1N2/PPP2PPP/R1BQ1RK1 w - - 0 7",
    "rnbqk2r/ppp1bppp/4pn2/3p4/2PP4/2N2N2/PP2PPPP/R1BQKB1R w KQkq - 2 5",
    "2rq1rk1/pb2bppp/1pn1pn2/2pp4/3P4/1PNBPN2/PB3PPP/2RQ1RK1 w - - 0 12",
    "r1b2rk1/2q1bppp/p2ppn2/1p6/3BPP2/2NB4/PPP1Q1PP/2KR3R w - - 0 13",
    "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/3P1N2/PPP2PPP/RNBQK2R w KQkq - 1 5",
    "r2qkb1r/ppp2ppp/2np1n2/4p3/2B1P1b1/2NP1N2/PPP2PPP/R1BQK2R w KQkq - 2 6",
    "r1b1k2r/ppppnppp/2n2q2/2b5/3NP3/2P1B3/PP3PPP/RN1QKB1R w KQkq - 3 7",
    "2kr3r/ppp2ppp/2n5/2b1q3/4P3/2N2N2/PPP2PPP/R2QKB1R w KQ - 0 10",
    "3r2k1/p4ppp/1p6/2p5/2P1n3/1P2B1P1/P4P1P/3R2K1 b - - 0 25",
    "r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4",
    "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1",
    "6k1/5p1p/4p1p1/8/8/1Q6/5PPP/q5K1 w - - 0 1",
    "r5k1/5ppp/8/8/8/8/5PPP/R5K1 b - - 0 1",
    "4r1k1/pp3ppp/2p5/8/3P4/2P3P1/PP3P1P/4R1K1 w - - 0 20",
    "8/pp3pk1/2p3p1/8/2P5/1P4P1/P4PK1/8 w - - 0 30",
    "6k1/pp3ppp/8/8/8/8/PP3PPP/6K1 w - - 0 1",
    "8/8/1p1k4/p1p5/P1P1K3/1P6/8/8 w - - 0 1",
    "8/k7/3p4/p2P1p2/P2P1P2/8/8/K7 w - - 0 1",
    "8/8/8/4k3/8/8/4P3/4K3 w - - 0 1",
    "8/5k2/8/8/8/8/1R6/4K3 w - - 0 1",
    "8/3k4/8/3K4/8/8/8/7Q w - - 0 1",
    "4k3/8/8/8/8/8/8/4K2R w K - 0 1",
};
// Worked out here because only this file sees the array's bound; users of tool.h see an array of
// unknown size, where sizeof cannot be applied. With 30 strings and 8-byte pointers it is 240 / 8
// = 30.
const int BenchPositionCount = int(sizeof BenchPositions / sizeof BenchPositions[0]);

// Needs 0 <= n < BenchPositionCount, which the caller must keep. The message counts from 1, like
// the position numbers bench prints.
bool setBenchPosition(int n) {
    newGame();
    const std::string text = std::string("setboard ") + BenchPositions[n];
    if (!mainSearch.readPosition(text.c_str())) {
        std::fprintf(stderr, "brennik-tool: bench position %d unreadable\n", n + 1);
        return false;
    }
    mainSearch.countKinds();
    return true;
}

// Writes depth only on success, so a caller's default survives a refused text.
bool parseDepth(const char* text, int& depth) {
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    // end == text catches an empty or non-numeric text, *end catches trailing characters as in
    // "5x". The range is tested on the long, before narrowing to int, so a huge number, which
    // strtol turns into LONG_MAX, is refused too.
    if (end == text || *end != '\0' || v < 0 || v > MaxPerftDepth) {
        std::fprintf(stderr, "brennik-tool: bad depth \"%s\" (0..%d)\n", text, MaxPerftDepth);
        return false;
    }
    depth = int(v);
    return true;
}

}  // namespace brennik

namespace {

// The whole usage: every command with every option. Asked for (--help, -h,
// no arguments) it goes to standard output; after a mistake to standard
// error, with status 2.
int usage(FILE* to = stderr, int status = 2) {
    // The text is a format string whose one conversion is the perft limit, so a literal percent
    // sign added to it must be doubled. The other limits are typed in by hand: for analyse, depth
    // 40 and 7 and jobs 64 repeat constants of tool_analyse.cpp and must be kept in step.
    std::fprintf(to,
                 "usage: brennik-tool <command> [arguments] [FEN]\n"
                 "       brennik-tool --version | --help | -h\n"
                 "commands:\n"
                 "  perft <depth> [FEN]   count the leaves of the legal move tree (depth 0..%d)\n"
                 "  divide <depth> [FEN]  the same, one line per legal root move\n"
                 "  hash [FEN]            print hashKey hashLock pawnHash\n"
                 "  eval [FEN]            static evaluation for the side to move, with every term\n"
                 "  evalspeed [passes]    full evaluations per second over the bench positions' trees\n"
                 "  bench [depth]         fixed-depth searches of the built-in positions; node counts\n"
                 "  learn [FILE]          list a learning file (default BRENNIK.LRN)\n"
                 "  book build [--plies N] [--min-games K] [--out DIR] FILE.pgn...\n"
                 "                        build BRbook.ind and BRbook.dat from games in PGN\n"
                 "      --plies N         half-moves of each game that count, 1..640 (default 60)\n"
                 "      --min-games K     leave out positions seen in fewer than K games (default 1)\n"
                 "      --out DIR         the folder for the two files (default the current one)\n"
                 "  book show [--dir DIR] [FEN]  the book's figures for each move of the position (book in DIR)\n"
                 "  book random GAMES [SEED]     random legal games in PGN, for trying the builder\n"
                 "  analyse [options] FILE.pgn...\n"
                 "                        annotate games: evaluations, mistakes with the engine's move, curves\n"
                 "      --depth D         search each position to depth D, 1..40 (default 7)\n"
                 "      --time SECONDS    or for SECONDS each, 1..3600 (not with --depth)\n"
                 "      --jobs N          worker processes, 1..64 (default the processors)\n"
                 "      --threads N       threads of each job's search, 1..128 (default 1)\n"
                 "      --out FILE.pgn    write the annotated games there (default standard output)\n"
                 "      --svg DIR         each game's evaluation curve as an SVG file in DIR\n"
                 "      --rule RULE       judge by winning chances (chances, default) or centipawns\n"
                 "      --no-explain      leave out the comments in words on the mistakes\n"
                 "      --strip           drop the comments, NAGs and variations the games had\n"
                 "The FEN defaults to the starting position. Exit status 0 on success, 1 when analyse\n"
                 "could not write its output, 2 for a wrong command line or input. See man brennik-tool.\n",
                 MaxPerftDepth);
    return status;
}

// Both commands end with the same total: divide sums the subtree of each legal root move, perft
// counts from the root at once. From the starting position at depth 2, divide prints 20 moves with
// 20 leaves each, then 400.
int runPerft(int argc, char** argv, bool divide) {
    int depth;
    if (argc < 3) return usage();
    if (!parseDepth(argv[2], depth) || !setUp(argc, argv, 3)) return 2;
    int side = mainSearch.pos.sideToMove;
    uint64_t total = 0;
    // Depth 0 has no root moves to list and would pass -1 down, so divide then falls back to the
    // plain count.
    if (divide && depth > 0) {
        mainSearch.generateMoves(side);
        for (int i = mainSearch.moveTree.treeStart[1]; i < mainSearch.moveTree.treeStart[2]; ++i) {
            const Move m = mainSearch.moveTree.tree[i];
            // Legality is tested after the move is made: a generated move may leave the mover's
            // own king attacked, and such a move is neither counted nor printed.
            mainSearch.makeMove(side, m);
            if (!mainSearch.isAttacked(mainSearch.pos.pieceList[side][0], side ^ 1)) {
                // The subtree is counted one ply below the root; ply goes back to 1 before the
                // move is taken back and the next one made.
                mainSearch.pos.ply = 2;
                uint64_t n = mainSearch.perftBulk(side ^ 1, depth - 1);
                mainSearch.pos.ply = 1;
                // The text is left in MoveTexts.form[0], so it must be printed before another call
                // replaces it.
                mainSearch.moveToText(m.from, m.to, m.flags);
                std::printf("%s %llu\n", mainSearch.MoveTexts.form[0], (unsigned long long)n);
                total += n;
            }
            // Outside the if, because illegal moves were made on the board too.
            mainSearch.unmakeMove(side, m);
        }
    } else {
        total = mainSearch.perftBulk(side, depth);
    }
    std::printf("%llu\n", (unsigned long long)total);
    return 0;
}

int runHash(int argc, char** argv) {
    if (!setUp(argc, argv, 2)) return 2;
    std::printf("%u %u %u\n", mainSearch.pos.hashKey, mainSearch.pos.hashLock, mainSearch.pos.pawnHash);
    return 0;
}


constexpr int DefaultBenchDepth = 7;

// Each position is searched from a fresh game to a fixed depth; the total
// node count is a signature of the search and the evaluation.
int runBench(int argc, char** argv) {
    int depth = DefaultBenchDepth;
    // The depth shares perft's range, 0..MaxPerftDepth.
    if (argc > 2 && !parseDepth(argv[2], depth)) return 2;
    // An argument count of 1 with first = 1 leaves no FEN to read, so the depth in argv[2] is not
    // taken for a position. setUp fails only on a FEN, so its answer is not needed here.
    setUp(1, argv, 1);
    if (!mainSearch.allocatePawnTable() || !allocateSearchTables(16)) {
        std::fprintf(stderr, "brennik-tool: out of memory\n");
        return 2;
    }
    // Emptied before the first search, so that the node counts do not depend on earlier contents.
    clearSearchTables();
    mainSearch.clearPawnTable();
    char depthText[16];
    std::snprintf(depthText, sizeof depthText, "%d", depth);

    uint64_t total = 0;
    uint32_t start = tickCount();
    int n = 0;
    while (n < BenchPositionCount) {
        if (!setBenchPosition(n)) return 2;
        // Must follow setBenchPosition, whose countKinds works on the same counts.
        mainSearch.pos.kindCount[0][King] = mainSearch.pos.kindCount[1][King] = 1;
        protocol.analyzeMode = 0;
        protocol.forceMode = 0;
        // Given anew for each position, after the newGame in setBenchPosition; sdCommand takes the
        // depth as text.
        sdCommand(depthText);
        mainSearch.pos.ply = 1;
        mainSearch.driver.iterationDepth = 0;
        muteOutput();  // the engine's own output of the search goes nowhere
        mainSearch.selectMove(mainSearch.pos.sideToMove, 1);
        // Output must be back before the printf below, or the position's result line would be lost
        // with the engine's own.
        restoreOutput();
        ++n;
        std::printf("position %2d nodes %10lu\n", n, (unsigned long)mainSearch.nodeCount);
        std::fflush(stdout);
        total += mainSearch.nodeCount;
    }
    // Unsigned subtraction stays right when the tick counter wraps once: from 4294967290 to 10 it
    // gives 16.
    uint32_t ms = tickCount() - start;
    std::printf("depth %d\n", depth);
    std::printf("total nodes %llu\n", (unsigned long long)total);
    std::printf("total time %u ms\n", ms);
    // A run under one millisecond prints the bare total instead of dividing by zero. 3000000 nodes
    // in 1500 ms give 2000000 per second.
    std::printf("nodes per second %llu\n", (unsigned long long)(ms ? total * 1000 / ms : total));
    std::printf("pawn table probes %llu hits %llu\n", (unsigned long long)mainSearch.pawnTableStats.probes,
                (unsigned long long)mainSearch.pawnTableStats.hits);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // argc is tested first, so argv[1] is read only when there is one. Help that was asked for
    // overrides both defaults of usage: standard output and status 0.
    if (argc < 2 || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")) return usage(stdout, 0);
    if (!std::strcmp(argv[1], "--version")) {
        std::printf("brennik-tool %s\n", BrennikVersion);
        return 0;
    }
    const char* cmd = argv[1];
    // Each command receives the whole argument list, so its own arguments start at argv[2].
    if (!std::strcmp(cmd, "perft")) return runPerft(argc, argv, false);
    if (!std::strcmp(cmd, "divide")) return runPerft(argc, argv, true);
    if (!std::strcmp(cmd, "hash")) return runHash(argc, argv);
    if (!std::strcmp(cmd, "eval")) return runEval(argc, argv);
    if (!std::strcmp(cmd, "evalspeed")) return runEvalSpeed(argc, argv);
    if (!std::strcmp(cmd, "bench")) return runBench(argc, argv);
    if (!std::strcmp(cmd, "learn")) return runLearn(argc, argv);
    if (!std::strcmp(cmd, "book")) return runBook(argc, argv);
    if (!std::strcmp(cmd, "analyse")) return runAnalyse(argc, argv);
    std::fprintf(stderr, "brennik-tool: unknown command \"%s\"\n", cmd);
    return usage();
}
