// Attack maps of the pieces and the terms judged against them: pins,
// discovered-attack threats and batteries found while walking the sliders'
// rays, mobility, square control, the loose-piece value of attacked pieces
// and the dynamic pawn terms.
#include "eval/attackmaps.h"

#include "board/board.h"

#include <bit>
#include <cstring>

#include "board/position.h"
#include "board/raytables.h"
#include "eval/evaluate.h"
#include "eval/evaluator.h"
#include "eval/pawnstructure.h"
#include "eval/squaretables.h"

namespace brennik {

const uint16_t PieceControlBit[7] = {0, ControlPawn, ControlKnight, ControlBishop, ControlRook, ControlQueen,
                                     ControlKing};

namespace {

// White's weights of controlling a square, rank 1 first; black's mirror.
constexpr int8_t WhiteControl[64] = {
    0, 0, 0, 0, 0, 0, 0, 0,  // rank 1
    0, 0, 0, 1, 1, 0, 0, 0,  // rank 2
    0, 1, 1, 1, 1, 1, 1, 0,  // rank 3
    1, 1, 2, 2, 2, 2, 1, 1,  // rank 4
    1, 2, 3, 3, 3, 3, 2, 1,  // rank 5
    2, 2, 3, 3, 3, 3, 2, 2,  // rank 6
    2, 2, 2, 2, 2, 2, 2, 2,  // rank 7
    2, 2, 2, 2, 2, 2, 2, 2,  // rank 8
};

constexpr SideSquareTable ControlTable = mirroredTable(WhiteControl);

// By the kind of the piece behind the pinned one.
constexpr int8_t PinProtected[7] = {0, 2, 4, 4, 5, 7, 10};
constexpr int8_t PinUnprotected[7] = {0, 4, 8, 8, 14, 20, 30};

constexpr int8_t EqualAttackPenalty[4] = {2, 6, 8, 12};
constexpr int8_t LooseStagePenalty[4] = {7, 7, 7, 7};

// Endgame: a pawn the enemy king is close to, by the mean of the king's
// king-move and file-plus-rank distances.
constexpr int8_t EnemyKingNearPawn[11] = {-32, -16, -8, -4, -3, -2, -1, 0, 0, 0, 0};

// An x-ray record: the square behind and the attacker's kind, marked so
// that a1 behind (square 0) never reads as a pin of the attacker's kind.
constexpr int16_t XrayMark = 0x4000;
inline int16_t xrayRecord(int behind, int kind) { return int16_t(XrayMark | behind << 8 | kind); }
inline int xraySquare(int v) { return (v >> 8) & 63; }

// Signed comparison of two attack words: the cheapest attacking kind first,
// then the counts.
inline int16_t signedWord(uint16_t word) { return int16_t(word); }

}  // namespace

inline void Evaluator::addAttacker(int side, int t, uint16_t bit) {
    uint16_t& w = attackMaps.AttackMap[side][t];
    w = uint16_t((w + 1) | bit);
}

namespace {

// May a slider of kind K looking along direction D see through a blocker,
// by the blocker's colour relative to the slider (bits 0-7 its own, 8-15
// the enemy's, higher an empty square) and kind? An own pawn stops the
// look, an enemy pawn only on the slider's file; an enemy piece stops it
// when it moves like the slider along this line.
template <int K, int D>
constexpr uint32_t seeThroughMask() {
    constexpr bool vertical = D == North || D == South, orthogonal = D <= South;
    uint32_t mask = 0;
    for (int kind = Pawn; kind <= King; ++kind) {
        if (kind != Pawn) mask |= 1u << kind;
        bool enemy = true;
        if (kind == Pawn) enemy = !vertical;
        else if (kind == K) enemy = false;
        else if (K == Queen && kind == Rook && orthogonal) enemy = false;
        else if (K == Queen && kind == Bishop && !orthogonal) enemy = false;
        if (enemy) mask |= 1u << (8 + kind);
    }
    return mask;
}

inline bool formsBattery(int partner, int k) {
    return (partner == Queen && (k == Rook || k == Bishop)) || (partner == Rook && (k == Rook || k == Queen)) ||
           (partner == Bishop && k == Queen);
}

}  // namespace

// The first occupied square behind blocker b on the ray: a pin, a
// discovered-attack threat or a battery.
void Evaluator::xrayRecords(int side, int k, int b, int t) {
    int16_t* pin = attackMaps.PinInfo;
    const int k2 = pos.piece[t];
    const bool enemyBehind = pos.color[t] != side, enemyBlocker = pos.color[b] != side;
    if (enemyBehind && enemyBlocker) {
        if (k < k2 && ((pin[b] < k2 && pin[b] < 10) || pin[b] > 10)) pin[b] = int16_t(k2);
        if (k >= k2 && pin[b] < k2) pin[b] = xrayRecord(t, k);
    } else if (enemyBehind) {
        if (k < k2 && attackMaps.DiscoveryInfo[t] < k) attackMaps.DiscoveryInfo[t] = int16_t(k);
    } else if (!enemyBlocker && formsBattery(pos.piece[b], k)) {
        int16_t& battery = attackMaps.BatteryInfo[t];
        battery = int16_t((battery + 1) | PieceControlBit[k]);
    }
}

namespace {

// What a square a piece reaches is worth to it, packed so that one add per
// square sums both: the control weight in the low byte, 1 in the high byte
// when the square adds to mobility (see buildAttackMap). A queen reaches at
// most 27 squares of weight at most 3, so the low byte never carries.
constexpr int MobilityShift = 8;

// Each side's square worth before the pawns are looked at: every square
// adds to mobility. Kept as 16-bit words so that building the per-call
// table from it needs no widening.
struct SideWorthTable {
    uint16_t t[2][64];
};
constexpr SideWorthTable FullWorth = [] {
    SideWorthTable w{};
    for (int c = 0; c < 2; ++c)
        for (int s = 0; s < 64; ++s) w.t[c][s] = uint16_t(ControlTable.t[c][s] | 1 << MobilityShift);
    return w;
}();

}  // namespace

// Every square of `reach` gains the piece as an attacker; returns their
// summed worth.
inline int Evaluator::addReach(int side, uint64_t reach, uint16_t bit, const SquareWorth& worth) {
    int sum = 0;
    for (; reach != 0; reach &= reach - 1) {
        const int t = std::countr_zero(reach);
        addAttacker(side, t, bit);
        sum += worth[t];
    }
    return sum;
}

// One ray of a slider of kind K: it reaches up to and including its first
// occupied square; where something stands behind that one, the slider may
// x-ray it. Returns the squares reached.
template <int K, int D>
inline uint64_t Evaluator::sliderRay(int side, int p, uint64_t occupied) {
    const uint64_t ray = Rays[D][p];
    // With nothing on the ray the far corner stands in as its blocker.
    const int b = nearestOnRay(D, (ray & occupied) | farCorner(D));
    const uint64_t beyond = Rays[D][b];
    const uint64_t behind = beyond & occupied;
    // One table bit instead of the chain of tests on the blocker, folded
    // into the set behind it: whether anything stands there and whether the
    // blocker can be seen through are both hard to predict, and a test of
    // the masked set is one branch where a logical and compiled to two.
    const unsigned blocker = unsigned(pos.color[b] ^ side) << 3 | unsigned(pos.piece[b]);
    const uint64_t seen = behind & (0 - uint64_t((seeThroughMask<K, D>() >> blocker) & 1));
    if (seen != 0) xrayRecords(side, K, b, nearestOnRay(D, seen));
    return ray ^ beyond;
}

// A slider's squares by square sets rather than by walking its rays: the
// walk's test of every square for a blocker was the evaluation's most
// mispredicted branch. The records touch distinct squares on distinct rays,
// so the order of the directions does not matter; each direction is its
// own copy of the code, with its scan and its see-through table fixed.
template <int K>
int Evaluator::walkSlider(int side, int p, const SquareWorth& worth) {
    const uint64_t occupied = pos.occupied;
    uint64_t reach = 0;
    if constexpr (K != Bishop) {
        reach |= sliderRay<K, East>(side, p, occupied);
        reach |= sliderRay<K, North>(side, p, occupied);
        reach |= sliderRay<K, West>(side, p, occupied);
        reach |= sliderRay<K, South>(side, p, occupied);
    }
    if constexpr (K != Rook) {
        reach |= sliderRay<K, NorthWest>(side, p, occupied);
        reach |= sliderRay<K, NorthEast>(side, p, occupied);
        reach |= sliderRay<K, SouthEast>(side, p, occupied);
        reach |= sliderRay<K, SouthWest>(side, p, occupied);
    }
    return addReach(side, reach, PieceControlBit[K], worth);
}

int Evaluator::walkKnight(int side, int p, const SquareWorth& worth) {
    return addReach(side, KnightReach[p], ControlKnight, worth);
}

// The pin charge for kind `behind`, lighter when an own pawn protects the
// pinned piece.
inline int16_t Evaluator::pinCharge(int side, int s, int behind) {
    return int16_t(pos.pawnAttacks[side][s] > 0 ? -PinProtected[behind] : -PinUnprotected[behind]);
}

// The terms both variants share for each of side's pawns; the endgame
// variant differs in four places, marked by `Endgame`. Side and variant are
// template arguments and the sums stay in locals until the end: the byte
// counters would otherwise make the compiler reload every field after each
// store.
template <int Side, bool Endgame>
void Evaluator::pawnTerms() {
    AttackMaps& am = attackMaps;
    EvalState& ev = evalState;
    constexpr int Other = Side ^ 1, Up = Side == White ? 8 : -8;
    const int stage = ev.GameStage;
    const int enemyKing = pos.pieceList[Other][0];
    const bool toMove = am.SideToMove == Side;
    const uint16_t(&own)[64] = am.AttackMap[Side];
    const uint16_t(&enemy)[64] = am.AttackMap[Other];
    int pawnScore = ev.PawnScore[Side], loose = ev.LooseMaterialScore[Side];
    int dark = am.DarkPawnCount[Side], weak = am.WeakPawnCount[Side];
    int n = 0;
    for (int i = pos.lastPawn[Side]; i >= 1; --i) {
        const int q = pos.pawnList[Side][i];
        const int rel = Side == White ? rankOf(q) : 7 - rankOf(q);
        const uint16_t flags = pawnStructure.PawnFileFlags[Side][fileOf(q)];
        dark += SquareColor[q] == 1;
        if (Endgame) pawnScore += rel;

        if (flags & PawnUnprotected) {
            if (rel >= 4) {
                ++n;
                pawnScore -= flags & PawnDuo ? 2 : 4;
            }
            if (Endgame) pawnScore += EnemyKingNearPawn[(Distance[enemyKing][q] + TaxiDistance[enemyKing][q]) / 2];
            const uint16_t a = enemy[q], d = own[q];
            loose -= (Endgame ? 2 : 4) * attackerCount(a);
            if (attackerCount(a) > attackerCount(d) && (signedWord(a) < signedWord(d) || d == 0)) {
                if (toMove && weak == 0) loose -= 6;
                if (pos.pawnAttacks[Other][q] == 0) ++weak;
            } else if (attackerCount(a) == attackerCount(d) && attackerCount(a) > 0) {
                loose -= EqualAttackPenalty[stage];
            }
            const int p = am.PinInfo[q];
            if (p > 0 && p < 8) pawnScore -= PinProtected[p] >> 1;
        }

        if (!(flags & (PawnPassed | PawnBlocked))) {
            const int ahead = q + Up;
            const int occupant = pos.piece[ahead];
            if (Endgame) {
                if (occupant != None && occupant != Pawn) pawnScore -= 3;
            } else if (pos.color[ahead] == Other && occupant != Pawn) {
                pawnScore -= flags & PawnIsolated ? 6 : 3;
            }
            if (!(flags & PawnDominated) &&
                attackerCount(enemy[ahead]) + pos.pawnAttacks[Other][ahead] >
                    attackerCount(own[ahead]) + pos.pawnAttacks[Side][ahead])
                pawnScore += PawnAdvanceTable[Side][q];
        }
    }
    if (n > 0) pawnScore -= (n + 1) * stage * n;
    ev.PawnScore[Side] = int16_t(pawnScore);
    ev.LooseMaterialScore[Side] = int16_t(loose);
    am.DarkPawnCount[Side] = uint8_t(dark);
    am.WeakPawnCount[Side] = uint8_t(weak);
}

void Evaluator::resetAttackMaps() {
    AttackMaps& am = attackMaps;
    // Only occupied squares are ever written or read in the x-ray records,
    // but clearing all of them with wide stores is cheaper than walking the
    // piece lists.
    std::memset(am.AttackMap, 0, sizeof am.AttackMap);
    std::memset(am.PinInfo, 0, sizeof am.PinInfo);
    std::memset(am.DiscoveryInfo, 0, sizeof am.DiscoveryInfo);
    std::memset(am.BatteryInfo, 0, sizeof am.BatteryInfo);
    for (int c = 0; c < 2; ++c) {
        // Counting from 0 here, whatever the caller left in KingZoneCount,
        // keeps KingZone inside its nine entries.
        const int k = pos.pieceList[c][0];
        const uint8_t(&next)[64] = NextSquare[RayKing][k];
        int n = 0;  // counted in a local: a byte store would force reloads
        for (int t = next[k]; t != k; t = next[t]) {
            addAttacker(c, t, ControlKing);
            am.KingZone[c][++n] = int8_t(t);
        }
        am.KingZoneCount[c] = uint8_t(n);
    }
}

void Evaluator::buildAttackMap(int side) {
    // A square adds to a piece's mobility unless one of the side's own pawns
    // stands on it or an enemy pawn guards it. Judged once for all 64
    // squares here, without a branch, instead of with two unpredictable
    // branches at every square each piece reaches.
    const int8_t(&control)[64] = ControlTable.t[side];
    const uint8_t(&enemyPawns)[65] = pos.pawnAttacks[side ^ 1];
    SquareWorth worth;
    const uint16_t(&full)[64] = FullWorth.t[side];
    for (int t = 0; t < 64; ++t) worth[t] = uint16_t(full[t] - ((enemyPawns[t] != 0) << MobilityShift));
    for (int i = 1; i <= pos.lastPawn[side]; ++i) {
        const int q = pos.pawnList[side][i];
        worth[q] = uint16_t(control[q]);
    }
    int gain = 0;
    for (int i = pos.lastPiece[side]; i >= 1; --i) {
        const int p = pos.pieceList[side][i];
        const int k = pos.piece[p];
        int sum = 0;
        switch (k) {
            case Knight: sum = walkKnight(side, p, worth); break;
            case Bishop: sum = walkSlider<Bishop>(side, p, worth); break;
            case Rook: sum = walkSlider<Rook>(side, p, worth); break;
            case Queen: sum = walkSlider<Queen>(side, p, worth); break;
            default: break;
        }
        attackMaps.PieceMobility[p] = uint8_t(sum >> MobilityShift);
        gain += control[p] + (sum & 0xFF);
    }
    evalState.ControlScore[side] += gain;
}

int16_t Evaluator::recordedPinPenalty(int side, int s, int v) {
    const AttackMaps& am = attackMaps;
    if (v < 8) return pinCharge(side, s, v);
    const int t = xraySquare(v);
    if (pos.pawnAttacks[side][t] == 0 &&
        attackerCount(am.AttackMap[side][t]) <= attackerCount(am.AttackMap[side ^ 1][t]))
        return pinCharge(side, s, pos.piece[t]);
    return 0;
}

int16_t Evaluator::attackedLooseValue(int side, int q, int kind, int att) {
    AttackMaps& am = attackMaps;
    const int other = side ^ 1;
    const bool toMove = am.SideToMove == side;
    const int pa = pos.pawnAttacks[other][q];
    int def = attackerCount(am.AttackMap[side][q]) + pos.pawnAttacks[side][q];
    int score = -2 * (att + 1);
    bool hanging;
    const int16_t enemy = signedWord(am.AttackMap[other][q]);
    if (kind == Queen) {
        hanging = def < att || enemy > ControlRook || pa > 0;
        if (hanging && toMove) score -= 12;
    } else {
        hanging = def == 0 || pa > 0 || (kind == Rook && enemy > ControlBishop);
        if (hanging && toMove) {
            score -= 12;
            // A piece pinned to its king and attacked by a pawn is lost.
            if ((kind == Knight || kind == Bishop) && am.PinInfo[q] == King && pa > 0) score -= 24;
        }
        if (am.BatteryInfo[q] != 0) ++def;
        if (pos.pawnAttacks[side][q] == 0) {
            if (att > def && !hanging) {
                hanging = true;
                if (toMove) score -= 12;
            }
            if (att >= def) score -= LooseStagePenalty[evalState.GameStage];
        } else if (att > def && !hanging) {
            score -= LooseStagePenalty[evalState.GameStage] / 2;
        }
    }
    if (am.DiscoveryInfo[q] != 0) score -= 8;
    if (hanging) ++am.HangingCount[side];
    return int16_t(score);
}

void Evaluator::dynamicPawnTerms(int side) {
    if (side == White) pawnTerms<White, false>();
    else pawnTerms<Black, false>();
}

void Evaluator::endgamePawnTerms(int side) {
    if (side == White) pawnTerms<White, true>();
    else pawnTerms<Black, true>();
}

}  // namespace brennik
