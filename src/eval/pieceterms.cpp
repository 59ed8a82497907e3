// Knight, bishop, rook and queen terms: square values, mobility, pins,
// outposts, files and the seventh rank, the counters king safety reads (king
// tropism, bishop shades, rooks on the seventh), and the simpler terms of
// the endings with pieces. Written from white's side; black reads every
// table mirrored.
#include "eval/pieceterms.h"

#include "board/board.h"
#include "board/position.h"
#include "board/raytables.h"
#include "eval/attackmaps.h"
#include "eval/evaluate.h"
#include "eval/evaluator.h"
#include "eval/pawnstructure.h"
#include "eval/squaretables.h"

namespace brennik {

namespace {

using namespace squares;

constexpr int8_t WhiteKnightSquare[64] = {  // rank 1 first
    -25, -18, -8, -8, -8, -8, -18, -25,
    -25, -10, -4,  0,  0, -4, -10, -25,
    -10,   3,  6,  6,  6,  6,   3, -10,
    -10,   3, 10, 12, 12, 10,   3, -10,
    -10,   4, 10, 12, 12, 10,   4, -10,
    -10,   4, 10, 12, 12, 10,   4, -10,
    -35, -25,  7,  7,  7,  7, -25, -35,
    -35, -25, -5, -5, -5, -5, -25, -35,
};
constexpr SideSquareTable KnightSquare = mirroredTable(WhiteKnightSquare);

// How far out of reach of the enemy pawns a knight post is worth.
constexpr int8_t WhiteKnightOutpost[64] = {  // rank 1 first
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 2, 2, 0, 0, 0,
    0, 0, 2, 3, 3, 2, 0, 0,
    0, 1, 2, 3, 3, 2, 1, 0,
    0, 1, 1, 1, 1, 1, 1, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
};
constexpr SideSquareTable KnightOutpost = mirroredTable(WhiteKnightOutpost);

constexpr int8_t WhiteBishopSquare[64] = {  // rank 1 first
    -15, -15, -15, -15, -15, -15, -15, -15,
    -10,   6,  -2,  -2,  -2,  -2,   6, -10,
      0,   4,   2,   4,   4,   2,   4,   0,
      1,   4,  10,  10,  10,  10,   4,   1,
      1,   4,  10,  10,  10,  10,   4,   1,
      0,   4,  10,  10,  10,  10,   4,   0,
    -15,   4,   7,   7,   7,   7,   4, -15,
    -15, -15,  -5,  -5,  -5,  -5, -15, -15,
};
constexpr SideSquareTable BishopSquare = mirroredTable(WhiteBishopSquare);

// How badly a bishop is shut in by its own fixed centre pawns, per pawn on
// its colour.
constexpr int8_t WhiteBishopBlock[64] = {  // rank 1 first
    1, 2, 1, 2, 2, 1, 2, 1,
    2, 1, 2, 2, 2, 2, 1, 2,
    0, 2, 1, 2, 2, 1, 2, 0,
    0, 0, 2, 2, 2, 2, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
};
constexpr SideSquareTable BishopBlock = mirroredTable(WhiteBishopBlock);

constexpr int8_t WhiteRookSquare[64] = {  // rank 1 first
    -1, 1, 3, 5, 5, 3, 1, -1,
    -9, 1, 3, 5, 5, 3, 1, -9,
    -9, 1, 3, 5, 5, 3, 1, -9,
    -9, 1, 3, 5, 5, 3, 1, -9,
     0, 1, 3, 5, 5, 3, 1,  0,
     0, 1, 3, 5, 5, 3, 1,  0,
     0, 1, 3, 5, 5, 3, 1,  0,
     0, 1, 3, 5, 5, 3, 1,  0,
};
constexpr SideSquareTable RookSquare = mirroredTable(WhiteRookSquare);

constexpr int8_t WhiteQueenSquare[64] = {  // rank 1 first
    -9, -8, 0, 0, 0, 0, -8, -9,
    -9,  1, 3, 3, 3, 3,  1, -9,
    -9,  1, 2, 4, 4, 2,  1, -9,
    -9,  1, 4, 6, 6, 4,  1, -9,
     0,  1, 4, 6, 6, 4,  1,  0,
     0,  1, 3, 6, 6, 3,  1,  0,
     0,  1, 3, 4, 4, 3,  1,  0,
     0,  0, 0, 0, 0, 0,  0,  0,
};
constexpr SideSquareTable QueenSquare = mirroredTable(WhiteQueenSquare);

constexpr int8_t BishopMobility[14] = {-8, -8, -6, -3, 0, 1, 2, 3, 4, 5, 6, 7, 8, 10};
// Tropism by king distance, and by file distance for the pieces on a file
// that is open towards the enemy king.
constexpr uint8_t MinorTropism[8] = {3, 3, 3, 2, 1, 0, 0, 0};
constexpr uint8_t RookFileTropism[8] = {4, 3, 1, 0, 0, 0, 0, 0};
constexpr uint8_t QueenTropism[8] = {4, 4, 4, 2, 1, 0, 0, 0};
constexpr uint8_t QueenFileTropism[8] = {5, 4, 3, 0, 0, 0, 0, 0};
// A queen far from its own king, by file distance, helps the enemy attack.
constexpr uint8_t QueenAwayFromKing[8] = {0, 0, 0, 0, 1, 3, 3, 5};
// A rook shut in behind its own front pawn, by that pawn's rank from the
// side's own first rank.
constexpr int8_t RookBehindPawn[8] = {0, 4, 4, 2, 1, 0, 0, 0};

// Black pawn weaknesses that a rook on their file can work on.
constexpr uint16_t TargetFlags = PawnIsolated | PawnBackward | PawnUnsupported | PawnWeakAdvance | PawnDominated;

inline int absolute(int v) { return v < 0 ? -v : v; }
inline int maximum(int a, int b) { return a > b ? a : b; }

}  // namespace

// 2 for a piece protected by an own pawn, else 1 when any own piece
// defends it.
inline int Evaluator::protection(int c, int q) {
    if (pos.pawnAttacks[c][q] > 0) return 2;
    return attackMaps.AttackMap[c][q] != 0 ? 1 : 0;
}

// Side c's rank index of its own, or the enemy's, front pawn on file f.
inline int Evaluator::frontRank(int c, int owner, int f) { return sideRank(c, frontPawnRank(owner, f)); }

// A rook or queen on c's seventh rank counts when the enemy king is shut
// in on its last two ranks or the side has the other heavy piece.
inline bool Evaluator::seventhCounts(int c, int partnerKind) {
    return sideRank(c, rankOf(kingOf(c ^ 1))) >= 6 || pos.kindCount[c][partnerKind] > 0;
}

template <int C>
int16_t Evaluator::knightTermOf(int q) {
    constexpr int c = C, o = C ^ 1;
    const int step = c == White ? 8 : -8;
    int s = pinPenalty(c, q);

    // An outpost the enemy pawns cannot reach, now or after one advance.
    const int post = KnightOutpost.t[c][q];
    if (post > 0 && pos.pawnAttacks[o][q] == 0) {
        if (pos.pawnAttacks[o][q + step] == 0) {
            if (sideSquare(c, q) >= F4 || pos.pawnAttacks[o][q + 2 * step] == 0) {
                if (pos.pawnAttacks[c][q] > 0)
                    s += 3 * post;
                else if (attackMaps.AttackMap[c][q] > ControlBishop)
                    s += 2 * post;
            }
        } else if (pos.pawnAttacks[c][q] > 0) {
            s += 2 * post;
        }
    }

    evalState.MobilityScore[c] += attackMaps.PieceMobility[q];
    s += KnightSquare.t[c][q];

    // A knight in front of its c-pawn in the opening blocks the pawn.
    if (evalState.GameStage <= 1 && q == sideSquare(c, C3) && pos.piece[sideSquare(c, C2)] == Pawn) {
        if (pos.pawnAttacks[c][q] == 0) s -= 4;
        if (pawnOf(o, sideSquare(c, D5))) s -= 7;
    }

    pieceTerms.KingTropism[c] += MinorTropism[Distance[q][kingOf(o)]];
    return int16_t(s + protection(c, q));
}

template <int C>
int16_t Evaluator::bishopTermOf(int q) {
    constexpr int c = C, o = C ^ 1;
    const int m = attackMaps.PieceMobility[q];
    evalState.MobilityScore[c] += m;
    int s = pinPenalty(c, q) + BishopMobility[m < 13 ? m : 13];

    // Trapped behind an enemy pawn on the knight's file.
    const int at = sideSquare(c, q);
    if ((at == A7 && pawnOf(o, sideSquare(c, B6))) || (at == H7 && pawnOf(o, sideSquare(c, G6))))
        evalState.LooseMaterialScore[c] -= 110;

    s += 8;

    // A bishop behind its own fixed centre chain, per own pawn on its colour.
    // Black's chain squares are white's turned half round the board, so that
    // a dark bishop stays a dark bishop.
    auto chain = [](int s) { return c == White ? s : 63 - s; };
    const int block = BishopBlock.t[c][q];
    if (SquareColor[q] == 1) {
        pieceTerms.BishopOnDark[c] = 1;
        if (block > 0 && pawnOf(c, chain(D4)) &&
            (pawnOf(c, chain(E5)) ||
             (pawnOf(c, chain(E3)) && q != chain(H2) && q != chain(G3) && q != chain(F4))))
            s -= block * attackMaps.DarkPawnCount[c];
    } else {
        pieceTerms.BishopOnLight[c] = 1;
        if (block > 0 && pawnOf(c, chain(E4)) &&
            (pawnOf(c, chain(D5)) ||
             (pawnOf(c, chain(D3)) && q != chain(A2) && q != chain(B3) && q != chain(C4))))
            s -= block * (pos.lastPawn[c] - attackMaps.DarkPawnCount[c]);
    }

    s += protection(c, q) + BishopSquare.t[c][q];
    pieceTerms.KingTropism[c] += MinorTropism[Distance[q][kingOf(o)]];
    return int16_t(s);
}

template <int C>
int16_t Evaluator::rookTermOf(int q) {
    constexpr int c = C, o = C ^ 1;
    const int f = fileOf(q), r = sideRank(c, rankOf(q));
    const int enemyKing = kingOf(o);
    int fileDistance = 7;  // only an open way to the king's file counts for tropism

    evalState.MobilityScore[c] += attackMaps.PieceMobility[q] / 3;
    int s = pinPenalty(c, q) + RookSquare.t[c][q];
    if (attackMaps.AttackMap[c][q] & ControlRook) s += 2;

    if (pos.pawnsOnFile[c][f] == 0) {
        fileDistance = absolute(f - fileOf(enemyKing));
        const uint16_t enemy = pawnStructure.PawnFileFlags[o][f];
        if (pos.pawnsOnFile[o][f] == 0) {
            s += 6;
            if (fileOf(enemyKing) == f) s += 10;
        } else if (enemy & PawnPassed) {
            s += r >= frontRank(c, o, f) ? 10 : 8;  // best behind the enemy passer
        } else if (enemy & PawnUnprotected) {
            s += 3;
            if (attackMaps.AttackMap[c][frontPawnSquare(o, f)] & ControlRook)
                s += 4;
            else if (enemy & TargetFlags)
                s += 6;
            if (enemy & PawnBackwardTwice) s += 2;
        } else {
            s += 1;
        }
        int8_t& first = pieceTerms.FirstRookFile[c];
        if (first == -1)
            first = int8_t(f);
        else if (first == f && ((enemy & PawnUnprotected) || fileDistance <= 2))
            s += 7;
    } else {
        const uint16_t own = pawnStructure.PawnFileFlags[c][f];
        const int front = frontRank(c, c, f);
        if (own & PawnPassed) {
            s += r < front ? 11 : 5;  // best behind its own passer
        } else if (r < front) {
            const bool excused = ((own & PawnDuo) && front > 2) || pos.pawnAttacks[o][frontPawnSquare(c, f)] > 0;
            if (!excused) s -= 2 * RookBehindPawn[front] + ((own & PawnFreePath) ? 5 : 0);
        }
        if (r > front) fileDistance = absolute(f - fileOf(enemyKing));
    }

    if (r == 6 && seventhCounts(c, Queen)) {
        s += pieceTerms.RooksOnSeventh[c] > 0 ? 65 : 25;
        ++pieceTerms.RooksOnSeventh[c];
    }

    pieceTerms.KingTropism[c] += maximum(MinorTropism[Distance[q][enemyKing]], RookFileTropism[fileDistance]);
    return int16_t(s);
}

template <int C>
int16_t Evaluator::queenTermOf(int q) {
    constexpr int c = C, o = C ^ 1;
    const int f = fileOf(q), r = sideRank(c, rankOf(q));
    const int enemyKing = kingOf(o);

    evalState.MobilityScore[c] += attackMaps.PieceMobility[q] / 3;
    const int s = pinPenalty(c, q) + QueenSquare.t[c][q];

    int fileDistance = 7;
    if (pos.pawnsOnFile[c][f] == 0 || r > frontRank(c, c, f)) fileDistance = absolute(f - fileOf(enemyKing));
    pieceTerms.KingTropism[c] += maximum(QueenTropism[Distance[q][enemyKing]], QueenFileTropism[fileDistance]);
    pieceTerms.KingTropism[o] += QueenAwayFromKing[absolute(f - fileOf(kingOf(c)))];

    // The queen earns nothing on the seventh herself; she makes a rook there
    // count double, whichever of the two is met first.
    int seventh = 0;
    if (r == 6 && seventhCounts(c, Rook)) {
        if (pieceTerms.RooksOnSeventh[c] > 0) seventh = 40;
        ++pieceTerms.RooksOnSeventh[c];
    }
    return int16_t(s + seventh);
}

// The side is a template argument so that every turn of a square, rank or
// table to the side's view folds to a constant.
template <int C>
int16_t Evaluator::pieceTermOf(int q, int kind) {
    switch (kind) {
        case Knight: return knightTermOf<C>(q);
        case Bishop: return bishopTermOf<C>(q);
        case Rook: return rookTermOf<C>(q);
        case Queen: return queenTermOf<C>(q);
        default: return 0;
    }
}

template <int C>
void Evaluator::addPieceTermsOf() {
    EvalState& ev = evalState;
    for (int i = pos.lastPiece[C]; i >= 1; --i) {
        const int q = pos.pieceList[C][i];
        const int kind = pos.piece[q];
        if (kind < Knight || kind > Queen) continue;
        ev.PieceScore[C] += pieceTermOf<C>(q, kind);
        ev.LooseMaterialScore[C] += looseValue(C, q, kind);
    }
}

int16_t Evaluator::knightTerm(int c, int q) { return c == White ? knightTermOf<White>(q) : knightTermOf<Black>(q); }
int16_t Evaluator::bishopTerm(int c, int q) { return c == White ? bishopTermOf<White>(q) : bishopTermOf<Black>(q); }
int16_t Evaluator::rookTerm(int c, int q) { return c == White ? rookTermOf<White>(q) : rookTermOf<Black>(q); }
int16_t Evaluator::queenTerm(int c, int q) { return c == White ? queenTermOf<White>(q) : queenTermOf<Black>(q); }
int16_t Evaluator::pieceTerm(int c, int q) {
    return c == White ? pieceTermOf<White>(q, pos.piece[q]) : pieceTermOf<Black>(q, pos.piece[q]);
}

void Evaluator::addPieceTerms(int c) {
    if (c == White)
        addPieceTermsOf<White>();
    else
        addPieceTermsOf<Black>();
}

void Evaluator::resetPieceTerms() {
    pieceTerms = PieceTermState{};
    pieceTerms.FirstRookFile[White] = pieceTerms.FirstRookFile[Black] = -1;
}

int16_t Evaluator::endgameKnightTerm(int c, int q) {
    return int16_t(pinPenalty(c, q) + 3 * attackMaps.PieceMobility[q] + KnightSquare.t[c][q]);
}

int16_t Evaluator::endgameBishopTerm(int c, int q) {
    const int o = c ^ 1;
    // Pawns on the bishop's colour: the enemy's are targets, the own block it.
    int own = attackMaps.DarkPawnCount[c], enemy = attackMaps.DarkPawnCount[o];
    if (SquareColor[q] == 1) {
        pieceTerms.BishopOnDark[c] = 1;
    } else {
        pieceTerms.BishopOnLight[c] = 1;
        own = pos.lastPawn[c] - own;
        enemy = pos.lastPawn[o] - enemy;
    }
    return int16_t(pinPenalty(c, q) + 5 + 2 * attackMaps.PieceMobility[q] + 3 * (2 * enemy - own));
}

int16_t Evaluator::endgameRookTerm(int c, int q) {
    const int o = c ^ 1;
    const int f = fileOf(q), r = sideRank(c, rankOf(q));
    int s = pinPenalty(c, q) + attackMaps.PieceMobility[q];

    if (pos.pawnsOnFile[c][f] == 0) {
        const uint16_t enemy = pawnStructure.PawnFileFlags[o][f];
        if (pos.pawnsOnFile[o][f] == 0) {
            s += 4;
        } else if (enemy & PawnPassed) {
            s += r >= frontRank(c, o, f) ? 10 : 8;
        } else if (enemy & PawnUnprotected) {
            if (attackMaps.AttackMap[c][frontPawnSquare(o, f)] & ControlRook) s += 4;
            if (enemy & TargetFlags) {
                s += 6;
                if (enemy & PawnBackwardTwice) s += 7;
            }
        }
    } else {
        const uint16_t own = pawnStructure.PawnFileFlags[c][f];
        const int front = frontRank(c, c, f);
        if (own & PawnPassed) {
            s += r < front ? 11 : 5;
        } else if (r < front) {
            if (own & PawnFreePath) s -= 5;
            s -= RookBehindPawn[front];
            if (pos.lastPawn[c] > 5) s -= 4 * (pos.lastPawn[c] - 5);
        }
    }

    if (r == 6 && sideRank(c, rankOf(kingOf(o))) >= 6) s += 25;
    return int16_t(s);
}

}  // namespace brennik
