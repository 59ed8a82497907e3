// brennik-tool book: building an opening book from PGN games, showing what
// it holds for a position, and writing random games to test it with.
#include <cerrno>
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
#include "board/position.h"
#include "board/san.h"
#include "board/setup.h"
#include "game/book.h"
#include "game/bookbuild.h"
#include "shell/config.h"
#include "shell/mainsearch.h"
#include "shell/startup.h"

using namespace brennik;

namespace {

int bookUsage() {
    std::fprintf(stderr,
                 "usage: brennik-tool book build [--plies N] [--min-games K] [--out DIR] FILE.pgn...\n"
                 "       brennik-tool book show [--dir DIR] [FEN]\n"
                 "       brennik-tool book random GAMES [SEED]   random legal games in PGN on standard output\n");
    return 2;
}

// Like parseDepth, but silent: the caller words the message. The errno test matters where long has
// 32 bits: an overflowing number is then clamped to 0x7FFFFFFF, which is also the upper limit some
// callers pass, and would be accepted. value is written only on success.
bool parseCount(const char* text, long low, long high, long& value) {
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || errno || v < low || v > high) return false;
    value = v;
    return true;
}

int runBuild(int argc, char** argv) {
    BookBuildOptions options;
    // Arguments start behind "book build". Options and file names may be mixed in any order, and a
    // repeated option overrides the earlier one.
    for (int i = 3; i < argc; ++i) {
        const char* a = argv[i];
        long v;
        if (!std::strcmp(a, "--plies") || !std::strcmp(a, "--min-games") || !std::strcmp(a, "--out")) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "brennik-tool: %s needs a value\n", a);
                return bookUsage();
            }
            // Stepping i here consumes the value, so the loop does not take it for a file name
            // next.
            const char* value = argv[++i];
            if (!std::strcmp(a, "--out")) {
                options.outDir = value;
            } else if (!std::strcmp(a, "--plies")) {
                if (!parseCount(value, 1, CheckedGamePlies, v)) {
                    std::fprintf(stderr, "brennik-tool: bad --plies \"%s\" (1..%d)\n", value, CheckedGamePlies);
                    return 2;
                }
                options.plies = int(v);
            } else {
                // The limit fits a 32-bit long as well as the uint32_t it is stored in.
                if (!parseCount(value, 1, 0x7FFFFFFF, v)) {
                    std::fprintf(stderr, "brennik-tool: bad --min-games \"%s\" (1 or more)\n", value);
                    return 2;
                }
                options.minGames = uint32_t(v);
            }
        } else if (a[0] == '-' && a[1] == '-') {
            std::fprintf(stderr, "brennik-tool: unknown option \"%s\"\n", a);
            return bookUsage();
        } else {
            // Only a double dash marks an option, so a name with a single leading dash lands here
            // as a file.
            options.files.push_back(a);
        }
    }
    if (options.files.empty()) {
        std::fprintf(stderr, "brennik-tool: no PGN file given\n");
        return bookUsage();
    }
    // This command never calls setUp, so it has to build the tables itself before buildBook plays
    // through the games.
    buildBoardTables();
    BookBuildSummary s;
    // Messages of the build go to standard error; standard output carries only the summary, and
    // only after success.
    if (!buildBook(options, s, stderr)) return 2;
    std::printf("games read %llu, used %llu, skipped %llu\n", (unsigned long long)s.gamesRead,
                (unsigned long long)s.gamesUsed, (unsigned long long)s.gamesSkipped);
    std::printf("positions seen %llu, written %llu\n", (unsigned long long)s.positionsSeen,
                (unsigned long long)s.positionsWritten);
    std::printf("BRbook.ind %llu bytes, BRbook.dat %llu bytes\n", (unsigned long long)s.indexBytes,
                (unsigned long long)s.dataBytes);
    return 0;
}

