// Passed pawns: the square rule, the passer terms with pieces on the board
// (path control, the rook behind, the kings, connected passers), their
// pawn-ending form that also finds the unstoppable pawns, and the bonuses for
// an outside passer and for the only side with passers.
//
// Every term is written once from the pawn's side: ranks count from that
// side's first rank and the step forward is +8 for white, -8 for black.
#include "eval/passedpawns.h"

#include "board/board.h"
#include "board/raytables.h"
#include "eval/attackmaps.h"
#include "eval/evallinks.h"
#include "eval/evaluate.h"
#include "eval/evaluator.h"
#include "eval/pawnstructure.h"

namespace brennik {

namespace {

// By the pawn's rank counted from its own side.
constexpr int16_t PassedRankValue[8] = {0, 10, 20, 45, 60, 90, 130, 0};
constexpr int16_t KingEscortBonus[8] = {0, 0, 0, 10, 15, 25, 50, 0};
constexpr int16_t ProtectedPasserBonus[8] = {0, 0, 0, 5, 20, 35, 50, 0};
// By the enemy king's distance to the square in front of the pawn.
constexpr int16_t KingGapPenalty[6] = {-20, -18, -14, -10, -6, -2};
// By how far the own king stands from the square in front of the pawn.
constexpr int16_t OwnKingSupport[6] = {0, 30, 20, 12, 6, 3};
// By the number of the opponent's pieces: a passer counts for more the
// fewer pieces are left to stop it.
constexpr int16_t EndgamePasserBonus[6] = {300, 100, 35, 25, 15, 5};
constexpr int16_t OutsidePasserBonus[8] = {128, 48, 24, 12, 6, 3, 2, 1};

constexpr int kingGapPenalty(int d) { return d < 6 ? KingGapPenalty[d] : 0; }
constexpr int ownKingSupport(int d) { return d < 6 ? OwnKingSupport[d] : 0; }
constexpr int endgamePasserBonus(int pieces) { return pieces < 6 ? EndgamePasserBonus[pieces] : 5; }
constexpr int outsidePasserBonus(int pieces) { return pieces < 8 ? OutsidePasserBonus[pieces] : 0; }

}  // namespace

inline bool Evaluator::hasPasser(int c) { return (pawnStructure.PassedPawnFlags & (1 << c)) != 0; }

inline int Evaluator::attackers(int c, int s) { return attackMaps.AttackMap[c][s] & 0xFF; }

inline bool Evaluator::enemyMan(int c, int s) { return pos.color[s] == (c ^ 1); }

// A rook of colour `rook` on the pawn's file behind it (on the pawn's side's
// lower ranks) that the map of that colour shows attacking the pawn.
bool Evaluator::rookBehind(int c, int rook, int fs) {
    if (!(attackMaps.AttackMap[rook][fs] & ControlRook)) return false;
    for (int s = fs - forward(c); s >= 0 && s < 64; s -= forward(c))
        if (pos.piece[s] == Rook && pos.color[s] == rook) return true;
    return false;
}

// The sum of one side's passers with pieces on the board.
int Evaluator::passerSum(int c) {
    const int o = c ^ 1;
    const int up = forward(c);
    const int own = pos.pieceList[c][0], enemy = pos.pieceList[o][0];
    const bool toMove = attackMaps.SideToMove == c;
    const int stage = evalState.GameStage;
    const int R = PieceValue[Rook], Q = PieceValue[Queen];
    int score = 0;

    for (int f = 0; f < 8; ++f) {
        if (!passedFile(c, f)) continue;
        const int fs = frontPawnSquare(c, f);
        const int r = relativeRank(c, fs);
        const int x = PassedRankValue[r];
        const int p = promotionSquare(c, f);
        const int ahead = fs + up;

        score += x;
        if (pawnStructure.PawnFileFlags[c][f] & PawnDoubled) score -= 24;
        if (!toMove && r >= 5) passedPawns.ThreatCount[o] = 1;

        if (evalLinks.settings->optionRI) {
            if (rootReadings->engineSide == c) score += 6 * r;
        } else if (evalLinks.settings->optionCA) {
            if (rootReadings->engineSide == o) score -= 6 * r;
        }
        passedPawns.LastPasserSquare[c] = int8_t(fs);

        if (stage < 2) {
            for (int s = ahead;; s += up) {
                if (enemyMan(c, s)) {
                    score -= x / 3;
                    break;
                }
                if (s == p) break;
            }
        } else {
            if (pos.pieceMaterial[o] < 1600) score += (1600 - pos.pieceMaterial[o]) / 50;

            const bool ownRook = rookBehind(c, c, fs);
            const bool enemyRook = !ownRook && rookBehind(c, o, fs);

            bool pathBlocked = false;
            for (int s = ahead;; s += up) {
                if (enemyMan(c, s)) pathBlocked = true;
                if (s == p) break;
            }
            const bool blockaded = enemyMan(c, ahead);

            const int gap = Distance[ahead][enemy];
            score += kingGapPenalty(gap);
            if (pos.pieceMaterial[c] == R && pos.pieceMaterial[o] == R && r >= 5 && gap > 2)
                score += ownRook ? 3 * r : r;

            const int caught = kingCatchesPawn(c, fs);
            if (pathBlocked) {
                score -= x / 3;
            } else {
                const auto mine = int16_t(attackMaps.AttackMap[c][p]), theirs = int16_t(attackMaps.AttackMap[o][p]);
                if (attackers(c, p) + (ownRook ? 1 : 0) >= attackers(o, p) || mine > theirs) score += 2 * r;
                if (enemyRook || caught) {
                    if (caught) score -= x / 3;
                } else {
                    bool controlled = true;
                    for (int s = ahead;; s += up) {
                        if (attackers(o, s) > attackers(c, s) + (ownRook ? 1 : 0)) controlled = false;
                        if (s == p) break;
                    }
                    if (controlled) {
                        if (toMove && r == 6) score += 100;
                        score += x / 3;
                        if (stage == 3) score += endgamePasserBonus(pos.lastPiece[o]);
                    }
                }
            }

            if (stage == 3) {
                if (pos.pieceMaterial[o] == R || pos.pieceMaterial[o] == Q) {
                    const int q = toMove ? ahead : fs;
                    if (relativeRank(c, q) >= 5 && Distance[own][q] <= 1 && !caught) score += 20 * r;
                } else if (pos.pieceMaterial[c] < R && caught && Distance[own][ahead] > 2) {
                    if (pos.lastPiece[c] == 0)
                        score -= 2 * (x / 2);
                    else if (pathBlocked)
                        score -= x / 2;
                }
            }

            const int m = pos.pieceMaterial[o] / 100;
            if (m < 19) score += (19 - m) * r / 4;

            if (r >= 4) {
                int d;
                if (own == fs - up) {
                    d = 3;
                } else {
                    d = TaxiDistance[own][ahead];
                    if (fileOf(own) == f) ++d;
                    if (own == ahead) ++d;
                }
                score += ownKingSupport(d);
            }

            if (!blockaded && (attackMaps.AttackMap[c][ahead] & ControlKing)) {
                score += KingEscortBonus[r];
                if (attackMaps.AttackMap[c][p] & ControlKing) {
                    score += 25;
                    if (pos.lastPiece[o] < 4) score += 100 - 30 * pos.lastPiece[o];
                }
            }
        }

        if (pos.pawnAttacks[c][fs] > 0) score += ProtectedPasserBonus[r];

        // Connected passers, counted once from the lower file.
        if (f < 7 && passedFile(c, f + 1)) {
            const int fs2 = frontPawnSquare(c, f + 1);
            const int r2 = relativeRank(c, fs2);
            score += 30;
            if (f < 6 && passedFile(c, f + 2)) score += 30;
            if (r >= 5 && r2 >= 5) {
                score += 125;
                if (pos.pieceMaterial[o] < Q && !enemyMan(c, ahead) && !enemyMan(c, fs2 + up)) {
                    score += 125;
                    if (pos.pieceMaterial[o] <= R && (!kingCatchesPawn(c, fs) || !kingCatchesPawn(c, fs2)))
                        score += 380;
                }
            } else if ((r >= 5 && r2 == 4) || (r == 4 && r2 >= 5)) {
                score += 30;
            }
        }
    }
    return score;
}

// Whether c's passer on its outermost pawn file stands outside all of the
// opponent's pawns: the lowest file on the queen's wing, or the highest on
// the king's wing.
bool Evaluator::outsidePasser(int c) {
    const int o = c ^ 1;
    const int8_t(&mine)[2] = pawnStructure.PawnFileRange[c];
    const int8_t(&theirs)[2] = pawnStructure.PawnFileRange[o];
    if (mine[0] >= 0 && passedFile(c, mine[0]) && mine[0] <= 3 && mine[0] < theirs[0]) return true;
    return mine[1] >= 0 && passedFile(c, mine[1]) && mine[1] >= 4 && mine[1] > theirs[1];
}

inline void Evaluator::addPassedScore(int c, int v) {
    evalState.PassedPawnScore[c] = int16_t(evalState.PassedPawnScore[c] + v);
}

// The outside-passer bonus; needs at least two pawns on each side. In pawn
// endings white's outside passer earns `alone` more when black has no passer.
void Evaluator::addOutsidePasserBonus(int alone) {
    if (pos.lastPawn[White] < 2 || pos.lastPawn[Black] < 2) return;
    for (int c = 0; c < 2; ++c)
        if (hasPasser(c) && outsidePasser(c)) addPassedScore(c, outsidePasserBonus(pos.lastPiece[c ^ 1]));
    if (hasPasser(White) && outsidePasser(White) && !hasPasser(Black)) addPassedScore(White, alone);
}

// The sum of one side's passers in a pawn ending; records the fastest
// unstoppable pawn.
int Evaluator::pawnEndingSum(int c) {
    const int o = c ^ 1;
    const int own = pos.pieceList[c][0], enemy = pos.pieceList[o][0];
    int score = 0;
    for (int f = 0; f < 8; ++f) {
        if (!passedFile(c, f)) continue;
        const int fs = frontPawnSquare(c, f);
        const int ahead = fs + forward(c);
        const int p = promotionSquare(c, f);
        passedPawns.LastPasserSquare[c] = int8_t(fs);
        score += 2 * (4 * (TaxiDistance[enemy][ahead] - TaxiDistance[own][ahead]) +
                      PassedRankValue[relativeRank(c, fs)]);
        if (Distance[own][p] <= 1 && Distance[own][ahead] <= 1) score += 100;
        if (f < 7 && passedFile(c, f + 1)) score += 50;
        if (pos.lastPiece[White] == 0 && pos.lastPiece[Black] == 0 && !kingCatchesPawn(c, fs)) {
            const int s = relativeRank(c, fs) == 1 ? ahead : fs;
            int steps = 7 - relativeRank(c, s);
            // The own king in front of its pawn costs a move to step aside.
            if (fileOf(own) == f && relativeRank(c, own) >= relativeRank(c, s)) ++steps;
            if (steps < passedPawns.QueeningSteps[c]) {
                passedPawns.QueeningSteps[c] = int8_t(steps);
                passedPawns.QueeningSquare[c] = int8_t(p);
            }
        }
    }
    return score;
}

int Evaluator::kingCatchesPawn(int side, int s) {
    const int o = side ^ 1;
    const int enemy = pos.pieceList[o][0], own = pos.pieceList[side][0];
    if (relativeRank(side, s) == 1) s += forward(side);  // the double step
    const int r = relativeRank(side, s);
    const int enemyRank = relativeRank(side, enemy);
    const bool toMove = attackMaps.SideToMove == side;

    int allowance;
    if (toMove) {
        if (enemyRank < r) return 0;
        allowance = 7 - r;
    } else {
        if (enemyRank + 1 < r) return 0;
        allowance = 8 - r;
    }
    const int f = fileOf(s);
    const int p = promotionSquare(side, f);
    const int d = Distance[enemy][p];
    if (allowance < d) return 0;

    // The own king escorting the pawn home.
    if (f == 0 || f == 7) {
        const int beside = f == 0 ? 1 : 6;
        if (fileOf(own) == beside && Distance[own][p] < Distance[enemy][p]) return 0;
    } else {
        const int fileGap = fileOf(own) - f;
        if ((fileGap == 1 || fileGap == -1) && Distance[own][p] <= d && r >= (toMove ? 3 : 4)) return 0;
    }
    return 1;
}

void Evaluator::passedPawnTerms() {
    if (hasPasser(White)) evalState.PassedPawnScore[White] = int16_t(passerSum(White));
    if (hasPasser(Black)) evalState.PassedPawnScore[Black] = int16_t(passerSum(Black));
    addOutsidePasserBonus(0);
}

void Evaluator::pawnEndingPassers() {
    if (hasPasser(White)) evalState.PassedPawnScore[White] = int16_t(pawnEndingSum(White));
    if (hasPasser(Black)) evalState.PassedPawnScore[Black] = int16_t(pawnEndingSum(Black));
    addOutsidePasserBonus(50);
    // Deliberately one-sided: black's bonus for being the only side with
    // passers needs no outside passer (nor two pawns a side), white's comes
    // only with the outside passer.
    if (hasPasser(Black) && !hasPasser(White)) addPassedScore(Black, 50);
}

}  // namespace brennik
