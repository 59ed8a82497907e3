// Pawn structure: the rank queries, each side's per-file judgement (flags,
// static score, king shelter, file range), the pawn table in front of it and
// the majority terms added after every probe.
//
// Everything is written once from the side's own point of view: `rel` turns
// a rank index into the side's own (0 = its first rank), `up` is the step
// towards the enemy, and the square tables hold one mirrored copy per side.
#include "eval/pawnstructure.h"

#include "board/board.h"

#include <bit>
#include <cstring>

#include "board/position.h"
#include "eval/evaluate.h"
#include "eval/evaluator.h"
#include "eval/pawntable.h"
#include "eval/squaretables.h"

namespace brennik {

namespace {

// White's table, rank 1 first; black reads its mirror.
constexpr int8_t WhitePawnSquareBonus[64] = {
    0, 0, 0,  0,  0,  0,  0, 0,  // rank 1
    0, 0, -4, -8, -8, -2, 0, 0,  // rank 2
    1, 2, -2, -4, -4, 0,  2, 1,  // rank 3
    2, 2, 0,  2,  2,  2,  2, 2,  // rank 4
    2, 2, 2,  4,  4,  2,  2, 2,  // rank 5
    0, 0, 0,  0,  0,  0,  0, 0,  // rank 6
    0, 0, 0,  0,  0,  0,  0, 0,  // rank 7
    0, 0, 0,  0,  0,  0,  0, 0,  // rank 8
};

constexpr SideSquareTable PawnSquareBonus = mirroredTable(WhitePawnSquareBonus);

constexpr int8_t FileBase[8] = {-4, 0, 2, 4, 4, 2, 0, -4};
// By the side's own rank index.
constexpr int8_t LeverBonus[8] = {0, 5, 10, 15, 20, 40, 0, 0};
constexpr int8_t UnsupportedPenalty[8] = {0, 0, -3, -6, -10, -14, -16, 0};
// By the number of the opponent's pieces (kings aside), 6 or more alike.
constexpr int8_t MajorityBonus[7] = {30, 18, 13, 11, 9, 7, 7};

constexpr int FileA = 0, FileB = 1, FileC = 2, FileF = 5, FileG = 6, FileH = 7;

inline int rel(int c, int r) { return c == White ? r : 7 - r; }
// The square on file f at the side's own rank index r.
inline int at(int c, int f, int r) { return rel(c, r) * 8 + f; }

}  // namespace

inline bool Evaluator::hasPawn(int c, int s) { return pos.piece[s] == Pawn && pos.color[s] == c; }

inline bool Evaluator::anyPawn(int s) { return pos.piece[s] == Pawn; }

inline int Evaluator::attacks(int c, int s) { return pos.pawnAttacks[c][s]; }

// Rank index of c's pawn on file f scanning from `from` to `to` (inclusive).
int Evaluator::scanRank(int c, int f, int from, int to) {
    const int step = from <= to ? 1 : -1;
    for (int r = from;; r += step) {
        if (hasPawn(c, r * 8 + f)) return r;
        if (r == to) return 0;
    }
}

// Is any square of file f between c's own rank indices lo and hi attacked
// by a pawn of `by`?
bool Evaluator::stretchAttacked(int c, int by, int f, int lo, int hi) {
    for (int i = lo; i <= hi; ++i)
        if (attacks(by, at(c, f, i)) != 0) return true;
    return false;
}

// One side's judgement of a file; s is the file's score, flags its word.
// The side is a template argument: every square and rank below is turned
// to the side's own view, and with the side known those turns fold away.
template <int C>
struct Evaluator::FileJudge {
    static constexpr int c = C, o = C ^ 1, up = C == White ? 8 : -8;
    Evaluator& e;
    const Position& pos;
    PawnStructure& pawnStructure;
    int f;
    int r;   // own rank index of the front pawn
    int fs;  // its square
    bool doubled;
    uint16_t& flags;
    int s;

    bool isolated() const { return flags & PawnIsolated; }

