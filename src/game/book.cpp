// Opening book lookups and the choice among book moves. Nothing of the book
// is held in memory: each probe is a binary search over the open index file
// and one read of the data file, and any fault in the files (short, unsorted,
// a record number past the data) only means that the move is no candidate.
#include "game/book.h"

#include "board/board.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <ctime>

#include "board/notation.h"
#include "board/position.h"
#include "game/gamelinks.h"
#include "search/driver.h"
#include "search/search.h"
#include "search/searchlinks.h"
#include "search/searchobject.h"
#include "search/searchstate.h"

namespace brennik {

// Looks up the position after a move in the book files, screens it with a short search and makes a
// weighted random choice among the moves that survive. State gathers in the global book: after
// clearBookCandidates, consultBookMove takes one move at a time, has bookProbe fill the next slot
// and keeps or drops it. bookChoice then weighs the list and either prints its head or hands back
// the drawn move's key. RatingTable must be filled by fillRatingTable before the first probe,
// since each candidate's performance is read from it.
BookState book;
int16_t RatingTable[101];

namespace {

constexpr int LastBookPly = 60;      // positions from this half-move on are never looked up
constexpr uint16_t EnglishOpening = 666;  // c2c4

// Assembled byte by byte, so the files read the same whatever the byte order of the machine.
uint32_t get32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t get16(const unsigned char* p) { return uint16_t(p[0] | p[1] << 8); }
void put32(unsigned char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
void put16(unsigned char* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

// Reads n bytes at a record offset; false on any failure, an offset the
// stream cannot address included.
bool readAt(FILE* f, uint64_t offset, unsigned char* out, size_t n) {
    // The offset is tested before the cast to long, which on platforms with a 32-bit long could
    // otherwise wrap to a wrong place in the file.
    if (!f || offset > uint64_t(LONG_MAX)) return false;
    if (std::fseek(f, long(offset), SEEK_SET) != 0) return false;
    return std::fread(out, 1, n, f) == n;
}

// A win counts two halves and a draw one: 3 wins and 2 draws in 10 games give (2 + 6) * 50 / 10 =
// 40. The total must not be zero and must include the wins and draws, which keeps the result
// within 0 to 100, the index range of RatingTable.
int percentage(uint32_t wins, uint32_t draws, uint32_t total) {
    return int((uint64_t(draws) + 2 * uint64_t(wins)) * 50 / total);
}

// The opponents' rating shifted by the table's offset for the score: 40 percent against 2400 gives
// 2400 - 72 = 2328.
int16_t performanceOf(uint32_t wins, uint32_t draws, uint32_t total, uint16_t opponentRating) {
    return int16_t(RatingTable[percentage(wins, draws, total)] + opponentRating);
}

// The exchange ordering of the choice, highest key first.
template <class Key>
void orderCandidates(Key key) {
    const int n = book.bookCandidateCount;
    // Only a strictly greater key swaps, so when all keys are equal the order stays as it was.
    for (int i = 0; i < n - 1; ++i)
        for (int j = i + 1; j < n; ++j)
            if (key(book.bookCandidates[j]) > key(book.bookCandidates[i]))
                std::swap(book.bookCandidates[i], book.bookCandidates[j]);
}

}  // namespace

void encodeBookIndex(unsigned char* out, uint32_t key, int32_t record) {
    put32(out, key);
    put32(out + 4, uint32_t(record));
}

// Writes 24 bytes, the last two as zero padding. The offsets must stay in step with
// decodeBookRecord.
void encodeBookRecord(unsigned char* out, const BookRecord& r) {
    put32(out, r.key);
    put32(out + 4, r.whiteWins);
    put32(out + 8, r.blackWins);
    put32(out + 12, r.draws);
    put16(out + 16, r.whiteRating);
    put16(out + 18, r.blackRating);
    put16(out + 20, r.sideToMove);
    put16(out + 22, 0);
}

BookRecord decodeBookRecord(const unsigned char* in) {
    BookRecord r;
    r.key = get32(in);
    r.whiteWins = get32(in + 4);
    r.blackWins = get32(in + 8);
    r.draws = get32(in + 12);
    r.whiteRating = get16(in + 16);
    r.blackRating = get16(in + 18);
    r.sideToMove = get16(in + 20);
    return r;
}

// The entries themselves stay; they lie beyond the count, and bookProbe overwrites a slot before
// it is counted again.
void clearBookCandidates() {
    book.bookCandidateCount = 0;
    book.goodCandidateFound = 0;
    book.fromBook = 0;
}

bool bookGateOpen(Search& search, int mode) {
    const int G = search.pos.gameCount;
    if (search.driver.iterationDepth != 0 || G >= LastBookPly || *gameLinks.fromStartPosition != 1) return false;
    // The book's files describe standard chess.
    if (search.pos.chess960) return false;
    if (*searchLinks.analyzeMode && mode != ModeBook) return false;
    if (!*gameLinks.bookEnabled) return false;
    // Once the engine has left the book it stays out.
    return !(G >= 3 && search.gameHistory[G - 1].fromBook == 0 && search.gameHistory[G - 2].fromBook == 0);
}

// Expects the move to be already made on search.pos, as it looks up that position's lock; side is
// the player who made it. The slot is written only after the file checks pass, and the count is
// left to the caller.
int bookProbe(Search& search, int from, int to, int slot, int side) {
    if (slot < 0 || slot >= MaxBookCandidates) return 0;
    const uint32_t lock = search.pos.hashLock;
    unsigned char buf[BookDataRecordSize];
    // Signed bounds let an empty index give hi = -1, which skips the loop.
    int64_t lo = 0, hi = int64_t(*gameLinks.bookIndexCount) - 1;
    int32_t record = -1;
    bool found = false;
    while (lo <= hi) {
        const int64_t mid = (lo + hi) / 2;
        if (!readAt(*gameLinks.bookIndex, uint64_t(mid) * BookIndexRecordSize, buf, BookIndexRecordSize)) return 0;
        const uint32_t key = get32(buf);
        if (key < lock) {
            lo = mid + 1;
        } else if (key > lock) {
            hi = mid - 1;
        } else {
            record = int32_t(get32(buf + 4));
            found = true;
            break;
        }
    }
    // A negative record number would turn into a huge unsigned offset below.
    if (!found || record < 0) return 0;
    if (!readAt(*gameLinks.bookData, uint64_t(record) * BookDataRecordSize, buf, BookDataRecordSize)) return 0;
    const BookRecord r = decodeBookRecord(buf);
    // The data record repeats the key, so an index entry that points at the wrong record is caught
    // here. Its side to move is the opponent of the player who made the move.
    if (r.key != lock || r.sideToMove != uint16_t(side ^ 1)) return 0;

    BookCandidate& c = book.bookCandidates[slot];
    // The sum is taken in 64 bits: counts that do not fit 32 bits are no
    // candidate rather than a wrapped total.
    const uint64_t total = uint64_t(r.whiteWins) + r.blackWins + r.draws;
    if (total == 0 || total > UINT32_MAX) return 0;
    c.moveKey = int16_t(moveKeyOf(from, to));
    c.whiteWins = r.whiteWins;
    c.blackWins = r.blackWins;
    c.draws = r.draws;
    c.total = uint32_t(total);
    c.playerRating = side == White ? r.whiteRating : r.blackRating;
    c.opponentRating = side == White ? r.blackRating : r.whiteRating;
    const uint32_t wins = side == White ? r.whiteWins : r.blackWins;
    c.performance = performanceOf(wins, r.draws, c.total, c.opponentRating);
    c.selected = 0;
    c.scoreDiff = 0;
    c.weight = 0;
    return 1;
}

void consultBookMove(Search& search, int side, int from, int to, int rootEval) {
    const int slot = book.bookCandidateCount;
    // Further candidates than the list holds are dropped.
    if (slot >= MaxBookCandidates) return;
    if (!bookProbe(search, from, to, slot, side)) return;
    book.bookCandidateCount = slot + 1;

    // A shallow check that the move does not lose material.
    search.pos.ply = 2;
    search.searchValues.rootThreshold[1] = int16_t(rootEval - 75);
    search.searchValues.rootThreshold[0] = int16_t(-75 - rootEval);
    search.searchValues.firstRootMove = 1;
    search.searchState.extensionLimit = int8_t(search.driver.iterationDepth + 4);
    // The search runs from the opponent's view, so window and result are negated; v is the mover's
    // score, looked for within 150 of rootEval.
    const int v = -search.search(side ^ 1, 0, -(rootEval + 150), -(rootEval - 150), 0, 0);
    search.pos.ply = 1;
    // Both conditions must hold for a rejection. With rootEval 100 a v of 20 stays in the list
    // despite the loss of 80, while with rootEval 0 a v of -50 is dropped.
    if (v <= -50 && v <= rootEval - 30) {
        book.bookCandidateCount = slot;
        return;
    }
    BookCandidate& c = book.bookCandidates[slot];
    c.scoreDiff = int16_t(v - rootEval);
    // Once set, this flag makes weighBookCandidates halve the weight of moves that lose more than
    // 20.
    if (c.scoreDiff >= -20) book.goodCandidateFound = 1;
    book.fromBook = 1;
}

void weighBookCandidates() {
    const int n = book.bookCandidateCount;
    BookCandidate* cs = book.bookCandidates;
    std::srand(unsigned(std::time(nullptr)));

    uint64_t totalGames = 0;
    int64_t performanceSum = 0;
    for (int i = 0; i < n; ++i) {
        totalGames += cs[i].total;
        performanceSum += int64_t(cs[i].total) * cs[i].performance;
    }
    if (totalGames == 0) totalGames = 1;
    const int64_t avg = performanceSum / int64_t(totalGames);
    // Moves with under one percent of the games get no weight; below 100 games in all the
    // threshold is 0 and excludes nothing.
    const uint64_t threshold = totalGames / 100;

    int weightSum = 0;
    for (int i = 0; i < n; ++i) {
        BookCandidate& c = cs[i];
        if (c.total < threshold) {
            c.weight = 0;
            continue;
        }
        if (uint16_t(c.moveKey) == EnglishOpening && c.scoreDiff < -55 && book.goodCandidateFound) {
            c.weight = 0;
        } else {
            // With performance 2450, average 2400 and scoreDiff -30, w is 50 - 30 + 100 = 120; 400
            // of 1000 games make that a weight of 48. The clamp also keeps w from being negative,
            // which the unsigned division by totalGames would turn into a huge number.
            int64_t w = c.performance - avg + std::min<int>(c.scoreDiff, 0) + 100;
            w = std::clamp<int64_t>(w, 0, 200);
            c.weight = int16_t(w * c.total / totalGames);
        }
        // The weight limits keep a raised weight at 99 or less. A weight of 85 with scoreDiff 50
        // misses the first bonus but still takes the second, giving 95.
        if (c.scoreDiff < -20 && book.goodCandidateFound)
            c.weight = int16_t(c.weight / 2);
        else if (c.scoreDiff > 40 && c.weight < 80)
            c.weight = int16_t(c.weight + 20);
        else if (c.scoreDiff > 20 && c.weight < 90)
            c.weight = int16_t(c.weight + 10);
        weightSum += c.weight;
    }

    orderCandidates([](const BookCandidate& c) { return c.weight; });

    // Draws r from 1 to weightSum; the first entry whose running sum reaches r wins. Weights 48
    // and 30 with r = 50 select the second. As r is at least 1, an entry of weight 0 is never
    // selected, and if all weights are 0 none is.
    const int r = (std::rand() % 32768) % std::max(weightSum, 1) + 1;
    int running = 0;
    for (int i = 0; i < n; ++i) {
        running += cs[i].weight;
        if (running >= r) {
            cs[i].selected = 1;
            break;
        }
    }
}

// Brings the drawn move to the front; with nothing selected the order by weight stands.
void orderBookCandidatesBySelection() {
    orderCandidates([](const BookCandidate& c) { return c.selected; });
}

void printBookCandidate(Search& search, int side) {
    if (book.bookCandidateCount == 0) return;
    uint64_t totalGames = 0;
    for (int i = 0; i < book.bookCandidateCount; ++i) totalGames += book.bookCandidates[i].total;
    if (totalGames == 0) totalGames = 1;
    const BookCandidate& c = book.bookCandidates[0];
    const uint16_t key = uint16_t(c.moveKey);
    // The key holds the origin square above the low six bits and the target in them: 666 gives 10
    // (c2) and 26 (c4).
    search.moveToText((key >> 6) & 63, key & 63, 0);
    const uint32_t wins = side == White ? c.whiteWins : c.blackWins;
    const uint32_t losses = side == White ? c.blackWins : c.whiteWins;
    std::printf(
        "\tThis position was found in %5d games.\n\tSuggested move ( %s ) was played in %5d games by players\n"
        "\twith an average rating of %4d ELO (opponents: %4d ELO).\n"
        "\t%s scores %4d+ %4d= %4d- (= %2d%%, performance %4d ELO).\n"
        "\tBrennik would play the move with a probability of %2d%%.\n\n",
        int(totalGames), search.MoveTexts.form[0], int(c.total), int(c.playerRating), int(c.opponentRating),
        side == White ? "White" : "Black", int(wins), int(c.draws), int(losses), percentage(wins, c.draws, c.total),
        int(c.performance), int(c.weight));
}

// A set fromBook means at least one candidate was kept, so entry 0 is valid. In ModeBook the
// heaviest candidate is printed, not the drawn one, and key is left untouched.
bool bookChoice(Search& search, int mode, int side, uint16_t& key) {
    if (!book.fromBook) return false;
    weighBookCandidates();
    if (mode == ModeBook) {
        printBookCandidate(search, side);
        return true;
    }
    orderBookCandidatesBySelection();
    key = uint16_t(book.bookCandidates[0].moveKey);
    return true;
}

void fillRatingTable() {
    static const int16_t upper[50] = {7,   14,  21,  29,  36,  43,  50,  57,  65,  72,  80,  87,  95,
                                      102, 110, 117, 125, 133, 141, 149, 158, 166, 175, 184, 193, 202,
                                      211, 220, 230, 240, 251, 262, 273, 284, 296, 309, 322, 336, 351,
                                      366, 383, 401, 422, 444, 470, 501, 538, 589, 677, 874};
    RatingTable[50] = 0;
    for (int p = 51; p <= 100; ++p) {
        // One half of the table serves both: 51 percent gives +7 and 49 percent -7, up to 874
        // either way at 100 and 0.
        RatingTable[p] = upper[p - 51];
        RatingTable[100 - p] = int16_t(-upper[p - 51]);
    }
}

}  // namespace brennik