// Opens the book of dir as the engine does at start-up.
bool openBookFiles(const std::string& dir) {
    // "books" becomes "books/", while "books/" stays as it is. An empty name stays empty, which
    // means the current directory rather than the root.
    const std::string base = dir.empty() || dir.back() == '/' ? dir : dir + "/";
    startup.bookData = std::fopen((base + "BRbook.dat").c_str(), "rb");
    startup.bookIndex = std::fopen((base + "BRbook.ind").c_str(), "rb");
    if (!startup.bookData || !startup.bookIndex) {
        std::fprintf(stderr, "brennik-tool: no book (BRbook.dat and BRbook.ind) in \"%s\"\n", dir.c_str());
        return false;
    }
    // The number of index records follows from the file's size. The division drops an incomplete
    // record at the end, and a failed ftell (-1) counts as no records. The file is left positioned
    // at its end, so a reader has to seek first.
    std::fseek(startup.bookIndex, 0, SEEK_END);
    long length = std::ftell(startup.bookIndex);
    startup.bookIndexCount = length > 0 ? uint32_t(length / BookIndexRecordSize) : 0;
    engineOptions.bookEnabled = 1;
    return true;
}

// One line per legal move whose successor the book holds, in generation
// order, with the figures the engine's probe computes.
int runShow(int argc, char** argv) {
    std::string dir = ".";
    // Index of the first FEN argument: 3 without --dir, 5 with it. The option is recognised only
    // directly after "show"; further back it would be read as part of the FEN.
    int first = 3;
    if (first < argc && !std::strcmp(argv[first], "--dir")) {
        if (first + 1 >= argc) return bookUsage();
        dir = argv[first + 1];
        first += 2;
    }
    if (!setUp(argc, argv, first) || !openBookFiles(dir)) return 2;
    // Done ahead of the first probe, whose rating figures are printed below.
    fillRatingTable();
    const int side = mainSearch.pos.sideToMove;
    // Cleared so that no left-over hash move can influence the generated list.
    mainSearch.hashMove = 0;
    mainSearch.moveTree.treeStart[1] = 0;
    mainSearch.generateMoves(side);
    std::printf("%-6s %7s %7s %7s %7s %6s %9s %11s\n", "move", "games", "white", "draws", "black", "rating",
                "opponents", "performance");
    for (int i = mainSearch.moveTree.treeStart[1]; i < mainSearch.moveTree.treeStart[2]; ++i) {
        const Move m = mainSearch.moveTree.tree[i];
        mainSearch.makeMove(side, m);
        const bool legal = !mainSearch.isAttacked(mainSearch.pos.pieceList[side][0], side ^ 1);
        // The probe looks up the position after the move, so it has to run while the move is on
        // the board; an illegal move is not looked up at all. The answer is kept in a variable so
        // that unmakeMove runs whichever way it turns out.
        const bool found = legal && bookProbe(mainSearch, m.from, m.to, 0, side);
        mainSearch.unmakeMove(side, m);
        if (!found) continue;
        // Slot 0 is used again for every move, so its figures must be printed before the next
        // probe.
        const BookCandidate& c = book.bookCandidates[0];
        mainSearch.moveToText(m.from, m.to, m.flags);
        std::printf("%-6s %7u %7u %7u %7u %6u %9u %11d\n", mainSearch.MoveTexts.form[0], c.total, c.whiteWins, c.draws,
                    c.blackWins, unsigned(c.playerRating), unsigned(c.opponentRating), int(c.performance));
    }
    return 0;
}

uint64_t randomState;
uint32_t nextRandom() {
    // A linear congruential generator whose product wraps modulo 2^64. Its low bits repeat after
    // short periods, so only the top 31 are returned: 0 to 2147483647.
    randomState = randomState * 6364136223846793005ull + 1442695040888963407ull;
    return uint32_t(randomState >> 33);
}