    // An isolated pawn whose advance square enemy pawns attack.
    void isolatedAdvance() {
        const int cnt = e.attacks(o, fs + up);
        if (cnt == 1) s -= 4;
        if (cnt >= 2) {
            s -= 12;
            flags |= PawnBackwardTwice;
        }
    }

    // A supporting pawn on one of the squares behind or beside the advance.
    void backwardTest() {
        const int ahead = fs + up;
        bool support = false;
        for (int i = 1; i <= r + 1 && !support; ++i) support = e.attacks(c, at(c, f, i)) != 0;
        if (support) {
            if (doubled) return;
            const int cnt = e.attacks(o, ahead);
            // Only the advance square is covered: the pawn must step into the
            // enemy's fire to be protected.
            if (pos.pawnsOnFile[o][f] == 0 && cnt >= 1 && !e.stretchAttacked(c, c, f, 1, r)) {
                if (cnt >= 2) {
                    s -= 20;
                    flags |= PawnBackward;
                } else {
                    flags |= PawnWeakAdvance;
                }
            }
            return;
        }
        const int cnt = e.attacks(o, ahead);
        if (cnt >= 1) {
            flags |= PawnBackward;
            if (!doubled) s -= 20;
            if (cnt >= 2) {
                flags |= PawnBackwardTwice;
                s -= doubled ? 6 : 12;
            }
            return;
        }
        const int two = ahead + up;
        const int cnt2 = e.attacks(o, two);
        if (e.attacks(c, two) == 0 && cnt2 >= 1 && !e.anyPawn(two)) {
            flags |= PawnBackward;
            if (!doubled) s -= 20;
            if (cnt2 >= 2) {
                flags |= PawnBackwardTwice | PawnDominated;
                s -= doubled ? 6 : 12;
            }
        }
    }

    // 0: passed; 1: an enemy pawn stands ahead; 2: the path is attacked.
    int passedTest() {
        if (pos.pawnsOnFile[o][f] != 0 && r <= rel(c, e.rearPawnRank(o, f))) return 1;
        for (int i = r; i <= 5; ++i)
            if (e.attacks(o, at(c, f, i)) != 0) return 2;
        flags |= PawnPassed;
        pawnStructure.PassedPawnFlags |= uint8_t(1 << c);
        return 0;
    }

    // A rook's-file pawn whose neighbour file can break through for it.
    void edgeCandidate() {
        if (f != FileA && f != FileH) return;
        const int g = f == FileA ? FileB : FileG;
        if (pos.pawnsOnFile[c][g] == 0 || pos.pawnsOnFile[o][g] > 1) return;
        if (rel(c, e.frontPawnRank(c, g)) > r && e.anyPawn(e.frontPawnSquare(c, g) + up)) return;
        s += LeverBonus[r];
        flags |= PawnLever;
    }

    bool leverQualifies(int g) const {
        if (g < 0 || g > 7) return false;
        return pos.pawnsOnFile[o][g] == 0 && pos.pawnsOnFile[c][g] != 0 && rel(c, e.frontPawnRank(c, g)) <= r;
    }

    // A blocked advanced pawn that a neighbour pawn can free by advancing.
    void leverRule() {
        int g;
        if (f == FileA || f == FileH) {
            g = f == FileA ? FileB : FileG;
            if (!leverQualifies(g)) return;
        } else {
            if (e.attacks(o, fs + up) != 0) return;
            g = leverQualifies(f - 1) ? f - 1 : f + 1;
            if (!leverQualifies(g)) return;
        }
        const int rg = rel(c, e.frontPawnRank(c, g));
        for (int i = rg; i <= 5; ++i) {
            const int allowed = i == r ? 1 : 0;
            if (e.attacks(o, at(c, g, i)) > allowed) return;
        }
        s += r == 4 ? LeverBonus[rg] : 2 * LeverBonus[rg];
        flags |= PawnLever;
    }

