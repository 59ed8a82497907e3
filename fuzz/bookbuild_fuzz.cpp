// Fuzz target: the book builder with arbitrary PGN text, on the path of
// "brennik-tool book build" with positions up to half-move 12. The build
// must end and succeed; every game is used or skipped with a message; every
// move read from SAN is legal and the board stays consistent; the files are
// whole records, the index strictly sorted by key with every entry naming
// the data record of that key, and no temporary file is left. The engine's
// reader then finds the start position once per game used, and the
// positions after White's first moves exactly when the book holds more than
// the start.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "board/attack.h"
#include "board/board.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/position.h"
#include "board/san.h"
#include "board/setup.h"
#include "fuzz_engine.h"
#include "game/book.h"
#include "game/bookbuild.h"
#include "game/pgnreader.h"
#include "shell/mainsearch.h"
#include "shell/startup.h"

namespace {

using namespace brennik;

constexpr int BookPlies = 12;

uint32_t little32(const std::string& s, size_t at) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data() + at);
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

std::string readAll(FILE* f) {
    std::string text;
    std::rewind(f);
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
    return text;
}

uint64_t skippedLines(const std::string& messages) {
    static const char Prefix[] = "games.pgn: game ";
    uint64_t n = 0;
    for (size_t at = 0; at < messages.size();) {
        size_t end = messages.find('\n', at);
        if (end == std::string::npos) end = messages.size();
        const std::string line = messages.substr(at, end - at);
        if (line.rfind(Prefix, 0) == 0 && line.find(" skipped: ") != std::string::npos) ++n;
        at = end + 1;
    }
    return n;
}

// A move of the generator's list for side, with the same squares and
// promotion, that does not leave side's king attacked.
bool legalMove(int side, const Move& m) {
    constexpr uint32_t Promotion = FlagPromotion | FlagPromoKind;
    // At the ply the SAN reader generated at: its list is no longer needed.
    mainSearch.moveTree.treeStart[1] = 0;
    mainSearch.generateMoves(side);
    bool legal = false;
    for (int i = mainSearch.moveTree.treeStart[1]; i < mainSearch.moveTree.treeStart[2] && !legal; ++i) {
        const Move g = mainSearch.moveTree.tree[i];
        if (g.from != m.from || g.to != m.to || (g.flags & Promotion) != (m.flags & Promotion)) continue;
        mainSearch.makeMove(side, g);
        legal = !mainSearch.isAttacked(mainSearch.pos.pieceList[side][0], side ^ 1);
        mainSearch.unmakeMove(side, g);
    }
    return legal;
}

// The games replayed as the builder replays them: every move the SAN
// reader finds must be a legal move of its position; the first it does not
// find ends the game, as it makes the builder skip it.
void requireLegalReplays() {
    FILE* f = std::fopen("games.pgn", "rb");
    fuzz::require(f != nullptr, "the games can be read again");
    PgnReader reader(f);
    PgnGame game;
    while (reader.next(game)) {
        if (game.setUp) continue;
        mainSearch.setStartPosition();
        mainSearch.pos.ply = 1;
        mainSearch.pos.lastTo = -1;
        mainSearch.moveTree.treeStart[1] = 0;
        int side = White;
        for (size_t i = 0; i < game.moves.size() && i < size_t(CheckedGamePlies); ++i) {
            Move m;
            if (mainSearch.findSanMove(side, game.moves[i].c_str(), m) != SanResult::Found) break;
            fuzz::require(legalMove(side, m), "a move read from SAN is legal");
            mainSearch.makeMove(side, m);
            side ^= 1;
            mainSearch.pos.sideToMove = uint8_t(side);
        }
        fuzz::checkEngineState();
    }
    std::fclose(f);
}

