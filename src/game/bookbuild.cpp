// The book builder. Games are read one at a time and replayed on the
// engine's own board; only the statistics of distinct positions are kept, so
// memory grows with the positions and not with the size of the input.
#include "game/bookbuild.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <memory>

#include "board/board.h"
#include "board/makemove.h"
#include "board/position.h"
#include "board/san.h"
#include "board/setup.h"
#include "game/book.h"
#include "game/pgnreader.h"

namespace brennik {

namespace {

// Statistics of one position. The position is told apart from others by a
// 64-bit key of its own (placement and side to move); hashLock, the key of
// the book, may be shared by different positions.
struct PositionStats {
    // Zobrist-style key from positionId. It alone decides whether two positions are the same
    // entry; lock takes no part in that comparison.
    uint64_t id;
    // The board's hashLock when the position was first met. Later visits with the same id leave it
    // as it is.
    uint32_t lock;
    uint32_t lastGame;  // the game that counted last, so a repetition counts once
    uint32_t whiteWins, blackWins, draws;
    // Games in which that side had a rating, counted apart from the results because a game without
    // one still counts its result. These are the divisors for the averages.
    uint32_t whiteRated, blackRated;
    uint64_t whiteRatingSum, blackRatingSum;
    uint8_t side;

    // Widened before adding, so that three large 32-bit counts cannot wrap.
    uint64_t games() const { return uint64_t(whiteWins) + blackWins + draws; }
};

// Open-addressing hash table over a deque. A slot holds the entry's index plus one, with 0 meaning
// free, so growing rebuilds only the slots while the entries stay where they are.
class PositionTable {
public:
    // The number of slots must stay a power of two, since mask_ (slots minus one) replaces the
    // modulo in slotOf and in the probing.
    PositionTable() : slots_(1u << 16, 0), mask_((1u << 16) - 1) {}

    // Answers the entry for id, creating it with zero counts when it is new. The probe ends
    // because at least half the slots stay free. A new entry has lastGame 0, which matches no
    // game, as game numbers start at 1.
    PositionStats& find(uint64_t id, uint32_t lock, uint8_t side) {
        uint32_t s = slotOf(id);
        while (slots_[s] != 0) {
            PositionStats& e = entries_[slots_[s] - 1];
            if (e.id == id) return e;
            s = (s + 1) & mask_;
        }
        // The deque keeps references to existing elements valid when appending at the end, which a
        // vector would not do.
        entries_.push_back(PositionStats{id, lock, 0, 0, 0, 0, 0, 0, 0, 0, side});
        slots_[s] = uint32_t(entries_.size());
        // Doubling happens once more than half the slots are taken: the 32769th entry takes 65536
        // slots to 131072.
        if (entries_.size() * 2 > slots_.size()) grow();
        return entries_.back();
    }

    std::deque<PositionStats>& entries() { return entries_; }

private:
    // Folds the upper half of the key into the lower, so that all 64 bits can influence the slot.
    uint32_t slotOf(uint64_t id) const { return uint32_t(id ^ (id >> 32)) & mask_; }

    void grow() {
        slots_.assign(slots_.size() * 2, 0);
        mask_ = uint32_t(slots_.size() - 1);
        for (uint32_t i = 0; i < entries_.size(); ++i) {
            // Ids in entries_ are distinct, so the first free slot will do and no comparison is
            // needed.
            uint32_t s = slotOf(entries_[i].id);
            while (slots_[s] != 0) s = (s + 1) & mask_;
            slots_[s] = i + 1;
        }
    }

