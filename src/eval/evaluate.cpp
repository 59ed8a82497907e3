// The evaluation driver: how much work a call does (material only, a cached
// score, a lazy bound or the full evaluation), the side bonus that stays out
// of the cache, the driver's own terms (centre, development, bishop pair,
// queen endings), the threat code, and the sum of all terms.
#include "eval/evaluate.h"

#include "board/board.h"
#include "board/position.h"
#include "board/raytables.h"
#include "eval/attackmaps.h"
#include "eval/endgame.h"
#include "eval/evallinks.h"
#include "eval/evaluator.h"
#include "eval/kingsafety.h"
#include "eval/passedpawns.h"
#include "eval/pawnstructure.h"
#include "eval/pieceterms.h"
#include "eval/scoretable.h"

namespace brennik {

namespace {

constexpr int A1 = 0, B1 = 1, C1 = 2, D1 = 3, E1 = 4, F1 = 5, G1 = 6, H1 = 7;
constexpr int D2 = 11, E2 = 12, D3 = 19, E3 = 20;
constexpr int D4 = 27, E4 = 28, D5 = 35, E5 = 36;
constexpr int D6 = 43, E6 = 44, D7 = 51, E7 = 52;
constexpr int A8 = 56, B8 = 57, C8 = 58, D8 = 59, E8 = 60, F8 = 61, G8 = 62, H8 = 63;

// What a passer threatens when the lazy estimate is judged: by the rank index
// of the most advanced pawn on the file.
constexpr int16_t LazyPasserValue[2][8] = {
    {0, 10, 20, 60, 120, 240, 300, 0},
    {0, 300, 240, 120, 60, 20, 10, 0},
};

inline int absolute(int v) { return v < 0 ? -v : v; }
inline int minimum(int a, int b) { return a < b ? a : b; }

}  // namespace

inline bool Evaluator::unmoved(int a, int b) { return pos.moveCount[a] == 0 && pos.moveCount[b] == 0; }

// Widens the lazy margin by the passers of c, file by file from a to h,
// until `done` says the widened margin no longer allows the bound.
template <typename Done>
int Evaluator::widenByPassers(int c, int m, Done done) {
    // Without a passer of c every file adds nothing: skip the eight probes.
    if (!(pawnStructure.PassedPawnFlags & (1 << c))) return m;
    for (int f = 0; f < 8 && !done(m); ++f) m += lazyPasserValue(c, f);
    return m;
}

void Evaluator::sideBonus(int side, int other) {
    EvalState& ev = evalState;
    ev.SideBonus[side] = 4;  // tempo
    const int engine = rootReadings->engineSide & 1;
    ev.SideBonus[engine] += rootReadings->rootMoveBonus[1];
    if (pos.kindCount[engine][Queen] > 0) ev.SideBonus[engine] += 5;

    const int d = pos.material[White] - pos.material[Black];
    if (absolute(d) > 80) {
        const int ahead = d > 0 ? White : Black;
        const int behind = ahead ^ 1;
        // 3320: one side's pieces at the start, so the bonus for trading down
        // grows as the side behind loses its pieces.
        if (absolute(d) > 170) ev.SideBonus[ahead] += minimum(20, (3320 - pos.pieceMaterial[behind]) / 40);
        ev.SideBonus[ahead] += minimum(100, absolute(d) / 4);
        if (pos.lastPawn[ahead] < 5) ev.SideBonus[behind] += (6 - pos.lastPawn[ahead]) * 5;
        if (behind == engine && pos.kindCount[behind][Queen] == 0) ev.SideBonus[behind] -= 15;
    }

    if (ev.GameStage != 3) {
        const int s = pos.pieceMaterial[side], o = pos.pieceMaterial[other];
        if (o > s + 90) ev.SideBonus[side] -= o < s + 130 ? 75 : (o - s) / 7;
        if (s > o + 90) ev.SideBonus[other] -= s < o + 130 ? 75 : (s - o) / 7;
    }
}

int8_t Evaluator::computeThreatCode(int s, int o) {
    const AttackMaps& am = attackMaps;
    const PassedPawnState& pp = passedPawns;
    if (am.HangingCount[s] > 0 || pp.ThreatCount[s] > 0) return pp.ThreatCount[o] > 0 ? 41 : 31;
    if (am.WeakPawnCount[s] > 0 && am.HangingCount[o] == 0 && am.WeakPawnCount[s] > am.WeakPawnCount[o])
        return pp.ThreatCount[o] > 0 ? 40 : 30;
    if (pp.ThreatCount[o] > 0) return -40;
    return 0;
}

// The four centre squares: an occupant scores for its colour; an empty
// square scores for the only side whose pieces attack it, unless the other
// side's pawns cover it.
void Evaluator::centreTerm() {
    static constexpr int Centre[4] = {D4, E4, D5, E5};
    EvalState& ev = evalState;
    for (int s : Centre) {
        if (pos.color[s] != Empty) {
            ev.PositionalScore[pos.color[s]] += 2;
            continue;
        }
        const uint16_t w = attackMaps.AttackMap[White][s], b = attackMaps.AttackMap[Black][s];
        if (w != 0 && b == 0 && pos.pawnAttacks[Black][s] == 0) ev.PositionalScore[White] += 3;
        if (b != 0 && w == 0 && pos.pawnAttacks[White][s] == 0) ev.PositionalScore[Black] += 3;
    }
}

// Minor pieces still at home while castling is pending, worse once the
// queen has gone out; a centre pawn at home behind a blocked square.
void Evaluator::developmentTerm() {
    struct Home {
        int knightA, bishopA, bishopB, knightB, queen, kingPawn, kingStop, queenPawn, queenStop;
    };
    static constexpr Home Homes[2] = {
        {B1, C1, F1, G1, D1, E2, E3, D2, D3},
        {B8, C8, F8, G8, D8, E7, E6, D7, D6},
    };
    for (int c = 0; c < 2; ++c) {
        const Home& h = Homes[c];
        int16_t& score = evalState.PositionalScore[c];
        if (kingSafetyState.CastlingPending[c]) {
            const int n = (pos.piece[h.knightA] == Knight) + (pos.piece[h.bishopA] == Bishop) +
                          (pos.piece[h.bishopB] == Bishop) + (pos.piece[h.knightB] == Knight);
            score -= 6 * n;
            if (n > 1 && (pos.moveCount[h.queen] != 0 || pos.piece[h.queen] != Queen)) score -= 6 * n;
        }
        if ((pos.piece[h.kingPawn] == Pawn && pos.color[h.kingStop] != Empty) ||
            (pos.piece[h.queenPawn] == Pawn && pos.color[h.queenStop] != Empty))
            score -= 20;
    }
}

// Late middlegame: queen against queen, and queen against queen and a minor
// piece without pawns.
void Evaluator::queenEndingTerms() {
    EvalState& ev = evalState;
    const int Q = PieceValue[Queen], B = PieceValue[Bishop];
    if (pos.pieceMaterial[White] == Q && pos.pieceMaterial[Black] == Q) {
        ev.PositionalScore[White] = int16_t(ev.PositionalScore[White] >> 1);
        ev.PositionalScore[Black] = int16_t(ev.PositionalScore[Black] >> 1);
        if (pos.material[White] != pos.material[Black]) {
            const int c = pos.material[White] > pos.material[Black] ? White : Black;
            int16_t& score = ev.PositionalScore[c];
            if (pos.lastPawn[c] < 5) score -= 20;
            if (pos.lastPawn[c] < 4) score -= 20;
            if (pos.lastPawn[c] == 1) {
                const int p = pos.pawnList[c][1];
                const bool advanced = c == White ? rankOf(p) >= 4 : rankOf(p) <= 3;
                score += advanced && Distance[pos.pieceList[c][0]][p] <= 2 ? 30 : -10;
            }
        }
    }
    if (pos.lastPawn[White] == 0 && pos.lastPawn[Black] == 0) {
        const int mw = pos.material[White], mb = pos.material[Black];
        if (mw == Q && mb > Q && mb <= Q + B) {
            ev.PositionalScore[White] = 0;
            ev.PositionalScore[Black] = -200;
        } else if (mb == Q && mw > Q && mw <= Q + B) {
            ev.PositionalScore[Black] = 0;
            ev.PositionalScore[White] = -200;
        }
    }
}

void Evaluator::resetFullAccumulators() {
    EvalState& ev = evalState;
    for (int c = 0; c < 2; ++c) {
        ev.PieceScore[c] = 0;
        ev.LooseMaterialScore[c] = 0;
        ev.KingSafetyScore[c] = 0;
        ev.KingPressureScore[c] = 0;
        attackMaps.HangingCount[c] = 0;
        attackMaps.WeakPawnCount[c] = 0;
        attackMaps.KingZoneCount[c] = 0;
        passedPawns.ThreatCount[c] = 0;
    }
}

inline int16_t Evaluator::finish(int side, int other, int matDiff, uint8_t key) {
    const EvalState& ev = evalState;
    const auto cached = int16_t(matDiff + ev.PositionalScore[side] - ev.PositionalScore[other]);
    storeScore(key, cached, ev.threatCode);
    return int16_t(cached + ev.SideBonus[side] - ev.SideBonus[other]);
}

int16_t Evaluator::fullEvaluation(int side, int other, int matDiff, uint8_t key) {
    EvalState& ev = evalState;
    resetFullAccumulators();

    mapsAndPassers(side);

    dynamicPawnTerms(White);
    dynamicPawnTerms(Black);

    addPieceTerms(White);
    addPieceTerms(Black);

    // The pair counts for less the more the centre files are blocked by pawns.
    const int centrePawns = pos.pawnsOnFile[White][3] + pos.pawnsOnFile[White][4] +
                            pos.pawnsOnFile[Black][3] + pos.pawnsOnFile[Black][4];
    for (int c = 0; c < 2; ++c)
        if (pos.kindCount[c][Bishop] > 1) ev.PieceScore[c] += 19 - 3 * centrePawns;

    for (int c = 0; c < 2; ++c) ev.KingSafetyScore[c] = int16_t(minimum(0, kingSafety(c)));

    ev.threatCode = computeThreatCode(side, other);

    const int weak = attackMaps.WeakPawnCount[side], hanging = attackMaps.HangingCount[side];
    if (weak > 1) ev.LooseMaterialScore[side] -= 3 * weak * weak;
    if (hanging > 1) ev.LooseMaterialScore[side] -= 5 * hanging * hanging;

    centreTerm();
    if (ev.GameStage == 0) developmentTerm();

    for (int c = 0; c < 2; ++c) {
        ev.KingPressureScore[c] *= 3;
        ev.MobilityScore[c] *= 3;
        ev.PositionalScore[c] += ev.KingPressureScore[c] + ev.KingSafetyScore[c] + ev.LooseMaterialScore[c] +
                                 ev.PieceScore[c] + ev.ControlScore[c] + ev.MobilityScore[c] + ev.PawnScore[c] +
                                 ev.PassedPawnScore[c];
    }

    if (ev.GameStage == 2) queenEndingTerms();

    return finish(side, other, matDiff, key);
}

int16_t Evaluator::endgameEvaluation(int side, int alpha, int beta, int matDiff) {
    EvalState& ev = evalState;
    resetFullAccumulators();
    endgameTrace = {"none", "none"};
    // In the endgame the side bonus is part of the cached score.
    ev.PositionalScore[White] = ev.SideBonus[White];
    ev.PositionalScore[Black] = ev.SideBonus[Black];
    if (pos.lastPawn[White] == 0 && pos.lastPawn[Black] == 0) return pawnlessEnding(side, matDiff);
    if (pos.lastPiece[White] == 0 && pos.lastPiece[Black] == 0) return pawnEnding(side, matDiff);
    return pieceEnding(side, matDiff, alpha, beta);
}

void Evaluator::mapsAndPassers(int side) {
    resetAttackMaps();
    buildAttackMap(side);
    buildAttackMap(side ^ 1);
    for (int c = 0; c < 2; ++c) {
        pieceTerms.BishopOnLight[c] = 0;
        pieceTerms.BishopOnDark[c] = 0;
        pieceTerms.RooksOnSeventh[c] = 0;
        pieceTerms.FirstRookFile[c] = -1;
        passedPawns.QueeningSteps[c] = 20;
    }
    if (pawnStructure.PassedPawnFlags != 0) passedPawnTerms();
}

int Evaluator::lazyPasserValue(int c, int f) {
    if (pos.pawnsOnFile[c][f] == 0 || !(pawnStructure.PawnFileFlags[c][f] & PawnPassed)) return 0;
    return LazyPasserValue[c][frontPawnRank(c, f)];
}

int stageOf(int nonPawnMaterial) {
    if (nonPawnMaterial >= 5301) return 0;
    if (nonPawnMaterial >= 4200) return 1;
    if (nonPawnMaterial >= 1770) return 2;
    return 3;
}

uint8_t Evaluator::scoreKeyOf(int side) {
    uint8_t key = uint8_t(side & 1);
    if (unmoved(E1, A1)) key |= 0x08;
    if (unmoved(E1, H1)) key |= 0x04;
    if (unmoved(E8, A8)) key |= 0x20;
    if (unmoved(E8, H8)) key |= 0x10;
    return key;
}

void Evaluator::prepareEvaluation() {
    countKinds();
    evalState.GameStage = int8_t(stageOf(pos.pieceMaterial[White] + pos.pieceMaterial[Black]));
    struct Corner {
        int king, rookA, rookH;
    };
    static constexpr Corner Corners[2] = {{E1, A1, H1}, {E8, A8, H8}};
    for (int c = 0; c < 2; ++c) {
        const Corner& k = Corners[c];
        // Only the squares count: whose king or rook stands there is not asked.
        const bool rookReady = (pos.moveCount[k.rookA] == 0 && pos.piece[k.rookA] == Rook) ||
                               (pos.moveCount[k.rookH] == 0 && pos.piece[k.rookH] == Rook);
        kingSafetyState.CastlingPossible[c] =
            pos.castled[c] == 0 && pos.moveCount[k.king] == 0 && pos.piece[k.king] == King && rookReady;
    }
}

int16_t Evaluator::evaluate(int side, int materialOnly, int alpha, int beta) {
    EvalState& ev = evalState;
    side &= 1;
    const int other = side ^ 1;
    const int matDiff = pos.material[side] - pos.material[other];

    materialBalance[pos.ply] = int16_t(matDiff);
    ev.GameStage = int8_t(stageOf(pos.pieceMaterial[White] + pos.pieceMaterial[Black]));
    ev.threatCode = 0;
    attackMaps.SideToMove = int8_t(side);

    if (evalLinks.settings->optionBits & OptionKnowledgeOff) return int16_t(matDiff);
    if (materialOnly > 0 && pos.material[White] + pos.material[Black] > 700) return int16_t(matDiff);

    for (int c = 0; c < 2; ++c) {
        ev.SideBonus[c] = 0;
        ev.PositionalScore[c] = 0;
        ev.LazyKingDanger[c] = 0;
        ev.PawnScore[c] = 0;
        ev.PassedPawnScore[c] = 0;
        ev.MobilityScore[c] = 0;
        attackMaps.DarkPawnCount[c] = 0;
        pawnStructure.PawnFileRange[c][0] = -1;
        pawnStructure.PawnFileRange[c][1] = -1;
        pieceTerms.KingTropism[c] = 0;
        passedPawns.QueeningSteps[c] = 20;
        passedPawns.QueeningSquare[c] = -1;
        passedPawns.LastPasserSquare[c] = -1;
    }
    pawnStructure.PassedPawnFlags = 0;

    sideBonus(side, other);

    int16_t cached;
    int8_t cachedThreat;
    const uint8_t key = scoreKeyOf(side);  // the store after a full evaluation files under it too
    if (probeScore(key, cached, cachedThreat)) {
        ev.threatCode = cachedThreat;
        if (ev.GameStage == 3) return cached;
        return int16_t(cached + ev.SideBonus[side] - ev.SideBonus[other]);
    }

    for (int c = 0; c < 2; ++c) {
        ev.ControlScore[c] = 0;
        ev.SideBonus[c] += 15 * pos.kindCount[c][Bishop];
    }

    if (ev.GameStage == 3) return endgameEvaluation(side, alpha, beta, matDiff);

    if (rootReadings->iterationDepth <= 1) {
        // No lazy bound before and during the first iteration.
        probePawnStructure();
    } else {
        probePawnStructure();
        lazyKingDanger();
        const int estimate = matDiff + (ev.PawnScore[side] - ev.PawnScore[other]) +
                             (ev.LazyKingDanger[side] - ev.LazyKingDanger[other]) +
                             (ev.SideBonus[side] - ev.SideBonus[other]);
        if (estimate - 100 > beta) {
            // The opponent's passers may still cost more than the margin.
            const int m = widenByPassers(other, 100, [&](int w) { return estimate - w <= beta; });
            if (estimate - m > beta) return int16_t(estimate - m);
        } else if (estimate + 100 < alpha) {
            const int m = widenByPassers(side, 100, [&](int w) { return estimate + w >= alpha; });
            if (estimate + m < alpha) return int16_t(estimate + m);
        }
    }

    return fullEvaluation(side, other, matDiff, key);
}

}  // namespace brennik