// The files as the reader needs them; answers the record count.
uint64_t requireWellFormed(const std::string& ind, const std::string& dat, const BookBuildSummary& s) {
    fuzz::require(ind.size() % BookIndexRecordSize == 0 && dat.size() % BookDataRecordSize == 0,
                  "both files are whole records");
    const uint64_t n = ind.size() / BookIndexRecordSize;
    fuzz::require(dat.size() / BookDataRecordSize == n, "one data record per index entry");
    fuzz::require(n == s.positionsWritten && ind.size() == s.indexBytes && dat.size() == s.dataBytes,
                  "the summary tells the files' sizes");
    fuzz::require(s.positionsWritten <= s.positionsSeen, "no more positions written than seen");
    for (uint64_t i = 0; i < n; ++i) {
        const uint32_t key = little32(ind, i * BookIndexRecordSize);
        const int32_t record = int32_t(little32(ind, i * BookIndexRecordSize + 4));
        if (i > 0) fuzz::require(little32(ind, (i - 1) * BookIndexRecordSize) < key, "keys strictly ascending");
        fuzz::require(record >= 0 && uint64_t(record) < n, "an index entry names a record of the data file");
        const BookRecord r =
            decodeBookRecord(reinterpret_cast<const unsigned char*>(dat.data()) + uint64_t(record) * BookDataRecordSize);
        fuzz::require(r.key == key, "the record holds its entry's key");
        fuzz::require(r.sideToMove == White || r.sideToMove == Black, "a side to move");
        const uint64_t games = uint64_t(r.whiteWins) + r.blackWins + r.draws;
        fuzz::require(games >= 1 && games <= s.gamesUsed, "every position from the games used");
    }
    return n;
}

// The engine's reader on the new book: the start position (probed as the
// position a black move would have led to) counts every game used; the
// positions after White's first moves count the games that have a move.
void requireReadable(const BookBuildSummary& s) {
    fuzz::openBookFiles();
    fuzz::require(startup.bookIndexCount == s.positionsWritten, "an index entry a position");
    mainSearch.setStartPosition();
    mainSearch.pos.ply = 1;
    mainSearch.pos.lastTo = -1;
    mainSearch.moveTree.treeStart[1] = 0;
    const int found = bookProbe(mainSearch, 0, 0, 0, Black);
    fuzz::require(found == (s.gamesUsed > 0 ? 1 : 0), "the start position is in the book of every game used");
    if (found) fuzz::require(book.bookCandidates[0].total == s.gamesUsed, "the start counts each game once");
    uint64_t afterFirstMove = 0;
    mainSearch.generateMoves(White);
    for (int i = mainSearch.moveTree.treeStart[1]; i < mainSearch.moveTree.treeStart[2]; ++i) {
        const Move m = mainSearch.moveTree.tree[i];
        mainSearch.makeMove(White, m);
        if (!mainSearch.isAttacked(mainSearch.pos.pieceList[White][0], Black) &&
            bookProbe(mainSearch, m.from, m.to, 1, White))
            afterFirstMove += book.bookCandidates[1].total;
        mainSearch.unmakeMove(White, m);
    }
    fuzz::require(afterFirstMove <= s.gamesUsed, "no more first moves than games");
    fuzz::require((afterFirstMove > 0) == (s.positionsWritten > 1), "the first moves of the games are in the book");
    fuzz::closeBookFiles();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::prepareBoardProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::writeFile("games.pgn", std::string(reinterpret_cast<const char*>(data), size));
    // The board the check below sees when no game gets as far as a replay.
    mainSearch.setStartPosition();
    BookBuildOptions options;
    options.plies = BookPlies;
    options.files = {"games.pgn"};
    options.progressEvery = 2;
    BookBuildSummary s;
    FILE* messages = std::tmpfile();
    fuzz::require(messages != nullptr, "a message file");
    fuzz::require(buildBook(options, s, messages), "the book is written");
    const std::string text = readAll(messages);
    std::fclose(messages);

    fuzz::require(s.gamesRead == s.gamesUsed + s.gamesSkipped, "every game used or skipped");
    fuzz::require(skippedLines(text) == s.gamesSkipped, "a message for every game skipped");
    fuzz::checkEngineState();
    requireWellFormed(fuzz::readFile("BRbook.ind"), fuzz::readFile("BRbook.dat"), s);
    fuzz::require(fuzz::workingFiles() == 3, "the PGN and the two book files, no temporary file");
    requireReadable(s);
    requireLegalReplays();
    fuzz::removeFile("BRbook.ind");
    fuzz::removeFile("BRbook.dat");
    return 0;
}
