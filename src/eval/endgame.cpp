// Endgame evaluations: endings without pawns (the dead draws, driving the
// lone king to a corner, rook against a minor piece), kings and pawns only
// (the square rule, pawn races, king and pawn against king), and pieces with
// pawns (a reduced full evaluation followed by the rules for the wrong rook
// pawn bishop, rook endings, rook against a minor piece and bishops of
// opposite colours).
//
// The stronger side is the one with more material, and black when the
// material is equal.
#include "eval/endgame.h"

#include "board/attack.h"
#include "board/board.h"
#include "board/position.h"
#include "board/raytables.h"
#include "eval/attackmaps.h"
#include "eval/evaluate.h"
#include "eval/evaluator.h"
#include "eval/kingsafety.h"
#include "eval/passedpawns.h"
#include "eval/pawnstructure.h"
#include "eval/pieceterms.h"
#include "eval/scoretable.h"

namespace brennik {

namespace {

// The grids below are written as the board is printed, rank 8 first, so a
// square s reads entry s ^ 56.

// Drives a lone king to any corner.
constexpr int8_t MateCorner[64] = {
    75, 70, 65, 60, 60, 65, 70, 75,
    70, 50, 40, 30, 30, 40, 50, 70,
    65, 40, 30, 20, 20, 30, 40, 65,
    60, 30, 20, 10, 10, 20, 30, 60,
    60, 30, 20, 10, 10, 20, 30, 60,
    65, 40, 30, 20, 20, 30, 40, 65,
    70, 50, 40, 30, 30, 40, 50, 70,
    75, 70, 65, 60, 60, 65, 70, 75,
};

// Bishop and knight mate only in a corner of the bishop's colour: this
// grid favours a1 and h8 (dark); its left-right mirror (s ^ 7) a8 and h1.
constexpr int8_t DarkCorner[64] = {
    -5, -4, -3, -2, 10, 20, 40, 90,
    -4, -3, -2, -1,  5, 10, 20, 40,
    -3, -2, -1, -2,  1,  5, 10, 20,
    -2, -1, -2, -3, -3,  1,  5, 10,
    10,  5,  1, -3, -3, -2, -1, -2,
    20, 10,  5,  1, -2, -1, -2, -3,
    40, 20, 10,  5, -1, -2, -3, -4,
    90, 40, 20, 10, -2, -3, -4, -5,
};

// By the number of free squares around a king.
constexpr int16_t KingZoneFree[9] = {-35, -15, -5, 2, 5, 10, 10, 10, 10};

constexpr int mateCorner(int s) { return MateCorner[s ^ 56]; }
constexpr int darkCorner(int s) { return DarkCorner[s ^ 56]; }
constexpr int lightCorner(int s) { return DarkCorner[s ^ 56 ^ 7]; }

constexpr int absolute(int v) { return v < 0 ? -v : v; }
constexpr int minimum(int a, int b) { return a < b ? a : b; }

// 36 on the four centre squares, 6 less per step (file plus rank) away from
// the nearest of them; 0 in the corners.
constexpr int centralisation(int s) {
    const int f = fileOf(s), r = rankOf(s);
    const int df = f < 3 ? 3 - f : f > 4 ? f - 4 : 0;
    const int dr = r < 3 ? 3 - r : r > 4 ? r - 4 : 0;
    return 36 - 6 * (df + dr);
}

// 30 on the rim, 15 on the next ring, 5 on the third, 0 in the centre.
constexpr int rimValue(int s) {
    const int ring = minimum(minimum(fileOf(s), 7 - fileOf(s)), minimum(rankOf(s), 7 - rankOf(s)));
    constexpr int ByRing[4] = {30, 15, 5, 0};
    return ByRing[ring];
}

}  // namespace

inline int Evaluator::king(int c) { return pos.pieceList[c][0]; }

namespace {

inline bool rookFile(int s) { return fileOf(s) == 0 || fileOf(s) == 7; }
inline bool strictlyBetween(int x, int a, int b) { return (a < x && x < b) || (b < x && x < a); }

}  // namespace

// The square of c's first piece of the given kind, -1 when it has none.
int Evaluator::findPiece(int c, int kind) {
    for (int i = 1; i <= pos.lastPiece[c]; ++i)
        if (pos.piece[pos.pieceList[c][i]] == kind) return pos.pieceList[c][i];
    return -1;
}

// Whether a slider of the given ray type on `from` reaches `to` over the
// board as it stands.
bool Evaluator::slides(int type, int from, int to) {
    const uint8_t(&nextSq)[64] = NextSquare[type][from];
    const uint8_t(&nextDir)[64] = NextDirection[type][from];
    for (int u = nextSq[from]; u != from;) {
        if (u == to) return true;
        u = pos.color[u] == Empty ? nextSq[u] : nextDir[u];
    }
    return false;
}

inline int16_t& Evaluator::score(int c) { return evalState.PositionalScore[c]; }

inline int Evaluator::posDiff(int side) { return score(side) - score(side ^ 1); }

int16_t Evaluator::store(int side, int result) {
    const auto v = int16_t(result);
    storeScore(scoreKeyOf(side), v, evalState.threatCode);
    return v;
}

// Both scores 0 but the stronger side's token value: the position is drawn.
void Evaluator::drawnFor(int stronger, int token) {
    score(stronger ^ 1) = 0;
    score(stronger) = int16_t(token);
}

bool Evaluator::sameColouredBishopPair(int c) {
    int colours[2], n = 0;
    for (int i = 1; i <= pos.lastPiece[c] && n < 2; ++i) {
        const int s = pos.pieceList[c][i];
        if (pos.piece[s] == Bishop) colours[n++] = SquareColor[s];
    }
    return n == 2 && colours[0] == colours[1];
}

// Endings without pawns that nobody can win.
bool Evaluator::deadDraw(int s, int o) {
    const int N = PieceValue[Knight], B = PieceValue[Bishop], R = PieceValue[Rook], Q = PieceValue[Queen];
    if (s == 0 && o == 0) return true;
    if (s != 0 && o != 0) return (s < R && o < R) || (s == o && s <= Q);
    const int st = strongerSide();
    const int m = pos.pieceMaterial[st];
    if (m == 2 * N && pos.kindCount[st][Knight] == 2) return true;
    if (m < R) return true;
    return m == 2 * B && pos.kindCount[st][Bishop] == 2 && sameColouredBishopPair(st);
}

// The race of two unstoppable pawns. Queens one move apart or closer: the
// first queen wins when it checks at once, or when it covers the other
// pawn's queening square and nothing defends it.
bool Evaluator::firstQueenDecides(int q) {
    const int o = q ^ 1;
    PassedPawnState& pp = passedPawns;
    const int mine = pp.QueeningSquare[q], theirs = pp.QueeningSquare[o];
    const int8_t savedPiece[2] = {pos.piece[mine], pos.piece[theirs]};
    const int8_t savedColor[2] = {pos.color[mine], pos.color[theirs]};

    // The racing pawns leave the board with their attacks.
    bool removed[2] = {false, false};
    for (int c = 0; c < 2; ++c) {
        const int s = pp.LastPasserSquare[c];
        if (s < 0 || pos.piece[s] != Pawn || pos.color[s] != c) continue;
        pos.piece[s] = None;
        pos.color[s] = Empty;
        --pos.pawnAttacks[c][PawnAttackA[c][s]];
        --pos.pawnAttacks[c][PawnAttackB[c][s]];
        removed[c] = true;
    }
    pos.piece[mine] = Queen;
    pos.color[mine] = int8_t(q);

    const bool decides =
        slides(RayQueen, mine, king(o)) || (slides(RayQueen, mine, theirs) && !isAttacked(theirs, o));

    pos.piece[theirs] = savedPiece[1];
    pos.color[theirs] = savedColor[1];
    pos.piece[mine] = savedPiece[0];
    pos.color[mine] = savedColor[0];
    for (int c = 1; c >= 0; --c) {
        if (!removed[c]) continue;
        const int s = pp.LastPasserSquare[c];
        pos.piece[s] = Pawn;
        pos.color[s] = int8_t(c);
        ++pos.pawnAttacks[c][PawnAttackA[c][s]];
        ++pos.pawnAttacks[c][PawnAttackB[c][s]];
    }
    return decides;
}

void Evaluator::pawnRace(int side) {
    int steps[2] = {passedPawns.QueeningSteps[White], passedPawns.QueeningSteps[Black]};
    --steps[side];  // the side to move is a move ahead
    if (steps[White] + 1 < steps[Black]) {
        score(White) += 500;
    } else if (steps[Black] + 1 < steps[White]) {
        score(Black) += 500;
    } else {
        ++steps[side];
        const int first = steps[White] < steps[Black] ? White : steps[Black] < steps[White] ? Black : side;
        if (firstQueenDecides(first)) {
            score(first) += 500;
            endgameTrace.rule = "queening race";
        }
    }
}

// Both sides with pawns: kings, passers and races.
int16_t Evaluator::pawnsOnBothSides(int side, int matDiff) {
    const PawnStructure& ps = pawnStructure;
    const PassedPawnState& pp = passedPawns;
    for (int c = 0; c < 2; ++c) score(c) += KingEndgameSquare[c][king(c)];

    // Kings away on the same wing beyond all pawns: the nearer to the
    // enemy's outermost pawn, the better.
    const int lo = minimum(ps.PawnFileRange[White][0], ps.PawnFileRange[Black][0]);
    const int hi = ps.PawnFileRange[White][1] > ps.PawnFileRange[Black][1] ? ps.PawnFileRange[White][1]
                                                                            : ps.PawnFileRange[Black][1];
    const int wf = fileOf(king(White)), bf = fileOf(king(Black));
    if (wf != bf && lo >= 0) {
        int end = -1;
        if (wf < lo && bf < lo) end = 0;
        if (wf > hi && bf > hi) end = 1;
        if (end >= 0)
            for (int c = 0; c < 2; ++c)
                score(c) += 15 * TaxiDistance[king(c ^ 1)][frontPawnSquare(c, ps.PawnFileRange[c][end])];
    }

    for (int c = 0; c < 2; ++c)
        if (pp.QueeningSteps[c] < 20) score(c) += 600;

    if (pp.QueeningSteps[White] < 20 && pp.QueeningSteps[Black] < 20) {
        pawnRace(side);
    } else {
        const bool whitePasses = ps.PassedPawnFlags & 1, blackPasses = ps.PassedPawnFlags & 2;
        if (whitePasses != blackPasses) score(whitePasses ? White : Black) += 100;
        for (int c = 0; c < 2; ++c) {
            if (pos.material[White] != pos.material[Black])
                for (int f = 0; f < 8; ++f)
                    if (pos.pawnsOnFile[c][f] > 0) score(c) += 70;
            for (int i = 1; i <= pos.lastPawn[c]; ++i) {
                const int p = pos.pawnList[c][i];
                score(c) += 8 * (Distance[king(c ^ 1)][p] - Distance[king(c)][p]);
                if (passedFile(c, fileOf(p)) && pos.pawnAttacks[c][p] > 0) score(c) += 100;
            }
        }
    }

    // One pawn each: the king that is late to its own pawn.
    if (pos.lastPawn[White] == 1 && pos.lastPawn[Black] == 1) {
        const int wp = pos.pawnList[White][1], bp = pos.pawnList[Black][1];
        int near[2][2];  // [king][pawn]
        for (int k = 0; k < 2; ++k) {
            near[k][White] = Distance[king(k)][wp] - (k == side);
            near[k][Black] = Distance[king(k)][bp] - (k == side);
        }
        if (near[White][White] > near[Black][White]) score(White) -= 70;
        if (near[Black][Black] > near[White][Black]) score(Black) -= 70;
    }
    return store(side, matDiff + posDiff(side));
}

// Bishop and pawns against a bare king, where a rook pawn with the bishop of
// the wrong colour is drawn once the king reaches its path.
int16_t Evaluator::bishopAndPawns(int side, int matDiff, int st) {
    const int wk = king(st ^ 1);
    int result = matDiff + posDiff(side);
    const int n = pos.lastPawn[st];
    const int first = pos.pawnList[st][1];
    if (n == 1 || n + 3 <= pos.lastPawn[st ^ 1] || pos.pawnsOnFile[st][fileOf(first)] == n) {
        const int fp = frontPawnSquare(st, fileOf(first));
        if (!rookFile(fp)) return store(side, result);
        const int prom = promotionSquare(st, fileOf(fp));
        if (SquareColor[prom] == SquareColor[findPiece(st, Bishop)]) {
            if (pos.lastPawn[st ^ 1] == 0) {
                score(st) += 200;
                result = matDiff + posDiff(side);
            }
            return store(side, result);
        }
        for (int s = fp + forward(st);; s += forward(st)) {
            // White's pawn is stopped by a king next to its path; black's
            // only where black's own king does not cover that square too.
            const bool beside = Distance[wk][s] == 1 && (st == White || Distance[king(st)][s] != 1);
            if (wk == s || beside) {
                drawnFor(st, 10);
                endgameTrace.rule = "wrong bishop";
                return store(side, posDiff(side));
            }
            if (s == prom) break;
        }
        return store(side, result >> 1);
    }
    score(st) += 200;
    return store(side, matDiff + posDiff(side));
}

// Bishops of opposite colours: the score shrinks, and some one- and
// two-pawn endings are drawn outright.
int16_t Evaluator::oppositeBishops(int side, int matDiff, int st) {
    const int wk = st ^ 1;
    const int defender = findPiece(wk, Bishop), attacker = findPiece(st, Bishop);
    const int dk = king(wk), ak = king(st);
    int result = matDiff + posDiff(side);
    if (absolute(pos.material[side] - pos.material[side ^ 1]) < 150)
        result /= 2;
    else
        result = result * 75 / 100;
    endgameTrace.rule = "opposite bishops";

    const int up = forward(st);
    if (pos.lastPawn[st] == 1 && pos.lastPawn[wk] == 0) {
        const int p = pos.pawnList[st][1];
        const int prom = promotionSquare(st, fileOf(p));
        const bool rook = rookFile(p);
        bool drawn = false;
        for (int s = p + up; !drawn; s += up) {
            if (SquareColor[s] == SquareColor[defender] && slides(RayBishop, defender, s) &&
                (Distance[defender][s] != 1 || !rook))
                drawn = true;
            if (dk == s || (rook && Distance[dk][s] == 1)) drawn = true;
            if (s == prom) break;
        }
        if (drawn) {
            drawnFor(st, 10);
            result = posDiff(side);
        }
    } else if (pos.lastPawn[st] == 2 && pos.lastPawn[wk] <= 1) {
        const int p1 = pos.pawnList[st][1], p2 = pos.pawnList[st][2];
        const int rp = rookFile(p1) ? p1 : p2;
        if (rookFile(rp) && SquareColor[promotionSquare(st, fileOf(rp))] != SquareColor[attacker]) {
            auto blockaded = [&](int p) {
                const int prom = promotionSquare(st, fileOf(p));
                for (int s = p + up;; s += up) {
                    if (rookFile(p)) {
                        if (dk == s || (Distance[dk][s] == 1 && Distance[ak][s] != 1)) return true;
                    } else if (defender == s || slides(RayBishop, defender, s)) {
                        return true;
                    }
                    if (s == prom) return false;
                }
            };
            if (blockaded(p1) && blockaded(p2)) {
                drawnFor(st, 20);
                result = posDiff(side);
            }
        }
    }
    return store(side, result);
}

// The piece-material imbalance of the endings with pieces: the side short of
// piece material pays, more when the other side has pawns to promote.
void Evaluator::pieceImbalance(int side) {
    for (int c : {side, side ^ 1}) {
        const int o = c ^ 1;
        const int mine = pos.pieceMaterial[c], theirs = pos.pieceMaterial[o];
        if (theirs <= mine + 90) continue;
        if (theirs < mine + 130) score(c) -= 75;
        if (pos.lastPawn[o] > 1 || (pos.lastPawn[o] == 1 && pos.lastPawn[c] == 0))
            score(c) = int16_t(score(c) - (theirs - mine) / 6);
    }
}

// The lazy margin widened by c's passers as in the middlegame, each tripled
// when the defender has at most two pieces and its king cannot catch it.
template <typename Done>
int Evaluator::widenByEndgamePassers(int c, int m, Done done) {
    const bool fewDefenders = pos.lastPiece[c ^ 1] <= 2;
    for (int f = 0; f < 8 && !done(m); ++f) {
        int v = lazyPasserValue(c, f);
        if (v != 0 && fewDefenders && !kingCatchesPawn(c, frontPawnSquare(c, f))) v *= 3;
        m += v;
    }
    return m;
}

// The threat code of the endings with pieces: only hanging material, enemy
// passers and weak pawns of the side to move count.
int8_t Evaluator::endgameThreatCode(int s) {
    const int o = s ^ 1;
    const AttackMaps& am = attackMaps;
    if (am.HangingCount[s] > 0 || passedPawns.ThreatCount[s] > 0) return 31;
    if (am.WeakPawnCount[s] > 0 && am.HangingCount[o] == 0 && am.WeakPawnCount[s] > am.WeakPawnCount[o]) return 30;
    return 0;
}

int Evaluator::strongerSide() { return pos.material[White] <= pos.material[Black] ? Black : White; }

int16_t Evaluator::pawnlessEnding(int side, int matDiff) {
    endgameTrace.branch = "pawnless";
    if (deadDraw(pos.pieceMaterial[side], pos.pieceMaterial[side ^ 1])) {
        endgameTrace.rule = "dead draw";
        return 0;
    }
    noPawnEnding(side);
    return store(side, matDiff + posDiff(side));
}

void Evaluator::noPawnEnding(int) {
    const int st = strongerSide(), wk = st ^ 1;
    const int sk = king(st), xk = king(wk);
    const int N = PieceValue[Knight], B = PieceValue[Bishop], R = PieceValue[Rook], Q = PieceValue[Queen];

    if (pos.lastPiece[White] == 0 || pos.lastPiece[Black] == 0) {
        score(White) = score(Black) = 0;
        const int bishop = findPiece(st, Bishop);
        if (pos.pieceMaterial[st] == N + B && bishop >= 0) {
            score(st) = int16_t((SquareColor[bishop] ? darkCorner(xk) : lightCorner(xk)) - Distance[sk][xk]);
            endgameTrace.rule = "bishop and knight corner";
        } else {
            score(st) = int16_t(3 * (70 - Distance[sk][xk]) + mateCorner(xk));
            endgameTrace.rule = "mating corner";
        }
        return;
    }

    score(White) = int16_t(centralisation(king(White)));
    score(Black) = int16_t(centralisation(king(Black)));
    const int S = pos.pieceMaterial[st], W = pos.pieceMaterial[wk];
    if (S == R && (W == N || W == B)) {
        score(wk) += 50;
        const int knight = findPiece(wk, Knight);
        if (W == N && knight >= 0 && Distance[xk][knight] >= 4) score(wk) -= int16_t(15 * Distance[xk][knight]);
        endgameTrace.rule = "rook against minor";
    } else if (S == Q && W == R) {
        score(st) -= 200;
        endgameTrace.rule = "queen against rook";
    } else if (S == N + R && W == R) {
        score(wk) += 250;
        endgameTrace.rule = "rook and minor against rook";
    } else if (S == B + R && W == R) {
        score(wk) += 150;
        endgameTrace.rule = "rook and minor against rook";
    }
}

int16_t Evaluator::pawnEnding(int side, int matDiff) {
    endgameTrace.branch = "pawns";
    PassedPawnState& pp = passedPawns;
    pp.QueeningSteps[White] = pp.QueeningSteps[Black] = 20;
    probePawnStructure();
    for (int c = 0; c < 2; ++c) score(c) += evalState.PawnScore[c];
    if (pawnStructure.PassedPawnFlags != 0) pawnEndingPassers();
    for (int c = 0; c < 2; ++c) score(c) += evalState.PassedPawnScore[c];

    if (pos.lastPawn[White] > 0 && pos.lastPawn[Black] > 0) return pawnsOnBothSides(side, matDiff);

    if (pp.QueeningSteps[White] < 20) {
        score(White) += 600;
    } else if (pp.QueeningSteps[Black] < 20) {
        score(Black) += 600;
    } else {
        score(White) = score(Black) = 0;
        const int st = strongerSide();
        if (pos.lastPawn[st] > 0) {
            const int f = fileOf(pos.pawnList[st][1]);
            if (pos.lastPawn[st] > 1 && pos.pawnsOnFile[st][f] != pos.lastPawn[st]) {
                score(st) += 600;
            } else {
                score(st) += kingPawnKing(st, frontPawnSquare(st, f));
                endgameTrace.rule = "king and pawn against king";
            }
        }
    }
    // The material is left out: a pawn that cannot promote is worth nothing.
    return store(side, posDiff(side));
}

int16_t Evaluator::kingPawnKing(int stronger, int q) {
    // Seen from the stronger side: mirrored squares for black.
    const int flip = stronger == White ? 0 : 56;
    const int p = q ^ flip, sk = king(stronger) ^ flip, wk = king(stronger ^ 1) ^ flip;
    const bool strongerToMove = attackMaps.SideToMove == stronger;
    const int r = rankOf(p), f = fileOf(p);
    const int prom = f + 56;

    if (f == 0 || f == 7) {
        const int beside = f == 0 ? 1 : 6, further = f == 0 ? 2 : 5;
        if (Distance[wk][p + 8] <= 1 && Distance[sk][p] > 1) return 0;
        if ((fileOf(wk) == f || fileOf(wk) == beside || fileOf(wk) == further) && rankOf(wk) > r) return 0;
        if (Distance[wk][prom] < Distance[sk][prom]) return 0;
        return int16_t(5 * (2 * r + rankOf(sk)));
    }

    int v = 25 * r;
    if (rankOf(sk) == 5 && r == 4 && Distance[sk][p] == 1) {
        v += 300;
    } else if (wk == sk + 16) {
        // Kings face to face: the stronger king must already be past the pawn.
        if (rankOf(sk) <= r + (strongerToMove ? 1 : 0)) v = 0;
    } else if (!strongerToMove && (wk == sk + 15 || wk == sk + 17) &&
               absolute(fileOf(wk) - fileOf(sk)) == 1 && rankOf(sk) == r + 1) {
        v = 0;
    } else if (rankOf(sk) <= r && rankOf(wk) > r && Distance[sk][prom] > 1) {
        v = 0;
    }
    if (v > 0) v += 18 - TaxiDistance[sk][prom];
    return int16_t(v);
}

void Evaluator::rookEnding(int s, int x, int sk, int xk) {
    if (pos.lastPawn[s] == pos.lastPawn[x] + 1) score(x) += 20;

    if (pos.lastPawn[x] > 0) {
        // Only one side with passers: its rook between the enemy king and
        // the first passer cuts the king off.
        const int flags = pawnStructure.PassedPawnFlags & 3;
        if (flags != 1 && flags != 2) return;
        const int c = flags == 1 ? White : Black, o = c ^ 1;
        int f = 0;
        while (f < 8 && !passedFile(c, f)) ++f;
        if (f == 8) return;
        const int rook = findPiece(c, Rook);
        const int kf = fileOf(king(o));
        if (rook >= 0 && strictlyBetween(fileOf(rook), kf, f)) score(c) += int16_t(15 * absolute(kf - f));
        if (relativeRank(c, frontPawnSquare(c, f)) > relativeRank(c, king(o))) score(o) -= 20;
        return;
    }

    if (pos.lastPawn[s] == 0) return;
    const int pawn = pos.pawnList[s][1];
    const int rook = findPiece(s, Rook), defence = findPiece(x, Rook);
    if (pos.lastPawn[s] == 1 && defence >= 0) {
        // Rook and pawn against rook.
        score(White) = int16_t(score(White) >> 3);
        score(Black) = int16_t(score(Black) >> 3);
        const int prom = promotionSquare(s, fileOf(pawn));
        const int fr = relativeRank(s, pawn);
        score(s) += int16_t(2 * (10 - TaxiDistance[sk][prom]));
        const int d = Distance[xk][prom];
        if (d > 1) score(x) += int16_t(2 * d - 20);
        if (relativeRank(s, xk) < fr) score(x) -= 40;
        score(x) += Distance[sk][defence];
        if (Distance[xk][prom] < 2) {
            const int rr = relativeRank(s, defence);
            if ((rr == 5 && fr < 5) || (rr <= 1 && fr > 4)) score(x) += 10;
        } else if (fileOf(defence) == fileOf(sk)) {
            score(x) += 10;
        }
    }

    // The defending king cut off from the pawns by files.
    const int d = absolute(fileOf(xk) - fileOf(pawn));
    if (d >= 2) {
        if (rook >= 0 && strictlyBetween(fileOf(rook), fileOf(xk), fileOf(pawn))) {
            score(s) += 20;
            if (d > 2) score(s) += 50;
        }
        score(s) += int16_t(5 * d);
    }
}

int16_t Evaluator::pieceEnding(int side, int matDiff, int alpha, int beta) {
    EvalState& ev = evalState;
    const int other = side ^ 1;
    const int N = PieceValue[Knight], B = PieceValue[Bishop], R = PieceValue[Rook], Q = PieceValue[Queen];
    endgameTrace.branch = "pieces";

    probePawnStructure();
    for (int c = 0; c < 2; ++c) score(c) += KingEndgameSquare[c][king(c)];
    pieceImbalance(side);

    if ((pos.pieceMaterial[White] > R || pos.pieceMaterial[Black] > R) &&
        pos.pieceMaterial[White] + pos.pieceMaterial[Black] > Q) {
        const int estimate = matDiff + (ev.PawnScore[side] - ev.PawnScore[other]) + posDiff(side);
        if (estimate - 75 > beta) {
            const int m = widenByEndgamePassers(other, 75, [&](int w) { return estimate - w <= beta; });
            if (estimate - m > beta) return int16_t(estimate - m);
        } else if (estimate + 75 < alpha) {
            const int m = widenByEndgamePassers(side, 75, [&](int w) { return estimate + w >= alpha; });
            if (estimate + m < alpha) return int16_t(estimate + m);
        }
    }

    mapsAndPassers(side);
    for (int c = 0; c < 2; ++c) score(c) += ev.PassedPawnScore[c];

    endgamePawnTerms(White);
    endgamePawnTerms(Black);
    for (int c = 0; c < 2; ++c) score(c) += ev.PawnScore[c];

    forEachPiece([this](int c, int s, int kind) {
        int term;
        switch (kind) {
            case Knight: term = endgameKnightTerm(c, s); break;
            case Bishop: term = endgameBishopTerm(c, s); break;
            case Rook: term = endgameRookTerm(c, s); break;
            default: return;  // a queen adds nothing here
        }
        score(c) += int16_t(term + looseValue(c, s, kind));
    });

    for (int c = 0; c < 2; ++c) {
        const int o = c ^ 1;
        int free = 0;
        for (int i = 1; i <= attackMaps.KingZoneCount[c]; ++i) {
            const int z = attackMaps.KingZone[c][i];
            if (attackMaps.AttackMap[o][z] == 0 && pos.pawnAttacks[o][z] == 0 && pos.color[z] != c) ++free;
        }
        score(c) += int16_t(KingZoneFree[free] + ev.LooseMaterialScore[c]);
    }

    ev.threatCode = endgameThreatCode(side);

    const int st = strongerSide(), wk = st ^ 1;
    const int strongPieces = pos.pieceMaterial[st], weakPieces = pos.pieceMaterial[wk];

    if (strongPieces > 0 && strongPieces <= B && pos.lastPawn[st] == 0 && pos.lastPawn[wk] > 0) {
        // A lone minor piece cannot win against pawns.
        endgameTrace.rule = "minor piece against pawns";
        int result = matDiff + posDiff(side);
        if ((side == st ? result : -result) > 0) result = 0;
        return store(side, result);
    }
    if (strongPieces == B && pos.kindCount[st][Bishop] == 1 && pos.lastPawn[st] > 0 && weakPieces == 0) {
        endgameTrace.rule = "bishop and pawns";
        return bishopAndPawns(side, matDiff, st);
    }
    if (strongPieces == R && weakPieces == R) {
        endgameTrace.rule = "rook ending";
        rookEnding(st, wk, king(st), king(wk));
    } else if (strongPieces == R && (weakPieces == N || weakPieces == B) && pos.lastPawn[wk] == 0) {
        endgameTrace.rule = "rook against minor";
        score(st) = int16_t(rimValue(king(wk)) + 10 - Distance[king(st)][king(wk)]);
        score(wk) = 0;
    } else if (strongPieces == B && weakPieces == B && pos.kindCount[st][Bishop] == 1 &&
               pos.kindCount[wk][Bishop] == 1 &&
               SquareColor[findPiece(st, Bishop)] != SquareColor[findPiece(wk, Bishop)]) {
        return oppositeBishops(side, matDiff, st);
    }
    return store(side, matDiff + posDiff(side));
}

}  // namespace brennik
