// Fuzz target: the opening book as the engine reads it. The first two bytes
// give the length of BRbook.ind (little-endian, cut to what follows), the
// next bytes are that file and the rest is BRbook.dat. The book is then
// consulted for a few positions of a game from the start, both sides to
// move: every legal root move probed on its own, then the whole choice of
// "bk" (gate, probes, check search, weights, draw and listing) and the
// ordering by the draw that a game move uses. Every candidate must come
// from a whole index entry that names a whole data record of its position,
// the list stays within its table, the move chosen is legal, and the board
// and both files are as they were.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "board/attack.h"
#include "board/board.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/position.h"
#include "board/san.h"
#include "board/setup.h"
#include "eval/pawntable.h"
#include "eval/scoretable.h"
#include "fuzz_engine.h"
#include "game/book.h"
#include "game/learning.h"
#include "search/driver.h"
#include "search/hashtable.h"
#include "search/searchstate.h"
#include "shell/config.h"
#include "shell/mainsearch.h"
#include "shell/polling.h"
#include "shell/protocol.h"
#include "shell/startup.h"
#include "shell/usermove.h"

namespace {

using namespace brennik;

// Games from the start that the book is asked about: white and black to
// move, after moves the book played (so the gate stays open).
const char* const Openings[] = {"", "e4", "e4 c5 Nf3", "d4 Nf6 c4 e6", "e4 e5 Nf3 Nc6 Bb5 a6 Ba4 Nf6 O-O Be7 Re1"};

std::string indexFile, dataFile;

bool samePosition(const Position& a, const Position& b) {
    return std::memcmp(a.piece, b.piece, sizeof a.piece) == 0 && std::memcmp(a.color, b.color, sizeof a.color) == 0 &&
           a.sideToMove == b.sideToMove && a.hashKey == b.hashKey && a.hashLock == b.hashLock &&
           a.gameCount == b.gameCount;
}

void playOpening(const char* line) {
    mainSearch.setStartPosition();
    mainSearch.pos.ply = 1;
    mainSearch.pos.lastTo = -1;
    int side = White;
    std::string text(line);
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        Move m;
        fuzz::require(mainSearch.findSanMove(side, text.substr(at, end - at).c_str(), m) == SanResult::Found,
                      "an opening move");
        mainSearch.makeMove(side, m);
        mainSearch.gameHistory[mainSearch.pos.gameCount].fromBook = 1;
        side ^= 1;
        mainSearch.pos.sideToMove = uint8_t(side);
        at = end + 1;
    }
}

// The legal moves of side, each made and taken back.
std::vector<Move> legalMoves(int side) {
    std::vector<Move> legal;
    mainSearch.pos.ply = 1;
    mainSearch.moveTree.treeStart[1] = 0;
    mainSearch.generateMoves(side);
    for (int i = mainSearch.moveTree.treeStart[1]; i < mainSearch.moveTree.treeStart[2]; ++i) {
        const Move m = mainSearch.moveTree.tree[i];
        mainSearch.makeMove(side, m);
        if (!mainSearch.isAttacked(mainSearch.pos.pieceList[side][0], side ^ 1)) legal.push_back(m);
        mainSearch.unmakeMove(side, m);
    }
    return legal;
}

const Move* moveWithKey(const std::vector<Move>& legal, uint16_t key) {
    for (const Move& m : legal)
        if (moveKeyOf(m.from, m.to) == key) return &m;
    return nullptr;
}

uint32_t little32(const std::string& s, size_t at) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data() + at);
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Whether some whole index entry with the position's key names a whole data
// record of that position, with the counts the candidate holds: the only
// place the probe may have taken it from.
bool fromTheFiles(const BookCandidate& c, uint32_t lock, int side) {
    for (size_t at = 0; at + BookIndexRecordSize <= indexFile.size(); at += BookIndexRecordSize) {
        if (little32(indexFile, at) != lock) continue;
        const int32_t record = int32_t(little32(indexFile, at + 4));
        if (record < 0 || (uint64_t(record) + 1) * BookDataRecordSize > dataFile.size()) continue;
        const BookRecord r = decodeBookRecord(
            reinterpret_cast<const unsigned char*>(dataFile.data()) + uint64_t(record) * BookDataRecordSize);
        if (r.key == lock && r.sideToMove == uint16_t(side ^ 1) && r.whiteWins == c.whiteWins &&
            r.blackWins == c.blackWins && r.draws == c.draws &&
            uint64_t(c.total) == uint64_t(r.whiteWins) + r.blackWins + r.draws && c.total != 0)
            return true;
    }
    return false;
}

