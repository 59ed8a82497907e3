// Builds the walk tables from the 10x12 mailbox, and holds the geometry
// tables that need no building.
#include "board/raytables.h"

#include <array>
#include <cstdlib>

#include "board/position.h"

namespace brennik {

// Indexed by colour, then PieceKind. The two rows differ only at Pawn, where Black gets type 7;
// the unused kinds 0 and 7 map to RayNone.
const int8_t RayType[2][8] = {{0, 1, 2, 3, 4, 5, 6, 0}, {0, 7, 2, 3, 4, 5, 6, 0}};

// This table, PawnCaptureNeed and KingReach stay zero until buildRayTables has run, and the two
// distance tables until buildDistanceTables has. The const tables further down are filled by their
// own initialisers.
WalkRows WalkTable[8][64];
uint64_t PawnCaptureNeed[2][64];
uint64_t KingReach[64];
int16_t Distance[64][64];
int16_t TaxiDistance[64][64];

namespace {

template <typename F>
constexpr std::array<int8_t, 64> bySquare(F f) {
    std::array<int8_t, 64> t{};
    for (int s = 0; s < 64; ++s) t[s] = int8_t(f(s));
    return t;
}

// The board sits inside a border of -1, with a1 at 21 and h8 at 21 + 7 + 70 = 98. The border is
// two rows deep above and below, so even a knight's jump of 21 from either corner stays inside the
// array, at 0 or 119. One column on each side is enough, because a jump past it lands in the
// border of a neighbouring row.
constexpr std::array<int8_t, 120> mailbox() {
    std::array<int8_t, 120> t{};
    for (int m = 0; m < 120; ++m) t[m] = -1;
    for (int s = 0; s < 64; ++s) t[21 + fileOf(s) + 10 * rankOf(s)] = int8_t(s);
    return t;
}

// Only targets on rank 3 and rank 6 have attackers; everywhere else, and past
// the board edge, the table answers the target itself (always empty).
constexpr int epAttacker(int s, int fileStep, int edgeFile) {
    // Ranks count from 0 here. For the target e3 (20) and fileStep -1 the answer is 3 * 8 + 4 - 1
    // = 27, which is d4, where a black pawn could take.
    int r = rankOf(s);
    if ((r != 2 && r != 5) || fileOf(s) == edgeFile) return s;
    int pawnRank = r == 2 ? 3 : 4;
    return pawnRank * 8 + fileOf(s) + fileStep;
}

constexpr int sign(int x) { return (x > 0) - (x < 0); }

// From a1 to d4 both differences are 3, giving 8 + 1 = 9; from e4 to e1 the result is -8. Adding
// the step repeatedly to s therefore reaches f.
constexpr int lineStep(int s, int f) {
    int df = fileOf(f) - fileOf(s), dr = rankOf(f) - rankOf(s);
    if (s == f || (df != 0 && dr != 0 && df != dr && df != -dr)) return 0;
    return sign(dr) * 8 + sign(df);
}

// Only a knight's jump has squared differences that add up to 5 (1 + 4). Pawns and kings never get
// a bit, even on neighbouring squares. From a1 to d4 the result is the bishop and queen bits, 8 +
// 32 = 40.
constexpr uint8_t reachKinds(int s, int f) {
    int df = fileOf(f) - fileOf(s), dr = rankOf(f) - rankOf(s);
    if (s == f) return 0;
    if (df * df + dr * dr == 5) return uint8_t(1 << Knight);
    if (df == 0 || dr == 0) return uint8_t(1 << Rook | 1 << Queen);
    if (df == dr || df == -dr) return uint8_t(1 << Bishop | 1 << Queen);
    return 0;
}

// The cast takes its type from the table, so one helper fills both the unsigned kind masks and the
// signed steps.
template <typename Table, typename F>
constexpr Table bySquarePair(F f) {
    Table t{};
    for (int s = 0; s < 64; ++s)
        for (int u = 0; u < 64; ++u) t[s][u] = typename Table::value_type::value_type(f(s, u));
    return t;
}

// Offsets are mailbox steps, where 10 is one rank and 1 is one file. An offset of 0 marks an
// unused slot.
struct RayShape {
    int8_t offset[8];
    int maxSteps;
};

// Indexed by ray type. For pawns slot 0 is the push and slots 1 and 2 are the captures, which
// buildRayTables relies on. For sliders the slot order sets the order of the walk and has to agree
// with the steps in Rays.
const RayShape Shapes[8] = {
    {{0, 0, 0, 0, 0, 0, 0, 0}, 0},
    {{10, 9, 11, 0, 0, 0, 0, 0}, 2},
    {{8, -8, 12, -12, 19, -19, 21, -21}, 1},
    {{9, 11, -9, -11, 0, 0, 0, 0}, 7},
    {{1, 10, -1, -10, 0, 0, 0, 0}, 7},
    {{1, 10, -1, -10, 9, 11, -9, -11}, 7},
    {{1, 10, -1, -10, 9, 11, -9, -11}, 1},
    {{-10, -9, -11, 0, 0, 0, 0, 0}, 2},
};

}  // namespace

const std::array<int8_t, 120> MailboxToSquare = mailbox();
// Dark squares such as a1 give 1, light squares 0.
const std::array<int8_t, 64> SquareColor = bySquare([](int s) { return (fileOf(s) + rankOf(s)) % 2 == 0 ? 1 : 0; });
// The file and rank sum is the same all along a diagonal parallel to a8-h1, running from 0 at a1
// to 14 at h8, with 7 on the long diagonal itself.
const std::array<int8_t, 64> DiagonalA8H1 = bySquare([](int s) { return fileOf(s) + rankOf(s); });
const std::array<int8_t, 64> DiagonalA1H8 = bySquare([](int s) { return fileOf(s) + 7 - rankOf(s); });
const std::array<int8_t, 64> EpAttackerA = bySquare([](int s) { return epAttacker(s, -1, 0); });
const std::array<int8_t, 64> EpAttackerB = bySquare([](int s) { return epAttacker(s, +1, 7); });
const int8_t KingHome[2] = {4, 60};
const SquarePairTable ReachKinds = bySquarePair<SquarePairTable>(reachKinds);
const SquareStepTable LineStep = bySquarePair<SquareStepTable>(lineStep);
// The start square is left out, so a ray that begins at the edge is empty. From a1 the first
// direction gives b1 to h1. The two step arrays must stay in the order of RayDirection.
const std::array<std::array<uint64_t, 64>, 8> Rays = [] {
    const int fileStep[8] = {1, 0, -1, 0, -1, 1, 1, -1};
    const int rankStep[8] = {0, 1, 0, -1, 1, 1, -1, -1};
    std::array<std::array<uint64_t, 64>, 8> t{};
    for (int d = 0; d < 8; ++d)
        for (int s = 0; s < 64; ++s)
            for (int f = fileOf(s) + fileStep[d], r = rankOf(s) + rankStep[d]; f >= 0 && f < 8 && r >= 0 && r < 8;
                 f += fileStep[d], r += rankStep[d])
                t[d][s] |= uint64_t(1) << (r * 8 + f);
    return t;
}();
const std::array<uint64_t, 64> KnightReach = [] {
    std::array<uint64_t, 64> t{};
    for (int s = 0; s < 64; ++s)
        for (int f = 0; f < 64; ++f)
            if (reachKinds(s, f) >> Knight & 1) t[s] |= uint64_t(1) << f;
    return t;
}();
const std::array<uint64_t, 64> ReachFrom = [] {
    std::array<uint64_t, 64> t{};
    for (int s = 0; s < 64; ++s)
        for (int f = 0; f < 64; ++f)
            if (reachKinds(s, f) != 0) t[s] |= uint64_t(1) << f;
    return t;
}();

namespace {

// From the finished walk tables, so that it answers exactly as a walk would.
void buildPawnCaptureNeed() {
    // The pawn's own square ends its chains, so push == s means there is no push. On an a2 pawn
    // for White, c1 is b3 (17) and c2 is a2 again, which leaves bit 17 alone in the mask.
    for (int c = 0; c < 2; ++c) {
        const int t = RayType[c][Pawn];
        for (int s = 0; s < 64; ++s) {
            const int push = NextSquare[t][s][s];
            if (push != s && (push < 8 || push >= 56)) {
                PawnCaptureNeed[c][s] = ~uint64_t(0);
                continue;
            }
            const int c1 = NextDirection[t][s][s], c2 = NextDirection[t][s][c1];
            uint64_t need = 0;
            for (int u : {c1, c2})
                if (u != s) need |= uint64_t(1) << u;
            PawnCaptureNeed[c][s] = need;
        }
    }
}

// On an empty board NextSquare alone visits every king step, since each one links on to the next
// direction. From a1 it runs b1, a2, b2 and back to a1.
void buildKingReach() {
    for (int s = 0; s < 64; ++s) {
        uint64_t reach = 0;
        for (int u = NextSquare[RayKing][s][s]; u != s; u = NextSquare[RayKing][s][u]) reach |= uint64_t(1) << u;
        KingReach[s] = reach;
    }
}

}  // namespace

// Every entry starts as the piece's own square, the mark that ends a walk. Links not written below
// therefore stop the walk, and type 0 has no moves at all.
void buildRayTables() {
    for (int t = 0; t < 8; ++t)
        for (int s = 0; s < 64; ++s)
            for (int u = 0; u < 64; ++u) NextSquare[t][s][u] = NextDirection[t][s][u] = uint8_t(s);

    for (int t = 1; t < 8; ++t) {
        const RayShape& shape = Shapes[t];
        bool pawnType = t == RayWhitePawn || t == RayBlackPawn;
        for (int m = 21; m <= 98; ++m) {
            int s = MailboxToSquare[m];
            if (s < 0) continue;
            uint8_t dest[8][7];
            int steps[8];
            int order[8];
            for (int d = 0; d < 8; ++d) {
                // A direction without squares keeps the piece's own square as its first entry, so
                // linking to it ends the walk.
                dest[d][0] = uint8_t(s);
                steps[d] = 0;
                int off = shape.offset[d];
                if (off != 0 && shape.maxSteps > 0) {
                    for (int p = m + off;; p += off) {
                        if (MailboxToSquare[p] < 0) break;
                        // Only the push may take a second step, and only from a pawn's starting
                        // rank. The border test above comes first, so a white pawn on the seventh
                        // rank still gets one step.
                        if (pawnType && steps[d] == 1 && !(d == 0 && InitialKind[s] == Pawn)) break;
                        dest[d][steps[d]++] = uint8_t(MailboxToSquare[p]);
                        if (steps[d] == shape.maxSteps) break;
                    }
                }
                // Directions that leave the board at once go behind all
                // directions with squares, each group keeping slot order.
                order[d] = d;
                if (steps[d] > 0) {
                    // A link to an empty direction would end the walk too soon. For a rook on h1,
                    // slot 0 is empty, so slots 1 and 2 move ahead of it and the order becomes 1,
                    // 2, 0, 3.
                    int i = d;
                    while (i > 0 && steps[order[i - 1]] == 0) {
                        order[i] = order[i - 1];
                        order[i - 1] = d;
                        --i;
                    }
                }
            }

            // Pushes and captures form two separate chains, because a push needs an empty square
            // and a capture an enemy. For White on e2, NextSquare runs e3, e4, e2 and
            // NextDirection runs d3, f3, e2.
            if (pawnType) {
                int u = s;
                for (int i = 0; i < steps[0]; ++i) {
                    NextSquare[t][s][u] = dest[0][i];
                    u = dest[0][i];
                }
                u = s;
                // If the first capture is off the board, u stays at s and the second pass
                // overwrites the same entry, so the chain starts at the capture that exists.
                for (int d = 1; d <= 2; ++d) {
                    NextDirection[t][s][u] = dest[d][0];
                    u = dest[d][0];
                }
                continue;
            }

            NextDirection[t][s][s] = dest[order[0]][0];
            int u = s;
            // The last square of a ray links to the first of the next one, and NextDirection jumps
            // there from any square of the ray. For a rook on a1, NextSquare leads from h1 to a2,
            // and a blocker on d1 leads to a2 as well.
            for (int i = 0; i < 8; ++i) {
                int d = order[i];
                for (int j = 0; j < steps[d]; ++j) {
                    int q = dest[d][j];
                    NextSquare[t][s][u] = uint8_t(q);
                    u = q;
                    if (i < 7) NextDirection[t][s][q] = dest[order[i + 1]][0];
                }
            }
        }
    }
    // Both helpers read the finished walks, so they must come last.
    buildPawnCaptureNeed();
    buildKingReach();
}

// Distance is the number of king moves, the larger of the two differences; TaxiDistance is their
// sum. From b1 to e3 they are 3 and 5.
void buildDistanceTables() {
    for (int a = 0; a < 64; ++a)
        for (int b = 0; b < 64; ++b) {
            int df = std::abs(fileOf(a) - fileOf(b));
            int dr = std::abs(rankOf(a) - rankOf(b));
            TaxiDistance[a][b] = int16_t(df + dr);
            Distance[a][b] = int16_t(df > dr ? df : dr);
        }
}

}  // namespace brennik