    // Can a neighbour's pawn advance to protect the front pawn?
    bool supportableFrom(int g) const {
        if (pos.pawnsOnFile[c][g] == 0) return false;
        const int rg = rel(c, e.frontPawnRank(c, g));
        if (rg >= r) return false;
        for (int i = rg; i < r; ++i) {
            const int t = at(c, g, i);
            if (e.attacks(o, t) > e.attacks(c, t)) return false;
        }
        return true;
    }

    void unsupported() {
        if (r <= 1 || !(flags & PawnUnprotected) || e.attacks(c, fs) != 0) return;
        if (flags & (PawnIsolated | PawnBackward)) return;
        bool ok;
        if (f == FileA) ok = supportableFrom(FileB);
        else if (f == FileH) ok = supportableFrom(FileG);
        else ok = supportableFrom(f - 1) || supportableFrom(f + 1);
        if (ok) return;
        flags |= PawnUnsupported;
        s += UnsupportedPenalty[r];
        if (pos.pawnsOnFile[o][f] == 0) s -= 3;
    }

    void freePath() {
        for (int t = fs + up;; t += up) {
            if (rel(c, rankOf(t)) == 7 || e.hasPawn(o, t)) {
                flags |= PawnFreePath;
                return;
            }
            const int a = e.attacks(o, t);
            if (a >= 1 && a <= e.attacks(c, t) + 1) return;
        }
    }
};

void Evaluator::updateFileRange(int c, int f) {
    int8_t(&range)[2] = pawnStructure.PawnFileRange[c];
    if (range[0] < 0) range[0] = int8_t(f);
    range[1] = int8_t(f);
}

// Weakness counts of c's queen wing (a-c) and king wing (f-h).
template <int C>
void Evaluator::shelterCounts() {
    constexpr int c = C, o = C ^ 1;
    auto own = [this, c](int f, int r) { return hasPawn(c, at(c, f, r)); };
    // An enemy pawn advanced into the wing adds by how far it has come.
    auto enemyFront = [this, c, o](int f, int limit, int none) {
        if (pos.pawnsOnFile[o][f] == 0) return none;
        const int r = rel(c, frontPawnRank(o, f));
        return r <= limit ? 5 - r : 0;
    };
    auto homeFile = [&](int f, int third, int fourth, int missing, int elsewhere) {
        if (own(f, 1)) return 0;
        if (own(f, 2)) return third;
        if (own(f, 3)) return fourth;
        return pos.pawnsOnFile[c][f] == 0 ? missing : elsewhere;
    };

    int q = homeFile(FileA, 5, 9, 14, 10) + enemyFront(FileA, 4, 5);
    q += homeFile(FileB, 5, 9, 14, 10) + enemyFront(FileB, 4, 5);
    q += homeFile(FileC, 5, 6, 8, 7) + enemyFront(FileC, 4, 5);

    const bool hMoved = pos.pawnsOnFile[c][FileH] != 0 && !own(FileH, 1);
    const bool gMoved = pos.pawnsOnFile[c][FileG] != 0 && !own(FileG, 1);
    int k = 0;
    if (!own(FileF, 1)) {
        k = own(FileF, 2) || own(FileF, 3) ? 1 : 2;
        if (hMoved) k += 5;
        if (gMoved) k += 3;
    }
    k += enemyFront(FileF, 3, 1);
    k += homeFile(FileG, 3, 8, 14, 10);
    if (!own(FileG, 1) && hMoved) k += 2;
    k += enemyFront(FileG, 3, 4);
    k += homeFile(FileH, 3, 8, 14, 10) + enemyFront(FileH, 3, 4);
    const int open = (pos.pawnsOnFile[c][FileF] == 0) + (pos.pawnsOnFile[c][FileG] == 0) +
                     (pos.pawnsOnFile[c][FileH] == 0);
    if (open > 1) k += open * open;

    // Enemy pawns deep in the shelter.
    static constexpr int Deep[3] = {6, 6, 4};
    for (int i = 0; i < 3; ++i) {
        for (int f = FileA; f <= FileC; ++f)
            if (hasPawn(o, at(c, f, i + 1))) q += Deep[i];
        for (int f = FileF; f <= FileH; ++f)
            if (hasPawn(o, at(c, f, i + 1))) k += Deep[i];
    }
    pawnStructure.KingShelter[c][0] = uint8_t(q);
    pawnStructure.KingShelter[c][1] = uint8_t(k);
}

// Pawns of one side only on the a- and b-files (or h- and g-files) against a
// single enemy pawn there: a majority that will make a passer.
void Evaluator::majorityTerms() {
    int16_t* score = evalState.PawnScore;
    const uint16_t(&flags)[2][8] = pawnStructure.PawnFileFlags;
    constexpr uint16_t PassedOrBlocked = PawnPassed | PawnBlocked;
    auto bonus = [this](int c) { return MajorityBonus[pos.lastPiece[c] < 6 ? pos.lastPiece[c] : 6]; };
    struct Wing {
        int edge, next, third;
    };
    static constexpr Wing Wings[2] = {{FileA, FileB, FileC}, {FileH, FileG, FileF}};
    for (const Wing& w : Wings) {
        if (pos.pawnsOnFile[White][w.edge] && pos.pawnsOnFile[White][w.next] &&
            pos.pawnsOnFile[Black][w.edge] + pos.pawnsOnFile[Black][w.next] == 1 &&
            !(pos.pawnsOnFile[Black][w.third] && frontPawnRank(White, w.next) < frontPawnRank(Black, w.third)) &&
            !((flags[White][w.edge] | flags[White][w.next]) & PassedOrBlocked))
            score[White] += frontPawnRank(White, w.edge) + frontPawnRank(White, w.next) + bonus(Black);
        if (pos.pawnsOnFile[Black][w.edge] && pos.pawnsOnFile[Black][w.next] &&
            pos.pawnsOnFile[White][w.edge] + pos.pawnsOnFile[White][w.next] == 1 &&
            !(pos.pawnsOnFile[White][w.third] && frontPawnRank(White, w.third) < frontPawnRank(Black, w.next)) &&
            !((flags[Black][w.edge] | flags[Black][w.next]) & PassedOrBlocked))
            score[Black] += bonus(White) + 14 - frontPawnRank(Black, w.edge) - frontPawnRank(Black, w.next);
    }
}

namespace {

// Bit f set where counts[f] is not zero. The eight counts are read as one
// word and each byte's nonzero test folded into its top bit, then the top
// bits gathered by a multiplication: a few instructions instead of a loop.
unsigned fileBits(const uint8_t (&counts)[8]) {
    uint64_t w;
    std::memcpy(&w, counts, sizeof w);
    constexpr uint64_t Low7 = 0x7F7F7F7F7F7F7F7FULL;
    const uint64_t top = (w | ((w & Low7) + Low7)) & ~Low7;
    return unsigned(((top >> 7) * 0x0102040810204080ULL) >> 56);
}

}  // namespace

void Evaluator::rangeFromFiles(int c) {
    int8_t(&range)[2] = pawnStructure.PawnFileRange[c];
    // The files as bits, then the lowest and highest bit: no branch per file
    // for the processor to guess on every pawn-table hit.
    unsigned files = fileBits(pos.pawnsOnFile[c]);
    range[0] = files ? int8_t(std::countr_zero(files)) : int8_t(-1);
    range[1] = files ? int8_t(std::bit_width(files) - 1) : int8_t(-1);
}

const int8_t PawnAdvanceTable[2][64] = {
    {
        0,  0,  0,  0,  0,  0,  0,  0,   // rank 1
        -2, -3, -4, -6, -6, -4, -3, -2,  // rank 2
        -1, -2, -3, -4, -4, -3, -2, -1,  // rank 3
        0,  -1, -2, -2, -2, -2, -1, 0,   // rank 4
        0,  0,  -1, -1, -1, -1, 0,  0,   // rank 5
        0,  0,  0,  0,  0,  0,  0,  0,   // rank 6
        0,  0,  0,  0,  0,  0,  0,  0,   // rank 7
        0,  0,  0,  0,  0,  0,  0,  0,   // rank 8
    },
    {
        0,  0,  0,  0,  0,  0,  0,  0,   // rank 1
        0,  0,  0,  0,  0,  0,  0,  0,   // rank 2
        0,  0,  0,  0,  0,  0,  0,  0,   // rank 3
        0,  0,  -1, -1, -1, -1, 0,  0,   // rank 4
        0,  -1, -2, -2, -2, -2, -1, 0,   // rank 5
        -1, -2, -3, -4, -4, -3, -2, -1,  // rank 6
        -2, -3, -4, -6, -6, -4, -3, -2,  // rank 7
        0,  0,  0,  0,  0,  0,  0,  0,   // rank 8
    },
};

int Evaluator::scanFrontPawnRank(int c, int f) { return c == White ? scanRank(c, f, 6, 1) : scanRank(c, f, 1, 6); }

int Evaluator::scanRearPawnRank(int c, int f) { return c == White ? scanRank(c, f, 1, 5) : scanRank(c, f, 6, 2); }

template <int C>
int16_t Evaluator::evaluatePawnsFor() {
    constexpr int c = C, o = C ^ 1, up = C == White ? 8 : -8;
    uint16_t(&files)[8] = pawnStructure.PawnFileFlags[c];
    int total = 0, isolatedCount = 0;
    pawnStructure.PawnFileRange[c][0] = pawnStructure.PawnFileRange[c][1] = -1;

    for (int f = 0; f < 8; ++f) {
        if (pos.pawnsOnFile[c][f] == 0) continue;
        updateFileRange(c, f);
        const int fs = frontPawnSquare(c, f);
        FileJudge<C> j{*this, pos, pawnStructure, f, rel(c, rankOf(fs)), fs, pos.pawnsOnFile[c][f] >= 2, files[f], 0};
        const int r = j.r;
        uint16_t& flags = files[f];
        j.s = FileBase[f] + PawnSquareBonus.t[c][fs];

        if (attacks(c, fs) <= attacks(o, fs)) flags |= PawnUnprotected;

        if (f < 7 && pos.pawnsOnFile[c][f + 1] && frontPawnRank(c, f + 1) == rankOf(fs)) {
            flags |= PawnDuo;
            files[f + 1] |= PawnDuo;
            if (r > 2) {
                if (hasPawn(o, fs + up) || hasPawn(o, fs + 1 + up)) {
                    j.s += 3;
                } else {
                    j.s += 8;
                    if (f == 3) j.s += 3;  // the d/e duo
                    else if (f == FileC) j.s += 1;
                    if (r > 3) j.s += 3;
                }
            } else if (r == 2) {
                j.s += 2;
            }
        }

        const bool neighbours = (f > 0 && pos.pawnsOnFile[c][f - 1]) || (f < 7 && pos.pawnsOnFile[c][f + 1]);
        int passed;
        if (j.doubled) {
            // g2/g3 behind f2 (b2/b3 behind c2) is a sound shape, not a weakness.
            const bool fianchetto = (fs == at(c, FileG, 2) && hasPawn(c, at(c, FileF, 1))) ||
                                    (fs == at(c, FileB, 2) && hasPawn(c, at(c, FileC, 1)));
            if (!fianchetto) j.s -= 24;
            flags |= PawnDoubled;
            if (!neighbours) {
                flags |= PawnIsolated;
                j.s -= 14;
            }
            if (r <= 5) {
                if (anyPawn(fs + up)) {
                    flags |= PawnBlocked;
                    j.s -= j.isolated() ? 5 : 10;
                } else if (!j.isolated()) {
                    j.backwardTest();
                } else {
                    j.isolatedAdvance();
                }
            }
            passed = j.passedTest();
        } else {
            if (!neighbours) {
                flags |= PawnIsolated;
                j.s -= f == FileA || f == FileH ? 7 : 14;
            }
            if (r <= 5) {
                if (j.isolated()) {
                    if (anyPawn(fs + up)) {
                        j.s -= 6;
                    } else {
                        j.isolatedAdvance();
                    }
                } else if (!anyPawn(fs + up)) {
                    j.backwardTest();
                }
            }
            passed = j.passedTest();
            if (passed == 2) j.edgeCandidate();
            if (hasPawn(o, fs + up)) {
                flags |= PawnBlocked;
                if (r >= 4) j.leverRule();
            }
        }

        j.unsupported();
        if (attacks(o, fs + up) > attacks(c, fs + up) + 1) flags |= PawnDominated;
        if (passed != 0 && attacks(o, fs) == 0) {
            j.freePath();
            if ((flags & PawnFreePath) && j.doubled && !(flags & (PawnIsolated | PawnBlocked))) j.s -= 10;
        }
        if (!(flags & (PawnIsolated | PawnBackward))) {
            const int excess = attacks(o, fs + up) - attacks(c, fs + up);
            if (excess > 0) j.s -= excess > 1 ? 8 : 2;
        }
        if (flags & (PawnBlocked | PawnDominated)) j.s += PawnAdvanceTable[c][fs];
        if (flags & PawnIsolated) ++isolatedCount;
        if (passed != 0) total += j.s;
    }

    if (isolatedCount > 1) {
        const int m = isolatedCount < 3 ? isolatedCount : 3;
        total -= 3 * m * m;
    }
    shelterCounts<C>();
    return int16_t(total);
}

int16_t Evaluator::evaluatePawns(int c) { return c == White ? evaluatePawnsFor<White>() : evaluatePawnsFor<Black>(); }

void Evaluator::probePawnStructure() {
    PawnStructure& ps = pawnStructure;
    PawnEntry& e = PawnTable[pos.pawnHash & PawnTableMask];
    ++pawnTableStats.probes;
    int16_t w, b;
    if (e.key != 0 && e.key == pos.pawnHash) {
        ++pawnTableStats.hits;
        w = e.whiteScore;
        b = e.blackScore;
        ps.PassedPawnFlags = e.passedFlags;
        std::memcpy(ps.PawnFileFlags[White], e.whiteFiles, sizeof e.whiteFiles);
        std::memcpy(ps.PawnFileFlags[Black], e.blackFiles, sizeof e.blackFiles);
        ps.KingShelter[White][1] = e.whiteKingWing;
        ps.KingShelter[White][0] = e.whiteQueenWing;
        ps.KingShelter[Black][1] = e.blackKingWing;
        ps.KingShelter[Black][0] = e.blackQueenWing;
        rangeFromFiles(White);
        rangeFromFiles(Black);
    } else {
        for (auto& side : ps.PawnFileFlags)
            for (auto& word : side) word = 0;
        ps.PassedPawnFlags = 0;
        w = evaluatePawns(White);
        b = evaluatePawns(Black);
        // All pawns on one wing: the side with more pawns there cannot make
        // use of them as easily as its count suggests.
        const int8_t(&rw)[2] = ps.PawnFileRange[White];
        const int8_t(&rb)[2] = ps.PawnFileRange[Black];
        const int nw = pos.lastPawn[White], nb = pos.lastPawn[Black];
        if (nw > 2 && nb > 2 && nw != nb && ((rw[0] > 4 && rb[0] > 4) || (rw[1] < 3 && rb[1] < 3))) {
            if (nw > nb) w -= 20;
            else b -= 20;
        }
        e.whiteScore = w;
        e.blackScore = b;
        e.passedFlags = ps.PassedPawnFlags;
        std::memcpy(e.whiteFiles, ps.PawnFileFlags[White], sizeof e.whiteFiles);
        std::memcpy(e.blackFiles, ps.PawnFileFlags[Black], sizeof e.blackFiles);
        e.whiteKingWing = ps.KingShelter[White][1];
        e.whiteQueenWing = ps.KingShelter[White][0];
        e.blackKingWing = ps.KingShelter[Black][1];
        e.blackQueenWing = ps.KingShelter[Black][0];
        e.key = pos.pawnHash;
    }
    evalState.PawnScore[White] = w;
    evalState.PawnScore[Black] = b;
    majorityTerms();
}

}  // namespace brennik