    std::deque<PositionStats> entries_;
    std::vector<uint32_t> slots_;
    uint32_t mask_;
};

// Indexed by colour, piece kind and square, as board.pos.color and board.pos.piece give them. They
// must be filled by buildPlacementKeys before the first positionId.
uint64_t PlacementKeys[2][7][64];
uint64_t BlackToMoveKey;

// The SplitMix64 generator: state advances by a fixed odd step and the mixed value is returned.
uint64_t splitMix(uint64_t& state) {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

void buildPlacementKeys() {
    // A fixed seed gives the same ids in every run, so the tie-break on id in the final sort also
    // comes out the same.
    uint64_t state = 20260101;
    for (auto& colour : PlacementKeys)
        for (auto& kind : colour)
            for (auto& key : kind) key = splitMix(state);
    BlackToMoveKey = splitMix(state);
}

// Computed from scratch over the whole board. Castling rights and the en passant square are not
// part of it, so positions that differ only in those share one entry.
uint64_t positionId(const Board& board, int side) {
    uint64_t id = side == Black ? BlackToMoveKey : 0;
    for (int s = 0; s < 64; ++s)
        if (board.pos.color[s] != Empty) id ^= PlacementKeys[board.pos.color[s]][board.pos.piece[s]][s];
    return id;
}

// One position passed during a replay, held back until the whole game has proved usable.
struct Seen {
    uint64_t id;
    uint32_t lock;
    uint8_t side;
};

enum class Outcome { WhiteWins, BlackWins, Draw, None };

// Any other result text, "*" or an empty one included, gives None, and buildBook skips the game.
Outcome outcomeOf(const std::string& result) {
    if (result == "1-0") return Outcome::WhiteWins;
    if (result == "0-1") return Outcome::BlackWins;
    if (result == "1/2-1/2") return Outcome::Draw;
    return Outcome::None;
}

// Replays the game, collecting the positions after half-moves 0..plies.
// Answers an empty text, or why the game cannot be used.
std::string replay(Board& board, const PgnGame& game, int plies, std::vector<Seen>& seen) {
    // The board and this list are reused from game to game, so both start afresh here, even after
    // a replay that broke off in the middle.
    seen.clear();
    board.setStartPosition();
    board.pos.ply = 1;
    board.pos.lastTo = -1;
    board.moveTree.treeStart[1] = 0;
    int side = White;
    seen.push_back({positionId(board, side), board.pos.hashLock, uint8_t(side)});
    // Moves beyond plies are still replayed up to this limit: an illegal move 100 rejects the game
    // although only the first 60 half-moves would count.
    const size_t checked = std::min<size_t>(game.moves.size(), CheckedGamePlies);
    for (size_t i = 0; i < checked; ++i) {
        Move m;
        const SanResult r = board.findSanMove(side, game.moves[i].c_str(), m);
        if (r != SanResult::Found) {
            const char* what = r == SanResult::Unreadable ? "unreadable" : r == SanResult::Illegal ? "illegal" : "ambiguous";
            // Turns the half-move index into a move number: i = 4 gives "3. " for White and i = 5
            // gives "3... " for Black.
            return std::string(what) + " move " + std::to_string(i / 2 + 1) + (i % 2 ? "... " : ". ") +
                   game.moves[i];
        }
        board.makeMove(side, m);
        side ^= 1;
        board.pos.sideToMove = uint8_t(side);
        // Index i is the half-move just made, counted from 0. With plies at 60 the last position
        // stored follows i = 59, which makes 61 with the starting one.
        if (int(i) < plies) seen.push_back({positionId(board, side), board.pos.hashLock, uint8_t(side)});
    }
    return "";
}

// Adds one game to an entry. A rating of 0 or less is left out of both the sum and its count, so
// that unrated games do not pull the average down.
void count(PositionStats& e, Outcome outcome, const PgnGame& game) {
    if (outcome == Outcome::WhiteWins) ++e.whiteWins;
    if (outcome == Outcome::BlackWins) ++e.blackWins;
    if (outcome == Outcome::Draw) ++e.draws;
    if (game.whiteElo > 0) {
        ++e.whiteRated;
        e.whiteRatingSum += uint64_t(game.whiteElo);
    }
    if (game.blackElo > 0) {
        ++e.blackRated;
        e.blackRatingSum += uint64_t(game.blackElo);
    }
}

// Rounds down and caps at the 16-bit field of the record: 2400 and 2501 give 4901 / 2 = 2450.
// Without any rated game the answer is 0.
uint16_t averageRating(uint64_t sum, uint32_t n) {
    if (n == 0) return 0;
    return uint16_t(std::min<uint64_t>(sum / n, 65535));
}

// An empty dir gives the bare name, and a closing slash is not doubled.
std::string joinPath(const std::string& dir, const char* name) {
    if (dir.empty()) return name;
    return dir.back() == '/' ? dir + name : dir + "/" + name;
}

// Writes both files through temporary names; false with a message on any
// failure, removing what it wrote.
bool writeBook(const std::string& dir, std::deque<PositionStats>& entries, const std::vector<uint32_t>& order,
               BookBuildSummary& summary, FILE* messages) {
    const std::string ind = joinPath(dir, "BRbook.ind"), dat = joinPath(dir, "BRbook.dat");
    const std::string indTemp = ind + ".tmp", datTemp = dat + ".tmp";
    FILE* fi = std::fopen(indTemp.c_str(), "wb");
    FILE* fd = fi ? std::fopen(datTemp.c_str(), "wb") : nullptr;
    bool ok = fi && fd;
    int32_t record = 0;
    for (size_t k = 0; ok && k < order.size(); ++k) {
        const PositionStats& e = entries[order[k]];
        unsigned char index[BookIndexRecordSize], data[BookDataRecordSize];
        // The record number is the entry's place in the data file. Both files are written in the
        // same order, one record each per pass, which keeps the two in step.
        encodeBookIndex(index, e.lock, record++);
        BookRecord r{e.lock,
                     e.whiteWins,
                     e.blackWins,
                     e.draws,
                     averageRating(e.whiteRatingSum, e.whiteRated),
                     averageRating(e.blackRatingSum, e.blackRated),
                     e.side};
        encodeBookRecord(data, r);
        ok = std::fwrite(index, sizeof index, 1, fi) == 1 && std::fwrite(data, sizeof data, 1, fd) == 1;
    }
    const int savedErrno = errno;
    // Closing flushes buffered data, so a full disk may show only here. Both results must be known
    // before the renames put the files in place.
    if (fi && std::fclose(fi) != 0) ok = false;
    if (fd && std::fclose(fd) != 0) ok = false;
    // The data file first: an index that finds a newer data file only misses.
    if (ok) ok = std::rename(datTemp.c_str(), dat.c_str()) == 0 && std::rename(indTemp.c_str(), ind.c_str()) == 0;
    if (!ok) {
        std::fprintf(messages, "book build: cannot write the book in \"%s\": %s\n", dir.c_str(),
                     std::strerror(errno ? errno : savedErrno));
        std::remove(indTemp.c_str());
        std::remove(datTemp.c_str());
        return false;
    }
    summary.positionsWritten = order.size();
    summary.indexBytes = uint64_t(order.size()) * BookIndexRecordSize;
    summary.dataBytes = uint64_t(order.size()) * BookDataRecordSize;
    return true;
}

}  // namespace

bool buildBook(const BookBuildOptions& options, BookBuildSummary& summary, FILE* messages) {
    summary = BookBuildSummary{};
    // Tries every input before replaying anything, so a mistyped last name fails at once and not
    // after a long run.
    for (const std::string& name : options.files) {
        FILE* f = std::fopen(name.c_str(), "rb");
        if (!f) {
            std::fprintf(messages, "book build: cannot read \"%s\": %s\n", name.c_str(), std::strerror(errno));
            return false;
        }
        std::fclose(f);
    }
    buildPlacementKeys();
    // The games are replayed on a board of the builder's own, which leaves
    // the session's position as it was.
    const auto board = std::make_unique<Board>();
    PositionTable table;
    PgnGame game;
    std::vector<Seen> seen;
    for (const std::string& name : options.files) {
        FILE* f = std::fopen(name.c_str(), "rb");
        if (!f) {
            std::fprintf(messages, "book build: cannot read \"%s\": %s\n", name.c_str(), std::strerror(errno));
            return false;
        }
        PgnReader reader(f);
        while (reader.next(game)) {
            // The number runs on across all files. Restarting it per file would make game 1 of a
            // second file look already counted in entries last touched by game 1 of the first.
            const uint32_t number = uint32_t(++summary.gamesRead);
            // A progressEvery of 0 turns the progress lines off and keeps the modulo from dividing
            // by zero.
            if (options.progressEvery && summary.gamesRead % options.progressEvery == 0)
                std::fprintf(messages, "book build: %llu games read\n", (unsigned long long)summary.gamesRead);
            std::string why;
            const Outcome outcome = outcomeOf(game.result());
            if (game.setUp)
                why = "starts from another position (FEN or SetUp tag)";
            else if (outcome == Outcome::None)
                why = game.result().empty() ? "no result" : "no decisive or drawn result (" + game.result() + ")";
            else
                why = replay(*board, game, options.plies, seen);
            if (!why.empty()) {
                ++summary.gamesSkipped;
                std::fprintf(messages, "%s: game %u skipped: %s\n", name.c_str(), number, why.c_str());
                continue;
            }
            ++summary.gamesUsed;
            // Reached only after a complete replay, so a game rejected half-way adds nothing to
            // the table.
            for (const Seen& s : seen) {
                PositionStats& e = table.find(s.id, s.lock, s.side);
                if (e.lastGame == number) continue;
                e.lastGame = number;
                count(e, outcome, game);
            }
        }
        // Asked while the file is still open. A read error gives up the whole build before
        // writeBook, leaving an existing book untouched.
        const bool failed = reader.failed();
        std::fclose(f);
        if (failed) {
            std::fprintf(messages, "book build: read error in \"%s\"\n", name.c_str());
            return false;
        }
    }

    std::deque<PositionStats>& entries = table.entries();
    // Counts distinct ids before minGames and shared locks thin them out, so it may exceed
    // positionsWritten.
    summary.positionsSeen = entries.size();
    std::vector<uint32_t> order;
    for (uint32_t i = 0; i < entries.size(); ++i)
        if (entries[i].games() >= options.minGames) order.push_back(i);
    // By key; of positions sharing a key, the one with most games first.
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        const PositionStats &x = entries[a], &y = entries[b];
        if (x.lock != y.lock) return x.lock < y.lock;
        if (x.games() != y.games()) return x.games() > y.games();
        // The last tie-break makes the order, and with it the position kept, independent of the
        // sort's handling of equal elements.
        return x.id < y.id;
    });
    // unique keeps the first of each run of equal locks, which relies on the sort above: of two
    // positions sharing a lock with 12 and 3 games, the one with 12 is kept.
    order.erase(std::unique(order.begin(), order.end(),
                            [&](uint32_t a, uint32_t b) { return entries[a].lock == entries[b].lock; }),
                order.end());
    return writeBook(options.outDir, entries, order, summary, messages);
}

}  // namespace brennik