// Random legal games for testing the builder at scale: uniform moves, a
// length of 20 to 120 half-moves (fewer when the game ends), ratings on most
// games, and a result drawn at random.
int runRandom(int argc, char** argv) {
    long games, seed = 1;
    // The seed is parsed only when given and is 1 otherwise. The same GAMES and SEED give the same
    // output.
    if (argc < 4 || !parseCount(argv[3], 1, 100000000, games) ||
        (argc > 4 && !parseCount(argv[4], 0, 0x7FFFFFFF, seed)))
        return bookUsage();
    // Spreads neighbouring seeds far apart; the added constant keeps seed 0 from starting at state
    // 0.
    randomState = uint64_t(seed) * 2862933555777941757ull + 3037000493ull;
    buildBoardTables();
    static const char* results[] = {"1-0", "0-1", "1/2-1/2"};
    std::string text;
    for (long g = 1; g <= games; ++g) {
        mainSearch.setStartPosition();
        mainSearch.pos.ply = 1;
        mainSearch.pos.lastTo = -1;
        mainSearch.moveTree.treeStart[1] = 0;
        // Drawn before a move is played, so it says nothing about the game. The order of the
        // nextRandom calls is part of the output: one call more or less changes everything after
        // it for a given seed.
        const char* result = results[nextRandom() % 3];
        std::printf("[Event \"Random %ld\"]\n[White \"w\"]\n[Black \"b\"]\n[Result \"%s\"]\n", g, result);
        // Seven games in eight get the tag, with a rating from 1800 to 2699. Each colour is drawn
        // separately, so a game may have one rating, both or none.
        if (nextRandom() % 8) std::printf("[WhiteElo \"%u\"]\n", 1800 + nextRandom() % 900);
        if (nextRandom() % 8) std::printf("[BlackElo \"%u\"]\n", 1800 + nextRandom() % 900);
        std::printf("\n");
        text.clear();
        // The remainder runs from 0 to 100, hence 20 to 120 half-moves.
        const int length = 20 + int(nextRandom() % 101);
        int side = White;
        for (int ply = 0; ply < length; ++ply) {
            Move legal[256];
            int n = 0;
            mainSearch.hashMove = 0;
            mainSearch.generateMoves(side);
            // The list is rebuilt at ply 1 for every half-move of the game. Each move is tried and
            // taken back to keep only the legal ones; the bound protects the array, though no
            // chess position reaches 256 legal moves.
            for (int i = mainSearch.moveTree.treeStart[1]; i < mainSearch.moveTree.treeStart[2] && n < 256; ++i) {
                const Move m = mainSearch.moveTree.tree[i];
                mainSearch.makeMove(side, m);
                if (!mainSearch.isAttacked(mainSearch.pos.pieceList[side][0], side ^ 1)) legal[n++] = m;
                mainSearch.unmakeMove(side, m);
            }
            // Checkmate or stalemate ends the game early. This must precede the draw below, which
            // would otherwise divide by zero.
            if (n == 0) break;
            const Move m = legal[nextRandom() % uint32_t(n)];
            char san[16];
            // Written before the move is made, because SAN describes a move from the position it
            // is played in.
            mainSearch.moveToSan(side, m, san);
            // Only White's moves carry a number: ply 0 gives "1. ", ply 2 gives "2. ".
            if (side == White) text += std::to_string(ply / 2 + 1) + ". ";
            text += san;
            // Breaks the line after half-moves 12, 24 and so on, six full moves to a line.
            text += ply % 12 == 11 ? "\n" : " ";
            // This time the move stays on the board. The local side and pos.sideToMove are then
            // switched together so that they keep agreeing.
            mainSearch.makeMove(side, m);
            side ^= 1;
            mainSearch.pos.sideToMove = uint8_t(side);
        }
        // The result closes the move text, as PGN requires, and repeats the Result tag. The empty
        // line separates this game from the next.
        std::printf("%s%s\n\n", text.c_str(), result);
    }
    return 0;
}

}  // namespace

// argv[2] names the subcommand, so each of these reads its own arguments from argv[3] on.
int runBook(int argc, char** argv) {
    if (argc < 3) return bookUsage();
    const char* sub = argv[2];
    if (!std::strcmp(sub, "build")) return runBuild(argc, argv);
    if (!std::strcmp(sub, "show")) return runShow(argc, argv);
    if (!std::strcmp(sub, "random")) return runRandom(argc, argv);
    std::fprintf(stderr, "brennik-tool: unknown book command \"%s\"\n", sub);
    return bookUsage();
}
