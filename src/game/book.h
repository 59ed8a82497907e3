// The opening book: game statistics per position in BRbook.ind (sorted keys)
// and BRbook.dat (counts and ratings), looked up for the position each legal
// root move leads to. Accepted root moves are weighted by their results,
// their check search and their popularity, and one is drawn at random.
#pragma once

#include <cstdint>
#include <cstdio>

namespace brennik {

class Search;

// On-disk record sizes, both files little-endian.
constexpr int BookIndexRecordSize = 8;
constexpr int BookDataRecordSize = 24;

struct BookCandidate {
    int16_t moveKey;
    uint32_t whiteWins, blackWins, draws;
    uint32_t total;
    uint16_t playerRating;    // the side playing the root move
    uint16_t opponentRating;
    int16_t selected;
    int16_t scoreDiff;        // check search minus the root evaluation
    int16_t performance;
    int16_t weight;
};

constexpr int MaxBookCandidates = 64;

struct BookState {
    BookCandidate bookCandidates[MaxBookCandidates];
    int bookCandidateCount = 0;
    uint8_t goodCandidateFound = 0;  // an accepted candidate with scoreDiff >= -20
    uint8_t fromBook = 0;            // some candidate was accepted
};

extern BookState book;

// Rating difference for a percentage score 0..100, filled at start-up and
// read-only after.
extern int16_t RatingTable[101];
void fillRatingTable();

// One decoded data record.
struct BookRecord {
    uint32_t key;
    uint32_t whiteWins, blackWins, draws;
    uint16_t whiteRating, blackRating;
    uint16_t sideToMove;
};

// Little-endian packing, the same on every machine.
void encodeBookIndex(unsigned char* out, uint32_t key, int32_t record);
void encodeBookRecord(unsigned char* out, const BookRecord& r);
BookRecord decodeBookRecord(const unsigned char* in);

// Start of every search: no candidates, both flags clear.
void clearBookCandidates();

// With the root move made: may the book be consulted for it?
bool bookGateOpen(Search& search, int mode);

// With root move from-to of side made: fills bookCandidates[slot] from the
// book entry of the current position. 1 on success, 0 when the position is
// not in the book (or the files give nothing usable).
int bookProbe(Search& search, int from, int to, int slot, int side);

// With the root move made (its captureMark set): probes, and runs the check
// search on a found candidate, which keeps it or drops it again.
void consultBookMove(Search& search, int side, int from, int to, int rootEval);

// Weights, orders and draws among the accepted candidates (the choice
// itself, without output). side is the side the book plays for.
void weighBookCandidates();

// After the draw: the drawn candidate first (the weight order stands when
// none was drawn).
void orderBookCandidatesBySelection();

// The listing of "bk": the statistics of the first (best-weighted) candidate.
void printBookCandidate(Search& search, int side);

// The book's choice at the root, for side: false when no candidate was
// accepted. In mode 3 ("bk") it prints the listing; otherwise it orders the
// candidates by the draw and answers the drawn move's key.
bool bookChoice(Search& search, int mode, int side, uint16_t& key);

}  // namespace brennik
