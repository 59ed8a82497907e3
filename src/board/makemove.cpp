// Making and unmaking moves incrementally, and castling in its three modes
// (test, make, unmake). Everything that cannot be recomputed from the move
// is saved in the GameEntry pushed by makeMove.
#include "board/makemove.h"

#include <algorithm>

#include "board/attack.h"
#include "board/board.h"
#include "board/hashwords.h"
#include "board/movegen.h"
#include "board/raytables.h"

namespace brennik {

// Raises or lowers by delta the counters of the two squares that the tables list for a pawn of
// side on s. checkBlocks adds this counter at the king's square to its number of checkers, so one
// missed update makes later check tests wrong.
inline void Board::addPawnAttacks(int side, int s, int delta) {
    pos.pawnAttacks[side][PawnAttackA[side][s]] = uint8_t(pos.pawnAttacks[side][PawnAttackA[side][s]] + delta);
    pos.pawnAttacks[side][PawnAttackB[side][s]] = uint8_t(pos.pawnAttacks[side][PawnAttackB[side][s]] + delta);
}

// For a pawn that stays on its file: the file count needs no change, and the quiet branches adjust
// the rank sum themselves.
inline void Board::movePawnAttacks(int side, int from, int to) {
    addPawnAttacks(side, from, -1);
    addPawnAttacks(side, to, +1);
}

// A pawn of side appears on or leaves square s: file count, rank sum and
// attack counts (delta +1 or -1).
inline void Board::pawnCounts(int side, int s, int delta) {
    pos.pawnsOnFile[side][fileOf(s)] = uint8_t(pos.pawnsOnFile[side][fileOf(s)] + delta);
    // Ranks count from 0, so a pawn taking from e4 to d5 lowers the e-file's sum by 3 and raises
    // the d-file's by 4.
    pos.pawnRankSum[side][fileOf(s)] = uint8_t(pos.pawnRankSum[side][fileOf(s)] + delta * rankOf(s));
    addPawnAttacks(side, s, delta);
}

// Overwrites whatever stood on `to`, so a captured man must be saved and taken off its list first.
// listIndex is left alone, which lets callers copy the mover's slot after this call as well as
// before it.
inline void Board::placeOnBoard(int from, int to) {
    pos.color[to] = pos.color[from];
    pos.piece[to] = pos.piece[from];
    pos.piece[from] = None;
    pos.color[from] = Empty;
}

// XOR is its own inverse: the same call puts a man into the two hash words or takes him out, and
// the order of calls does not matter.
inline void Board::xorWords(int c, int k, int s) {
    pos.hashLock ^= hashLockWord(c, k, s);
    pos.hashKey ^= hashKeyWord(c, k, s);
}

namespace {

inline void add16(int16_t& field, int delta) { field = int16_t(field + delta); }

// Standard castling only: e1 to g1 (4 to 6) gives the rook 7 to 5, e1 to c1 (4 to 2) gives it 0 to
// 3. Plain arithmetic without a range check; mode 0 of castle rejects a king off its home before
// the results index the board.
inline void castleSquares(int kingFrom, int kingTo, int& rookFrom, int& rookTo) {
    if (kingTo > kingFrom) {
        rookFrom = kingFrom + 3;
        rookTo = kingTo - 1;
    } else {
        rookFrom = kingFrom - 4;
        rookTo = kingTo + 1;
    }
}

}  // namespace

// The squares may overlap (a Chess960 king or rook already on its
// destination, or the king landing where the rook stood): both men leave
// before either arrives.
inline void Board::moveKingAndRook(int side, int kingFrom, int kingTo, int rookFrom, int rookTo) {
    const uint64_t left = squareBit(kingFrom) | squareBit(rookFrom);
    pos.occupied = (pos.occupied & ~left) | squareBit(kingTo) | squareBit(rookTo);
    // pieceBits holds knights and sliders but not the king, so the rook's bits alone change here.
    pos.pieceBits[side] = (pos.pieceBits[side] & ~squareBit(rookFrom)) | squareBit(rookTo);
    // Read before the listIndex writes below: with the king on f1 and the rook on g1, the king
    // lands on g1 and its index 0 would replace the rook's slot.
    int rookIndex = pos.listIndex[rookFrom];
    pos.piece[kingFrom] = pos.piece[rookFrom] = None;
    pos.color[kingFrom] = pos.color[rookFrom] = Empty;
    pos.piece[kingTo] = King;
    pos.piece[rookTo] = Rook;
    pos.color[kingTo] = pos.color[rookTo] = int8_t(side);
    // The king keeps slot 0 of its piece list; the attack tests find it through
    // pieceList[side][0].
    pos.listIndex[kingTo] = 0;
    pos.listIndex[rookTo] = int8_t(rookIndex);
    pos.pieceList[side][0] = int8_t(kingTo);
    pos.pieceList[side][rookIndex] = int8_t(rookTo);
}

// Mode 0 changes nothing. Modes 1 and 2 check nothing, so they rely on an earlier mode 0 answer,
// and both derive the rook's squares from the same move, which is why taking back needs no saved
// squares.
bool Board::castle(int side, int kingFrom, int kingTo, int mode) {
    int xside = side ^ 1;
    int rookFrom, rookTo;
    if (pos.chess960) {
        // Chess960: the move is the king's square to its rook's. The king
        // ends on the g- or c-file, the rook beside it on the f- or d-file.
        if (mode == 0) return castle960Allowed(side, kingFrom, kingTo);
        const int base = side == White ? 0 : 56;
        rookFrom = kingTo;
        // rookFrom must be taken from kingTo before this line overwrites it. King e1 with rook h1
        // (4 and 7) gives king to 6 and rook to 5; with rook a1 (0) it gives 2 and 3.
        kingTo = base + (rookFrom > kingFrom ? 6 : 2);
        rookTo = base + (rookFrom > kingFrom ? 5 : 3);
    } else {
        castleSquares(kingFrom, kingTo, rookFrom, rookTo);
    }

    if (mode == 0) {
        // Has to come first: the generators offer k + 2 and k - 2 for a king anywhere, so a king
        // on h8 (63) yields rookFrom 66, which must not index the board.
        if (kingFrom != KingHome[side]) return false;
        if (pos.piece[kingFrom] != King || pos.piece[rookFrom] != Rook) return false;
        if (pos.color[kingFrom] != side || pos.color[rookFrom] != side) return false;
        // Counts belong to squares, not men. A capture also raises the count of its target, so a
        // rook taken at home ends the right even if another rook later stands there.
        if (pos.moveCount[kingFrom] != 0 || pos.moveCount[rookFrom] != 0) return false;
        // On the queen side kingTo - 1 is the b-file, which the rook crosses although the king
        // does not; it must be empty but may be attacked. On the king side it is rookTo again.
        if (pos.color[kingTo] != Empty || pos.color[rookTo] != Empty || pos.color[kingTo - 1] != Empty) return false;
        return !isAttacked(kingFrom, xside) && !isAttacked(kingTo, xside) && !isAttacked(rookTo, xside);
    }

    if (mode == 1) {
        pos.moveCount[kingFrom]++;
        pos.moveCount[rookFrom]++;
        pos.castled[side] = 1;
        moveKingAndRook(side, kingFrom, kingTo, rookFrom, rookTo);
        // The hash is updated in this mode only; when the move is taken back, unmakeMove copies
        // the saved words instead.
        xorWords(side, King, kingFrom);
        xorWords(side, King, kingTo);
        xorWords(side, Rook, rookFrom);
        xorWords(side, Rook, rookTo);
        return true;
    }

    pos.moveCount[kingFrom]--;
    pos.moveCount[rookFrom]--;
    pos.castled[side] = 0;
    // The same move with sources and destinations swapped; the rook's slot is found on rookTo,
    // where mode 1 left it.
    moveKingAndRook(side, kingTo, kingFrom, rookTo, rookFrom);
    return true;
}

// The squares between the king and rook and their destinations hold nothing
// but the two, and none the king stands on, crosses or reaches is attacked.
// Whether the rook, once moved, uncovers an attack on the king's new square
// is left to the legality test after the make, as for every move.
bool Board::castle960Allowed(int side, int kingFrom, int rookFrom) const {
    // A missing rook arrives as -1 from castlingTargets, so the sign is tested before rookFrom is
    // used as an index.
    if (rookFrom < 0 || kingFrom != pos.castleHome[side][0] ||
        rookFrom != pos.castleHome[side][rookFrom > kingFrom ? 1 : 2])
        return false;
    if (pos.piece[kingFrom] != King || pos.piece[rookFrom] != Rook) return false;
    if (pos.color[kingFrom] != side || pos.color[rookFrom] != side) return false;
    if (pos.moveCount[kingFrom] != 0 || pos.moveCount[rookFrom] != 0) return false;
    const int base = side == White ? 0 : 56;
    const int kingTo = base + (rookFrom > kingFrom ? 6 : 2), rookTo = base + (rookFrom > kingFrom ? 5 : 3);
    // The two paths overlap, so their span is one stretch of the rank.
    const int low = std::min({kingFrom, kingTo, rookFrom, rookTo});
    const int high = std::max({kingFrom, kingTo, rookFrom, rookTo});
    // King b1 and rook a1 castle to c1 and d1: the span is 0 to 3, so c1 and d1 must be empty
    // while the two men's own squares are skipped.
    for (int s = low; s <= high; ++s)
        if (s != kingFrom && s != rookFrom && pos.color[s] != Empty) return false;
    // The direction follows the king's destination, not the rook: a king on b1 castling with a
    // rook on a1 walks right to c1. A king already on its destination is tested once, and the loop
    // ends there.
    const int step = kingTo >= kingFrom ? 1 : -1;
    for (int s = kingFrom;; s += step) {
        if (isAttacked(s, side ^ 1)) return false;
        if (s == kingTo) return true;
    }
}

void Board::makeMove(int side, const Move& m) {
    int xside = side ^ 1;
    int from = m.from, to = m.to;

    // The count is raised first, so gameCount is the index of the newest entry, the one unmakeMove
    // reads.
    GameEntry& e = gameHistory[++pos.gameCount];
    e.savedHashKey = pos.hashKey;
    e.savedHashLock = pos.hashLock;
    e.savedPawnHash = pos.pawnHash;
    e.savedEpSquare = pos.epSquare;
    e.savedLastIrreversible = pos.lastIrreversible;
    e.move = moveKeyOf(from, to);
    e.flags = m.flags;
    e.fromBook = 0;

    // An en-passant right lasts one move; the quiet branch below sets it again after a double
    // step.
    pos.epSquare = -1;
    // Not saved in the entry and not restored by unmakeMove. captureScore gives 50 extra for
    // taking on this square, so the legal generator rereads it after each trial it plays.
    pos.lastTo = int8_t(to);

    if (m.flags & FlagQuiet) {
        int k = pos.piece[from];
        pos.occupied ^= squareBit(from) | squareBit(to);
        // pieceBitMask keeps pawns and kings out of pieceBits, so for them this changes nothing.
        pos.pieceBits[side] ^= (squareBit(from) | squareBit(to)) & pieceBitMask(k);
        // The mover keeps its list slot; the slot's square is rewritten below, in the pawn list or
        // the piece list.
        pos.listIndex[to] = pos.listIndex[from];
        if (k == Pawn) {
            pos.lastIrreversible = pos.gameCount;
            // A push stays on its file, so the difference in rank is enough: e2 to e4 adds 3 - 1 =
            // 2.
            pos.pawnRankSum[side][fileOf(to)] = uint8_t(pos.pawnRankSum[side][fileOf(to)] + rankOf(to) - rankOf(from));
            movePawnAttacks(side, from, to);
            // Set after every double step, whether or not a pawn can take.
            if (to == from + 16) pos.epSquare = int8_t(from + 8);
            // Black's double step e7 to e5 (52 to 36) gives 44, the skipped square e6.
            if (to == from - 16) pos.epSquare = int8_t(from - 8);
            pos.pawnHash ^= hashLockWord(side, Pawn, to) ^ hashLockWord(side, Pawn, from);
            pos.pawnList[side][pos.listIndex[to]] = int8_t(to);
        } else {
            pos.pieceList[side][pos.listIndex[to]] = int8_t(to);
        }
        // Must precede placeOnBoard, which overwrites `to`. For a quiet move this saves the empty
        // square's own values, which unmakeMove writes back.
        e.capturedKind = uint8_t(pos.piece[to]);
        e.capturedColor = uint8_t(pos.color[to]);
        placeOnBoard(from, to);
        xorWords(side, k, from);
        xorWords(side, k, to);
        pos.moveCount[from]++;
    } else if (m.flags & FlagCapture) {
        int k = pos.piece[from];
        int v = pos.piece[to];
        // `to` stays occupied, now by the capturer, so its bit is not touched.
        pos.occupied ^= squareBit(from);
        pos.pieceBits[side] ^= (squareBit(from) | squareBit(to)) & pieceBitMask(k);
        pos.pieceBits[xside] ^= squareBit(to) & pieceBitMask(v);
        pos.lastIrreversible = pos.gameCount;
        e.capturedKind = uint8_t(v);
        e.capturedColor = uint8_t(pos.color[to]);
        if (v == Pawn) {
            pawnCounts(xside, to, -1);
            pos.pawnHash ^= hashLockWord(xside, Pawn, to);
            // The victim leaves its list before listIndex[to] is overwritten with the mover's slot
            // below.
            pawnListRemove(xside, to);
        } else {
            pieceListRemove(xside, to);
            // pieceMaterial leaves pawns out, while material, lowered further down, counts them
            // too.
            add16(pos.pieceMaterial[xside], -PieceValue[v]);
        }
        pos.listIndex[to] = pos.listIndex[from];
        if (k == Pawn) {
            pawnCounts(side, from, -1);
            pawnCounts(side, to, +1);
            pos.pawnHash ^= hashLockWord(side, Pawn, to) ^ hashLockWord(side, Pawn, from);
            pos.pawnList[side][pos.listIndex[to]] = int8_t(to);
        } else {
            pos.pieceList[side][pos.listIndex[to]] = int8_t(to);
        }
        add16(pos.material[xside], -PieceValue[v]);
        pos.kindCount[xside][v]--;
        // Marks the square as disturbed, so castling with a rook captured here is refused from now
        // on.
        pos.moveCount[to]++;
        placeOnBoard(from, to);
        xorWords(xside, v, to);
        xorWords(side, k, from);
        xorWords(side, k, to);
        pos.moveCount[from]++;
    } else if (m.flags & FlagEnPassant) {
        pos.lastIrreversible = pos.gameCount;
        e.capturedKind = Pawn;
        e.capturedColor = uint8_t(xside);
        // The captured pawn stands behind the target: for a capture onto e6 (44, rank index 5) it
        // is on e5 (36), and for black onto e3 (20) on e4 (28).
        int c = rankOf(to) == 5 ? to - 8 : to + 8;
        pos.occupied ^= squareBit(from) | squareBit(to) | squareBit(c);
        pawnListRemove(xside, c);
        pos.color[c] = Empty;
        pos.piece[c] = None;
        pawnCounts(xside, c, -1);
        xorWords(xside, Pawn, c);
        pos.pawnHash ^= hashLockWord(xside, Pawn, c);
        pawnCounts(side, from, -1);
        pawnCounts(side, to, +1);
        pos.pawnHash ^= hashLockWord(side, Pawn, to) ^ hashLockWord(side, Pawn, from);
        placeOnBoard(from, to);
        pos.listIndex[to] = pos.listIndex[from];
        pos.pawnList[side][pos.listIndex[to]] = int8_t(to);
        add16(pos.material[xside], -PieceValue[Pawn]);
        pos.kindCount[xside][Pawn]--;
        xorWords(side, Pawn, from);
        xorWords(side, Pawn, to);
    } else if (m.flags & FlagCastle) {
        e.capturedKind = 0;
        e.capturedColor = uint8_t(side);
        castle(side, from, to, 1);
    } else if (m.flags & FlagPromotion) {
        int n = int(m.flags & FlagPromoKind);
        pos.lastIrreversible = pos.gameCount;
        e.capturedKind = uint8_t(pos.piece[to]);
        e.capturedColor = uint8_t(pos.color[to]);
        // On a capture `to` was occupied and stays so; its bit is toggled only when the pawn
        // advances to an empty square.
        pos.occupied ^= squareBit(from) | (pos.color[to] == Empty ? squareBit(to) : 0);
        // No mask is needed: the promoted man is a knight or slider, which pieceBits does hold.
        pos.pieceBits[side] ^= squareBit(to);
        if (pos.color[to] != Empty) {
            int v = pos.piece[to];
            pos.pieceBits[xside] ^= squareBit(to) & pieceBitMask(v);
            // A man on the last rank cannot be a pawn, so the piece list and pieceMaterial apply
            // without a test. This must run before color[to] and the list entry for `to` pass to
            // the new piece.
            pieceListRemove(pos.color[to], to);
            add16(pos.material[xside], -PieceValue[v]);
            add16(pos.pieceMaterial[xside], -PieceValue[v]);
            pos.kindCount[xside][v]--;
            xorWords(xside, v, to);
            pos.moveCount[to]++;
        }
        pos.color[to] = pos.color[from];
        pos.piece[to] = int8_t(n);
        addPawnAttacks(side, from, -1);
        pawnListRemove(side, from);
        pos.piece[from] = None;
        pos.color[from] = Empty;
        pieceListAppend(side, to);
        // With the attack counts lowered above, this and the next line do what pawnCounts does
        // with -1 for the vanished pawn.
        pos.pawnRankSum[side][fileOf(from)] = uint8_t(pos.pawnRankSum[side][fileOf(from)] - rankOf(from));
        pos.pawnsOnFile[side][fileOf(from)]--;
        pos.pawnHash ^= hashLockWord(side, Pawn, from);
        pos.kindCount[side][Pawn]--;
        pos.kindCount[side][n]++;
        // The pawn's 100 is written out here and again in unmakeMove; the two must stay equal, or
        // material drifts with each promotion taken back. pieceMaterial gains the full value
        // because the pawn was not in it.
        add16(pos.material[side], PieceValue[n] - 100);
        add16(pos.pieceMaterial[side], PieceValue[n]);
        xorWords(side, n, to);
        xorWords(side, Pawn, from);
        pos.moveCount[from]++;
    }
}

void Board::unmakeMove(int side, const Move& m) {
    int xside = side ^ 1;
    int from = m.from, to = m.to;
    // Moves must come back in reverse order of play, since the entry is picked by gameCount and
    // not matched against m.
    const GameEntry& e = gameHistory[pos.gameCount];
    pos.lastIrreversible = e.savedLastIrreversible;

    if (m.flags & FlagQuiet) {
        // Done first, so that piece[from] below names the man that moved.
        placeOnBoard(to, from);
        pos.occupied ^= squareBit(from) | squareBit(to);
        pos.pieceBits[side] ^= (squareBit(from) | squareBit(to)) & pieceBitMask(pos.piece[from]);
        pos.listIndex[from] = pos.listIndex[to];
        if (pos.piece[from] == Pawn) {
            pos.pawnRankSum[side][fileOf(from)] =
                uint8_t(pos.pawnRankSum[side][fileOf(from)] + rankOf(from) - rankOf(to));
            pos.pawnList[side][pos.listIndex[from]] = int8_t(from);
            movePawnAttacks(side, to, from);
        } else {
            pos.pieceList[side][pos.listIndex[from]] = int8_t(from);
        }
        pos.moveCount[from]--;
        pos.color[to] = int8_t(e.capturedColor);
        pos.piece[to] = int8_t(e.capturedKind);
    } else if (m.flags & FlagCapture) {
        // Taken from the entry, because the capturer now stands on `to`.
        int v = e.capturedKind;
        placeOnBoard(to, from);
        pos.occupied ^= squareBit(from);
        pos.pieceBits[side] ^= (squareBit(from) | squareBit(to)) & pieceBitMask(pos.piece[from]);
        pos.pieceBits[xside] ^= squareBit(to) & pieceBitMask(v);
        // Copied before the victim is appended again, which gives `to` a list slot of the victim's
        // own.
        pos.listIndex[from] = pos.listIndex[to];
        if (pos.piece[from] == Pawn) {
            pawnCounts(side, to, -1);
            pawnCounts(side, from, +1);
            pos.pawnList[side][pos.listIndex[from]] = int8_t(from);
        } else {
            pos.pieceList[side][pos.listIndex[from]] = int8_t(from);
        }
        pos.piece[to] = int8_t(v);
        pos.color[to] = int8_t(e.capturedColor);
        if (v == Pawn) {
            pawnCounts(xside, to, +1);
            pawnListAppend(xside, to);
        } else {
            // The victim returns by append, not to its former slot, so the order of the lists may
            // differ after a make and unmake. Do not keep list indices across such a pair.
            pieceListAppend(xside, to);
            add16(pos.pieceMaterial[xside], PieceValue[v]);
        }
        add16(pos.material[xside], PieceValue[v]);
        pos.kindCount[xside][v]++;
        pos.moveCount[to]--;
        pos.moveCount[from]--;
    } else if (m.flags & FlagEnPassant) {
        placeOnBoard(to, from);
        pos.occupied ^= squareBit(from) | squareBit(to) | squareBit(rankOf(to) == 5 ? to - 8 : to + 8);
        pos.listIndex[from] = pos.listIndex[to];
        pos.pawnList[side][pos.listIndex[from]] = int8_t(from);
        pawnCounts(side, to, -1);
        pawnCounts(side, from, +1);
        int c = rankOf(to) == 5 ? to - 8 : to + 8;
        pos.piece[c] = int8_t(e.capturedKind);
        pos.color[c] = int8_t(e.capturedColor);
        pawnListAppend(xside, c);
        pawnCounts(xside, c, +1);
        add16(pos.material[xside], PieceValue[Pawn]);
        pos.kindCount[xside][Pawn]++;
    } else if (m.flags & FlagCastle) {
        castle(side, from, to, 2);
    } else if (m.flags & FlagPromotion) {
        int n = int(m.flags & FlagPromoKind);
        // The entry decides whether this was a capture: the board cannot, since the promoted piece
        // stands on `to`.
        pos.occupied ^= squareBit(from) | (e.capturedColor == Empty ? squareBit(to) : 0);
        pos.pieceBits[side] ^= squareBit(to);
        pos.pieceBits[xside] ^= squareBit(to) & pieceBitMask(e.capturedKind);
        pos.color[from] = pos.color[to];
        pawnListAppend(side, from);
        // The promoted piece leaves its list before the victim is put back on the same square and
        // appended below.
        pieceListRemove(side, to);
        pos.kindCount[side][n]--;
        pos.color[to] = int8_t(e.capturedColor);
        pos.piece[to] = int8_t(e.capturedKind);
        pos.piece[from] = Pawn;
        pawnCounts(side, from, +1);
        pos.kindCount[side][Pawn]++;
        add16(pos.material[side], 100 - PieceValue[n]);
        add16(pos.pieceMaterial[side], -PieceValue[n]);
        if (e.capturedColor != Empty) {
            int v = e.capturedKind;
            pieceListAppend(xside, to);
            add16(pos.material[xside], PieceValue[v]);
            add16(pos.pieceMaterial[xside], PieceValue[v]);
            pos.moveCount[to]--;
            pos.kindCount[xside][v]++;
        }
        pos.moveCount[from]--;
    }

    // The entry stays in the array above the new top, so `e` remains readable for the lines below.
    pos.gameCount--;
    // Copying the saved words undoes every XOR of makeMove at once, which is why no branch above
    // touches the hashes.
    pos.hashKey = e.savedHashKey;
    pos.hashLock = e.savedHashLock;
    pos.pawnHash = e.savedPawnHash;
    pos.epSquare = e.savedEpSquare;
}

}  // namespace brennik
