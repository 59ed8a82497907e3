// Position state, piece-list maintenance and the full recomputation of every
// derived field from the bare board.
#include "board/position.h"

#include <cstring>

#include "board/board.h"
#include "board/hashwords.h"

namespace brennik {

// Indexed by PieceKind. None and King count 0, so material sums leave the king out. The table
// already holds the normal set before setPieceValues is first called.
int16_t PieceValue[7] = {0, 100, 315, 320, 525, 1000, 0};

// Copies a whole set over the table every board shares. Sums already stored in pos.material and
// pos.pieceMaterial keep the old values until they are recomputed, as rebuildPosition does.
void setPieceValues(bool knowledgeOff) {
    static const int16_t normal[7] = {0, 100, 315, 320, 525, 1000, 0};
    static const int16_t reduced[7] = {0, 100, 330, 330, 490, 1000, 0};
    std::memcpy(PieceValue, knowledgeOff ? reduced : normal, sizeof PieceValue);
}

// Index 0 is a1, so the top row here is White's back rank. buildRayTables also reads this table,
// to find the squares from which a pawn may step twice.
const int8_t InitialKind[64] = {
    Rook, Knight, Bishop, Queen, King, Bishop, Knight, Rook,
    Pawn, Pawn,   Pawn,   Pawn,  Pawn, Pawn,   Pawn,   Pawn,
    0,    0,      0,      0,     0,    0,      0,      0,
    0,    0,      0,      0,     0,    0,      0,      0,
    0,    0,      0,      0,     0,    0,      0,      0,
    0,    0,      0,      0,     0,    0,      0,      0,
    Pawn, Pawn,   Pawn,   Pawn,  Pawn, Pawn,   Pawn,   Pawn,
    Rook, Knight, Bishop, Queen, King, Bishop, Knight, Rook,
};

const int8_t InitialColor[64] = {
    0, 0, 0, 0, 0, 0, 0, 0,  //
    0, 0, 0, 0, 0, 0, 0, 0,  //
    2, 2, 2, 2, 2, 2, 2, 2,  //
    2, 2, 2, 2, 2, 2, 2, 2,  //
    2, 2, 2, 2, 2, 2, 2, 2,  //
    2, 2, 2, 2, 2, 2, 2, 2,  //
    1, 1, 1, 1, 1, 1, 1, 1,  //
    1, 1, 1, 1, 1, 1, 1, 1,  //
};


// Closes the gap by moving each later entry down one place, so the rest keep their order and
// listIndex follows them. With a1, b1, c1, d1 in entries 1 to 4, removing b1 puts c1 in 2 and d1
// in 3 and leaves lastPiece at 3. The square must be in the list, since its listIndex is taken on
// trust.
void Board::pieceListRemove(int c, int s) {
    int i = pos.listIndex[s];
    int last = pos.lastPiece[c]--;
    for (; i < last; ++i) {
        int8_t moved = pos.pieceList[c][i + 1];
        pos.pieceList[c][i] = moved;
        pos.listIndex[moved] = int8_t(i);
    }
}

// The count is raised before it is used, so the first piece lands in entry 1 and entry 0 stays
// free for the king.
void Board::pieceListAppend(int c, int s) {
    int i = ++pos.lastPiece[c];
    pos.pieceList[c][i] = int8_t(s);
    pos.listIndex[s] = int8_t(i);
}

// Works as pieceListRemove does. Both lists can share listIndex because a square holds either a
// pawn or a piece, so the caller must know which list the square is in.
void Board::pawnListRemove(int c, int s) {
    int i = pos.listIndex[s];
    int last = pos.lastPawn[c]--;
    for (; i < last; ++i) {
        int8_t moved = pos.pawnList[c][i + 1];
        pos.pawnList[c][i] = moved;
        pos.listIndex[moved] = int8_t(i);
    }
}

void Board::pawnListAppend(int c, int s) {
    int i = ++pos.lastPawn[c];
    pos.pawnList[c][i] = int8_t(s);
    pos.listIndex[s] = int8_t(i);
}

// Counts from the lists rather than the board, so it must run after rebuildPosition has filled
// them. Starting at entry 1 skips the king.
void Board::countKinds() {
    for (int c = 0; c < 2; ++c) {
        for (int k = Knight; k <= Queen; ++k) pos.kindCount[c][k] = 0;
        for (int i = 1; i <= pos.lastPiece[c]; ++i) {
            int k = pos.piece[pos.pieceList[c][i]];
            if (k >= Knight && k <= Queen) pos.kindCount[c][k]++;
        }
        pos.kindCount[c][Pawn] = uint8_t(pos.lastPawn[c]);
    }
}

// Reads only piece, color and the current PieceValue. All totals must be cleared first, because
// the loop adds, appends and XORs onto them. Both lists come out in ascending square order.
void Board::rebuildPosition() {
    std::memset(pos.pawnsOnFile, 0, sizeof pos.pawnsOnFile);
    std::memset(pos.pawnRankSum, 0, sizeof pos.pawnRankSum);
    std::memset(pos.pawnAttacks, 0, sizeof pos.pawnAttacks);
    pos.material[0] = pos.material[1] = 0;
    pos.pieceMaterial[0] = pos.pieceMaterial[1] = 0;
    pos.lastPiece[0] = pos.lastPiece[1] = 0;
    pos.lastPawn[0] = pos.lastPawn[1] = 0;
    pos.hashKey = pos.hashLock = pos.pawnHash = 0;
    pos.occupied = pos.pieceBits[0] = pos.pieceBits[1] = 0;

    for (int s = 0; s < 64; ++s) {
        int c = pos.color[s];
        if (c == Empty) continue;
        int k = pos.piece[s];
        pos.occupied |= squareBit(s);
        pos.pieceBits[c] |= squareBit(s) & pieceBitMask(k);
        pos.material[c] = int16_t(pos.material[c] + PieceValue[k]);
        if (k == Pawn) {
            pos.pawnsOnFile[c][fileOf(s)]++;
            // Ranks count from 0, so white pawns on e2 and e4 give the e-file a sum of 1 + 3 = 4.
            pos.pawnRankSum[c][fileOf(s)] = uint8_t(pos.pawnRankSum[c][fileOf(s)] + rankOf(s));
            // Uses the lock word, so pawnHash equals the pawns' share of hashLock.
            pos.pawnHash ^= hashLockWord(c, Pawn, s);
            pawnListAppend(c, s);
            pos.pawnAttacks[c][PawnAttackA[c][s]]++;
            pos.pawnAttacks[c][PawnAttackB[c][s]]++;
        } else {
            pos.pieceMaterial[c] = int16_t(pos.pieceMaterial[c] + PieceValue[k]);
            if (k == King) {
                // The king is written straight to entry 0 and is not counted in lastPiece.
                pos.listIndex[s] = 0;
                pos.pieceList[c][0] = int8_t(s);
            } else {
                pieceListAppend(c, s);
            }
        }
        pos.hashLock ^= hashLockWord(c, k, s);
        pos.hashKey ^= hashKeyWord(c, k, s);
    }
}

}  // namespace brennik
