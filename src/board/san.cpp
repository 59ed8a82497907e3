// Standard algebraic notation: a typed move is matched against the legal
// moves of the position, so the reader needs no move rules of its own.
#include "board/san.h"

#include <cstdio>
#include <cstring>

#include "board/attack.h"
#include "board/board.h"
#include "board/makemove.h"
#include "board/movegen.h"

namespace brennik {

namespace {

// Indexed by PieceKind; the blank fills the place of None.
constexpr const char* PieceLetters = " PNBRQK";

// The defaults describe a plain pawn move: -1 means the text did not give that part, and promotion
// 0 means none was named.
struct SanText {
    bool castle = false;
    bool castleLong = false;
    int kind = Pawn;
    int fromFile = -1, fromRank = -1;
    int to = -1;
    int promotion = 0;
};

// Takes capitals only, since a small b has to remain a file. Pawns have no letter, so 0 also
// covers them.
int kindOfLetter(char c) {
    switch (c) {
        case 'N': return Knight;
        case 'B': return Bishop;
        case 'R': return Rook;
        case 'Q': return Queen;
        case 'K': return King;
        default: return 0;
    }
}

bool isFile(char c) { return c >= 'a' && c <= 'h'; }
bool isRank(char c) { return c >= '1' && c <= '8'; }

// Splits the text into its parts; false when it is no move in SAN.
bool parseSan(const char* text, SanText& san) {
    // Holds 15 characters and the terminator; longer text is refused rather than cut short.
    char t[16];
    size_t n = 0;
    for (const char* p = text; *p; ++p) {
        if (n + 1 >= sizeof t) return false;
        t[n++] = *p;
    }
    // Check and mate marks and the annotations that may follow them.
    while (n > 0 && std::strchr("+#!?", t[n - 1])) --n;
    t[n] = '\0';
    if (!std::strcmp(t, "O-O") || !std::strcmp(t, "0-0")) {
        san.castle = true;
        return true;
    }
    if (!std::strcmp(t, "O-O-O") || !std::strcmp(t, "0-0-0")) {
        san.castle = san.castleLong = true;
        return true;
    }
    size_t i = 0;
    if (int k = kindOfLetter(t[0])) {
        san.kind = k;
        i = 1;
    }
    // Promotion: "=Q" or a bare piece letter at the end of a pawn move.
    if (san.kind == Pawn && n >= 2) {
        char last = t[n - 1];
        // A small letter counts as a piece only after '=', so "e8=q" is read like "e8=Q". An
        // ordinary pawn move ends in a digit and gives 0 here.
        int k = kindOfLetter(char(last >= 'a' && last <= 'z' && t[n - 2] == '=' ? last - 32 : last));
        if (k && k != King) {
            san.promotion = k;
            n -= (t[n - 2] == '=') ? 2 : 1;
        }
    }
    // What is left: [file][rank][x]file rank, with the capture sign anywhere
    // before the destination.
    char squares[8];
    size_t m = 0;
    for (; i < n; ++i) {
        char c = t[i];
        if (c == 'x' || c == ':') continue;
        if (!isFile(c) && !isRank(c)) return false;
        // Four characters are the most a move can need: a full origin square and a full
        // destination.
        if (m >= 4) return false;
        squares[m++] = c;
    }
    // The last two characters must be the destination; whatever stands before them narrows down
    // the origin.
    if (m < 2 || !isFile(squares[m - 2]) || !isRank(squares[m - 1])) return false;
    san.to = (squares[m - 1] - '1') * 8 + (squares[m - 2] - 'a');
    // Written as j + 2 < m so that the unsigned index cannot wrap. "Nb1d2" gives fromFile 1,
    // fromRank 0 and to = 1 * 8 + 3 = 11. A second file or second rank makes the text unreadable.
    for (size_t j = 0; j + 2 < m; ++j) {
        if (isFile(squares[j]) && san.fromFile < 0)
            san.fromFile = squares[j] - 'a';
        else if (isRank(squares[j]) && san.fromRank < 0)
            san.fromRank = squares[j] - '1';
        else
            return false;
    }
    return true;
}

// Castling matches only its own notation, with the long side told by the king moving to a lower
// square, so "Kg1" never selects it. The promotion must agree exactly: "e8" without a piece does
// not match a promoting move.
bool matches(const Position& pos, const SanText& san, const Move& m) {
    if (san.castle) return (m.flags & FlagCastle) && ((m.to < m.from) == san.castleLong);
    if (m.flags & FlagCastle) return false;
    if (pos.piece[m.from] != san.kind || m.to != san.to) return false;
    if (san.fromFile >= 0 && fileOf(m.from) != san.fromFile) return false;
    if (san.fromRank >= 0 && rankOf(m.from) != san.fromRank) return false;
    const int promotion = (m.flags & FlagPromotion) ? int(m.flags & FlagPromoKind) : 0;
    return promotion == san.promotion;
}

}  // namespace

// Refills the move tree segment at the current ply and leaves hashMove at 0. The move is written
// for the first match, so it is also set when the result is Ambiguous, but stays untouched for
// Unreadable and Illegal.
SanResult Board::findSanMove(int side, const char* text, Move& move) {
    SanText san;
    if (!parseSan(text, san)) return SanResult::Unreadable;
    hashMove = 0;
    generateMoves(side);
    int found = 0;
    for (int i = moveTree.treeStart[pos.ply]; i < moveTree.treeStart[pos.ply + 1]; ++i) {
        const Move m = moveTree.tree[i];
        // The text is compared first, so only candidates go through the legality test. A pinned
        // piece drops out here and does not make the move ambiguous.
        if (!matches(pos, san, m) || !legalAfterMaking(side, m)) continue;
        if (found++ == 0) move = m;
    }
    if (found == 0) return SanResult::Illegal;
    return found == 1 ? SanResult::Found : SanResult::Ambiguous;
}

// Stops at the first legal move. It also overwrites the segment at the current ply and clears
// hashMove. A false result covers both mate and stalemate, so the caller has to test for check.
bool Board::hasLegalMove(int side) {
    hashMove = 0;
    generateMoves(side);
    for (int i = moveTree.treeStart[pos.ply]; i < moveTree.treeStart[pos.ply + 1]; ++i)
        if (legalAfterMaking(side, moveTree.tree[i])) return true;
    return false;
}

// Expects a legal move that has not been made yet. The buffer needs 8 bytes, for texts such as
// "Qa1xb2+" or "exd8=Q+" with the terminator. The move is read again after generateMoves has
// refilled this ply's segment, so pass a copy and not a reference into that segment.
void Board::moveToSan(int side, const Move& m, char* out) {
    char* p = out;
    const int kind = pos.piece[m.from];
    if (m.flags & FlagCastle) {
        std::strcpy(p, m.to < m.from ? "O-O-O" : "O-O");
        p += std::strlen(p);
    } else {
        // En passant needs its flag, because its target square is empty.
        const bool capture = (m.flags & (FlagCapture | FlagEnPassant)) || pos.color[m.to] != Empty;
        if (kind == Pawn) {
            if (capture) *p++ = char('a' + fileOf(m.from));
        } else {
            *p++ = PieceLetters[kind];
            // Other pieces of the kind that may go to the same square.
            bool other = false, sameFile = false, sameRank = false;
            hashMove = 0;
            generateMoves(side);
            for (int i = moveTree.treeStart[pos.ply]; i < moveTree.treeStart[pos.ply + 1]; ++i) {
                const Move o = moveTree.tree[i];
                if (o.to != m.to || o.from == m.from || pos.piece[o.from] != kind || (o.flags & FlagCastle)) continue;
                // A rival that is pinned cannot really go there, so it calls for no extra letter
                // or digit.
                if (!legalAfterMaking(side, o)) continue;
                other = true;
                sameFile |= fileOf(o.from) == fileOf(m.from);
                sameRank |= rankOf(o.from) == rankOf(m.from);
            }
            // The file alone is enough unless a rival shares it; then the rank is used, and both
            // are given when rivals share the file and the rank. Knights on b1 and f3 give "Nbd2",
            // while rooks on a1 and a5 give "R1a3".
            if (other && (!sameFile || sameRank)) *p++ = char('a' + fileOf(m.from));
            if (other && sameFile) *p++ = char('1' + rankOf(m.from));
        }
        if (capture) *p++ = 'x';
        *p++ = char('a' + fileOf(m.to));
        *p++ = char('1' + rankOf(m.to));
        if (m.flags & FlagPromotion) {
            *p++ = '=';
            *p++ = PieceLetters[m.flags & FlagPromoKind];
        }
    }
    makeMove(side, m);
    // Entry 0 of the opponent's list is the king, tested after the move has been made.
    if (isAttacked(pos.pieceList[side ^ 1][0], side)) {
        // hasLegalMove takes its segment from pos.ply, so the replies go one ply deeper and leave
        // the current segment alone. The ply is put back before unmakeMove. Being in check with no
        // legal reply is mate.
        pos.ply = int8_t(pos.ply + 1);
        *p++ = hasLegalMove(side ^ 1) ? '+' : '#';
        pos.ply = int8_t(pos.ply - 1);
    }
    unmakeMove(side, m);
    *p = '\0';
}

}  // namespace brennik