// The candidate's move made: its position must be where the files hold it.
void requireFromTheFiles(const BookCandidate& c, const std::vector<Move>& legal, int side) {
    const Move* m = moveWithKey(legal, uint16_t(c.moveKey));
    fuzz::require(m != nullptr, "a candidate is a legal move");
    mainSearch.makeMove(side, *m);
    const uint32_t lock = mainSearch.pos.hashLock;
    mainSearch.unmakeMove(side, *m);
    fuzz::require(fromTheFiles(c, lock, side), "a candidate comes from a whole record of its position");
}

// Every legal move probed on its own, each into a slot of its own.
void probeEveryMove(int side, const std::vector<Move>& legal) {
    int slot = 0;
    for (const Move& m : legal) {
        mainSearch.makeMove(side, m);
        const uint32_t lock = mainSearch.pos.hashLock;
        const int found = bookProbe(mainSearch, m.from, m.to, slot, side);
        mainSearch.unmakeMove(side, m);
        fuzz::require(found == 0 || found == 1, "a probe answers 0 or 1");
        if (found) {
            const BookCandidate& c = book.bookCandidates[slot];
            fuzz::require(uint16_t(c.moveKey) == moveKeyOf(m.from, m.to), "the candidate is the probed move");
            fuzz::require(fromTheFiles(c, lock, side), "a probe reads a whole record of its position");
        }
        slot = (slot + 1) % MaxBookCandidates;
    }
}

// "bk": the gate, the probes with their check search, the weights and the
// listing; then the ordering by the draw that a game move plays from.
void chooseAsTheEngine(int side, const std::vector<Move>& legal) {
    mainSearch.driver.iterationDepth = 0;
    mainSearch.driver.maxDepth = fuzz::DepthLimit;
    mainSearch.nextPoll = 0xFFFFFFFFu;
    mainSearch.selectMove(side, ModeBook);
    fuzz::require(book.bookCandidateCount >= 0 && book.bookCandidateCount <= MaxBookCandidates,
                  "candidates within their table");
    fuzz::require(book.bookCandidateCount <= int(legal.size()), "at most one candidate a legal move");
    for (int i = 0; i < book.bookCandidateCount; ++i) requireFromTheFiles(book.bookCandidates[i], legal, side);
    if (book.fromBook) {
        orderBookCandidatesBySelection();
        fuzz::require(moveWithKey(legal, uint16_t(book.bookCandidates[0].moveKey)) != nullptr,
                      "the chosen move is legal");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::prepareBoardProcess();
    fuzz::require(allocateHashTables(0xFFF) && allocateScoreTable(4099) && mainSearch.allocatePawnTable(),
                  "small tables");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const std::string bytes(reinterpret_cast<const char*>(data) + 2, size - 2);
    const size_t indexLength = std::min<size_t>(size_t(data[0] | data[1] << 8), bytes.size());
    indexFile = bytes.substr(0, indexLength);
    dataFile = bytes.substr(indexLength);
    fuzz::writeFile("BRbook.ind", indexFile);
    fuzz::writeFile("BRbook.dat", dataFile);

    // Opened as start-up opens them.
    fuzz::resetEngineState();
    fuzz::openBookFiles();
    engineOptions.learningEnabled = 0;
    engineOptions.logEnabled = 0;
    gameStatus.fromStartPosition = 1;
    static const uint8_t NoInput[] = {0};
    fuzz::setInput(NoInput, 0);

    clearHashTable();
    clearScoreTable();
    mainSearch.clearPawnTable();
    for (const char* opening : Openings) {
        playOpening(opening);
        const int side = mainSearch.pos.sideToMove;
        const Position before = mainSearch.pos;
        const std::vector<Move> legal = legalMoves(side);
        clearBookCandidates();
        probeEveryMove(side, legal);
        fuzz::require(samePosition(mainSearch.pos, before), "probing leaves the board alone");
        chooseAsTheEngine(side, legal);
        fuzz::require(samePosition(mainSearch.pos, before), "the choice leaves the board alone");
        fuzz::checkEngineState();
    }

    fuzz::closeBookFiles();
    fuzz::require(fuzz::readFile("BRbook.ind") == indexFile && fuzz::readFile("BRbook.dat") == dataFile,
                  "reading the book leaves its files alone");
    fuzz::require(fuzz::workingFiles() == 2, "reading the book writes no other file");
    return 0;
}
