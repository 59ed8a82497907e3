// King safety: with the enemy queen on the board, the danger of the king's
// square, its castling, the shelter and the enemy pawn storm on its wing;
// without her, the king's endgame square. Then, in both cases, the back
// rank, the attacked squares around the king, discovered attacks and the
// enemy pieces' tropism. Also the cheap estimate of the lazy cut-off.
// Written from white's side; black reads every square and table mirrored.
#include "eval/kingsafety.h"

#include "board/board.h"
#include "board/position.h"
#include "board/raytables.h"
#include "eval/attackmaps.h"
#include "eval/evallinks.h"
#include "eval/evaluate.h"
#include "eval/evaluator.h"
#include "eval/passedpawns.h"
#include "eval/pawnstructure.h"
#include "eval/pieceterms.h"
#include "eval/squaretables.h"

namespace brennik {

const int16_t KingEndgameSquare[2][64] = {
    {
        -55, -40, -30, -20, -20, -30, -40, -55,
        -30, -25, -15,   0,   0, -15, -25, -30,
        -30, -10,   0,  10,  10,   0, -10, -30,
        -30,  -5,  15,  25,  25,  15,  -5, -30,
        -30,   0,  30,  35,  35,  30,   0, -30,
        -30,   0,  30,  35,  35,  30,   0, -30,
        -30, -10, -10, -10, -10, -10, -10, -30,
        -55, -30, -30, -30, -30, -30, -30, -55,
    },
    {
        -55, -30, -30, -30, -30, -30, -30, -55,
        -30, -10, -10, -10, -10, -10, -10, -30,
        -30,   0,  30,  35,  35,  30,   0, -30,
        -30,   0,  30,  35,  35,  30,   0, -30,
        -30,  -5,  15,  25,  25,  15,  -5, -30,
        -30, -10,   0,  10,  10,   0, -10, -30,
        -30, -25, -15,   0,   0, -15, -25, -30,
        -55, -40, -30, -20, -20, -30, -40, -55,
    },
};

namespace {

using namespace squares;

// How exposed a king is on its square while the enemy queen is on.
constexpr int8_t WhiteKingDangerSquare[64] = {  // rank 1 first
     5,  5,  7,  8,  8,  7,  2,  2,
     5,  5,  8,  9,  9,  7,  2,  2,
    11, 11, 11, 11, 11, 11, 11, 11,
    16, 16, 16, 16, 16, 16, 16, 16,
    19, 19, 19, 19, 19, 19, 19, 19,
    28, 28, 28, 28, 28, 28, 28, 28,
    28, 28, 28, 28, 28, 28, 28, 28,
    28, 28, 28, 28, 28, 28, 28, 28,
};
constexpr SideSquareTable KingDangerSquare = mirroredTable(WhiteKingDangerSquare);

// By the attacker's number of pieces besides the king.
constexpr uint8_t KingDangerScale[17] = {0, 0, 0, 3, 3, 4, 4, 5, 5, 7, 7, 8, 8, 8, 8, 8, 8};
// By the attacker's tropism; 140 from 26 on.
constexpr uint8_t KingAttackScale[27] = {0,  1,  2,  3,  5,  7,  9,   12,  17,  22,  27,  32,  37, 42,
                                         47, 52, 60, 68, 76, 84, 92, 100, 108, 116, 124, 132, 140};
// By the weakness count; 29 from 24 on.
constexpr uint8_t WeaknessScale[31] = {19, 19, 19, 19, 19, 19, 20, 20, 21, 21, 22, 22, 23, 23, 24, 24,
                                       25, 25, 26, 26, 27, 27, 28, 28, 29, 29, 29, 29, 29, 29, 29};

inline bool onRim(int s) { return fileOf(s) == 0 || fileOf(s) == 7 || rankOf(s) == 0 || rankOf(s) == 7; }

inline int minimum(int a, int b) { return a < b ? a : b; }

}  // namespace

inline bool Evaluator::pawnOn(int s) { return pos.piece[s] == Pawn; }

inline bool Evaluator::rookOn(int s) { return pos.piece[s] == Rook; }

inline bool Evaluator::occupied(int s) { return pos.color[s] != Empty; }

namespace {

inline int dangerScale(int pieces) { return KingDangerScale[pieces < 16 ? pieces : 16]; }

}  // namespace

// The engine judges its own king more warily ("CA") or the enemy king more
// boldly ("RI"): either way the king of side c counts extra weaknesses and
// the enemy's tropism doubles.
bool Evaluator::warier(int c) {
    const int engine = rootReadings->engineSide & 1;
    if (evalLinks.settings->optionRI) return engine != c;
    return evalLinks.settings->optionCA && engine == c;
}

// The bishops of side c on the colour of square s (fixed in white's form).
inline uint8_t Evaluator::bishopsOnShadeOf(int c, int s) {
    return SquareColor[s] == 1 ? pieceTerms.BishopOnDark[c] : pieceTerms.BishopOnLight[c];
}

// The hole left by a missing fianchetto pawn on `hole` (g2 or b2 in white's
// form): worse without a bishop of that colour to cover it, and worse again
// when the enemy has one.
int Evaluator::fianchettoHole(int c, int hole, int bare, int bareAgainst, int covered, int coveredAgainst) {
    const int o = c ^ 1;
    const bool enemyBishop = bishopsOnShadeOf(o, hole) != 0;
    if (!bishopsOnShadeOf(c, hole)) return enemyBishop ? bareAgainst : bare;
    if (pos.piece[hole] != Bishop && !(attackMaps.AttackMap[c][hole] & ControlBishop))
        return enemyBishop ? coveredAgainst : covered;
    return 0;
}

// Enemy pawns storming the files of a king whose opponent has castled on
// the other wing; a file without enemy pawns is open to its rooks.
void Evaluator::pawnStorm(int c, int fileA, int fileB, int& w, int& s) {
    const int o = c ^ 1;
    for (int f : {fileA, fileB}) {
        if (pos.pawnsOnFile[o][f] == 0)
            w += 2 * pos.kindCount[o][Rook];
        else if (!(pawnStructure.PawnFileFlags[o][f] & PawnFreePath))
            s += 4 * sideRank(c, frontPawnRank(o, f)) - 28;
    }
}

template <int C>
void Evaluator::kingWing(int king, int pieces, int& w, int& s) {
    constexpr int c = C, o = C ^ 1;
    auto at = [](int sq) { return sideSquare(c, sq); };
    w = pawnStructure.KingShelter[c][1];
    if ((king == at(F1) || king == at(G1)) && (rookOn(at(G1)) || rookOn(at(H1)) || rookOn(at(H2)))) {
        // The rook is shut in beside the king.
        w += 3;
        s -= 10;
        if (king == at(G1) && !pawnOn(at(F2))) w += 2;
    }
    const int f3 = at(F3);
    if (pos.color[f3] == o && (pos.piece[f3] == Pawn || pos.piece[f3] == Bishop) && pawnOn(at(F2)) &&
        !pawnOn(at(G2)))
        w += 10;
    if (!pawnOn(at(G2))) w += fianchettoHole(c, at(G2), 3, 5, 2, 5);
    if (fileOf(kingOf(o)) <= 3 && pieces > 2) {
        w += 6;
        pawnStorm(c, 6, 7, w, s);
    }
    // An open h-file with an enemy rook already on it.
    if (pos.pawnsOnFile[White][7] == 0 && pos.pawnsOnFile[Black][7] == 0 && pos.kindCount[o][Rook] > 0 &&
        (pawnOn(at(F2)) || pawnOf(o, at(G3))) && (rookOn(at(H8)) || rookOn(at(H7)) || rookOn(at(H6))))
        w += 25;
}

template <int C>
void Evaluator::queenWing(int king, int pieces, int& w, int& s) {
    constexpr int c = C, o = C ^ 1;
    auto at = [](int sq) { return sideSquare(c, sq); };
    w = pawnStructure.KingShelter[c][0];
    if ((king == at(C1) || king == at(B1)) && (rookOn(at(A1)) || rookOn(at(A2)) || rookOn(at(B1)))) {
        w += 3;
        s -= 5;
    }
    if (!pawnOn(at(B2))) w += fianchettoHole(c, at(B2), 2, 3, 1, 2);
    if (fileOf(kingOf(o)) >= 4 && pieces > 2) {
        w += 6;
        if ((rootReadings->engineSide & 1) == c) w += 4;
        pawnStorm(c, 1, 0, w, s);
    }
}

// A king still in the centre: the open centre files in front of it, and
// while it can still castle, its weaknesses pulled halfway towards those of
// the wing it can castle to.
template <int C>
void Evaluator::centreKing(int pieces, int& w) {
    constexpr int c = C, o = C ^ 1;
    auto at = [](int sq) { return sideSquare(c, sq); };
    w = pieces + 4;
    for (int f : {3, 4}) {
        if (pawnOn(at(f + 8))) continue;
        w += 3;
        if (!pawnOf(c, at(f + 16))) w += pos.pawnsOnFile[c][f] == 0 ? 5 : 3;
    }
    if (!kingSafetyState.CastlingPending[c]) return;

    int kingSide = pawnStructure.KingShelter[c][1];
    if (occupied(at(F1))) kingSide += 2 + (occupied(at(E2)) && occupied(at(G2)) ? 1 : 0);
    if (occupied(at(G1))) kingSide += 2;
    int queenSide = pawnStructure.KingShelter[c][0] + 2 * (occupied(at(D1)) + occupied(at(C1)) + occupied(at(B1)));
    const int enemyFile = fileOf(kingOf(o));
    if (enemyFile >= 5) queenSide += 3;
    if (enemyFile <= 2) kingSide += 3;

    int target;
    if (pos.moveCount[at(A1)] != 0)
        target = kingSide;
    else if (pos.moveCount[at(H1)] != 0)
        target = queenSide;
    else
        target = minimum(kingSide, queenSide);
    if (w > target) w -= (w - target) / 2;
}

// The side is a template argument so that every turn of a square, rank or
// table to the side's view folds to a constant.
template <int C>
int16_t Evaluator::kingSafetyOf() {
    constexpr int c = C, o = C ^ 1;
    const int king = kingOf(c);
    const int pieces = pos.lastPiece[o];
    auto at = [](int sq) { return sideSquare(c, sq); };
    int w = 0, s = 0, pressure = 0;
    kingSafetyState.CastlingPending[c] = 0;

    const bool danger = pos.kindCount[o][Queen] > 0 && pieces >= 2;
    if (danger) {
        s = -KingDangerSquare.t[c][king] * (pieces - 1);
        if (pos.castled[c] == 0 && kingSafetyState.CastlingPossible[c]) {
            // Castling was possible at the root: still pending, or lost in the search.
            if (pos.moveCount[at(E1)] == 0 && (pos.moveCount[at(A1)] == 0 || pos.moveCount[at(H1)] == 0))
                kingSafetyState.CastlingPending[c] = 1;
            else
                s -= 50;
        }
        if (fileOf(king) >= 5)
            kingWing<C>(king, pieces, w, s);
        else if (fileOf(king) <= 2)
            queenWing<C>(king, pieces, w, s);
        else
            centreKing<C>(pieces, w);
    } else {
        s = KingEndgameSquare[c][king];
        if (pieces > 2) s -= (pieces - 1) * minimum(KingDangerSquare.t[c][king], 12);
    }

    // Back rank: no square in front of the king to step to.
    if (evalState.GameStage >= 2 && sideRank(c, rankOf(king)) == 0) {
        const int front = king + (c == White ? 8 : -8);
        bool escape = false;
        for (int df = -1; df <= 1; ++df) {
            const int f = fileOf(king) + df;
            if (f < 0 || f > 7) continue;
            const int z = front + df;
            if (!pawnOn(z) && attackMaps.AttackMap[o][z] == 0 && pos.pawnAttacks[o][z] == 0) escape = true;
        }
        if (!escape) s -= 2 * (2 + pos.kindCount[o][Rook] + pos.kindCount[o][Queen]);
    }

    // The squares around the king: free ones, attacked ones, and those the
    // enemy attacks twice where only the king defends.
    int free = 0;
    for (int i = 1; i <= attackMaps.KingZoneCount[c]; ++i) {
        const int z = attackMaps.KingZone[c][i];
        const uint16_t enemy = attackMaps.AttackMap[o][z];
        if (enemy == 0 && pos.pawnAttacks[o][z] == 0) {
            if (pos.color[z] != c) ++free;
            continue;
        }
        ++w;
        if (attackMaps.AttackMap[c][z] < ControlQueen && pos.pawnAttacks[c][z] == 0 &&
            attackerCount(enemy) + pos.pawnAttacks[o][z] >= 2) {
            if (enemy & ControlQueen) {
                w += 8;
                ++pressure;
            } else if ((enemy & ControlRook) && TaxiDistance[king][z] == 1) {
                w += onRim(king) ? 6 : 3;
                ++pressure;
            } else if ((enemy & ControlBishop) && TaxiDistance[king][z] == 2) {
                w += 2;
            }
        }
    }
    if (free == 0) ++w;
    if (pieceTerms.RooksOnSeventh[o] > 1 && sideRank(c, rankOf(king)) <= 2) w += 3;

    const bool wary = warier(c);
    if (danger) {
        if (pieces > 2) {
            if (wary) w += pieces - 1;
            s -= (dangerScale(pieces) * w) / 2;
        } else {
            s -= w + w / 2;
        }
    } else {
        s -= w / 2;
    }

    if (attackMaps.DiscoveryInfo[king] != 0) {
        ++pressure;
        s -= 8;
    }
    if (pressure > 0) {
        evalState.KingPressureScore[o] += pressure;
        if (pos.kindCount[o][Queen] > 0) ++passedPawns.ThreatCount[c];
        s -= 10;
    }

    int tropism = pieceTerms.KingTropism[o];
    if (wary && tropism < 30) {
        tropism *= 2;
        pieceTerms.KingTropism[o] = uint8_t(tropism);
    }
    const int attack = KingAttackScale[tropism < 26 ? tropism : 26];
    s -= ((w > 30 ? 29 : WeaknessScale[w]) * attack) >> 4;
    return int16_t(s);
}

int16_t Evaluator::kingSafety(int c) { return c == White ? kingSafetyOf<White>() : kingSafetyOf<Black>(); }

void Evaluator::lazyKingDanger() {
    for (int c = 0; c < 2; ++c) {
        const int o = c ^ 1;
        const int pieces = pos.lastPiece[o];
        if (pos.kindCount[o][Queen] == 0 || pieces < 2) continue;
        const int king = kingOf(c);
        int u;
        if (fileOf(king) >= 5) {
            u = (5 * pawnStructure.KingShelter[c][1]) / 3;
        } else if (fileOf(king) <= 2) {
            u = (5 * pawnStructure.KingShelter[c][0]) / 3;
        } else {
            u = pieces + 5;
            if (!pawnOn(sideSquare(c, squares::D2))) u += 4;
            if (!pawnOn(sideSquare(c, squares::E2))) u += 4;
        }
        evalState.LazyKingDanger[c] += -(dangerScale(pieces) * u) / 2 - KingDangerSquare.t[c][king] * (pieces - 1);
    }
}

}  // namespace brennik
