// FEN reading and move texts. The reader parses into scratch tables and
// commits only a complete, well-formed position.
#include "board/notation.h"

#include <cstring>

#include "board/board.h"
#include "board/movegen.h"
#include "board/position.h"

namespace brennik {

namespace {

const char FileLetters[] = "abcdefgh";
const char RankDigits[] = "12345678";
const char WhiteFenLetters[] = "PNBRQK";
// The order follows the piece kinds, pawn first and king last, because pieceIndex turns a letter's
// place straight into a kind.
const char BlackFenLetters[] = "pnbrqk";
// Letters of the German piece names: Bauer, Springer, Läufer, Turm, Dame, König.
const char MoveTextLetters[] = " BSLTDK";
// Indexed by kind itself, so a blank fills slot 0: a queen, kind 5, reads 'q'.
const char PromotionLetters[] = " pnbrqk";
const char FritzPromotionLetters[] = " PNBRQK";
const uint8_t UsualLetters = 0;

// Gives the letter's place counted from 1, or 0 when it is not in the set: 'N' in "PNBRQK" gives
// 2, the knight. The terminator is ruled out first because strchr would find it at the end of the
// string.
int pieceIndex(const char* letters, char c) {
    if (c == '\0') return 0;
    const char* p = std::strchr(letters, c);
    return p ? int(p - letters) + 1 : 0;
}

}  // namespace

const uint8_t* fritzLettersSwitch = &UsualLetters;

// Skips the first nine characters unread, so the board field must start at offset 9. Every false
// return comes before pos is written, which leaves the current position intact.
bool Board::readPosition(const char* text) {
    size_t len = std::strlen(text);
    if (len < 9) return false;
    const char* p = text + 9;
    const char* endText = text + len;

    int8_t piece[64], color[64];
    for (int s = 0; s < 64; ++s) {
        piece[s] = None;
        color[s] = Empty;
    }
    int kings[2] = {0, 0};
    for (int rank = 7; rank >= 0; --rank) {
        int file = 0;
        while (file < 8) {
            if (p == endText) return false;
            char c = *p++;
            if (c >= '1' && c <= '8') {
                int n = c - '0';
                if (file + n > 8) return false;  // more than eight squares in the rank
                file += n;
            } else if (int k = pieceIndex(WhiteFenLetters, c); k) {
                piece[rank * 8 + file] = int8_t(k), color[rank * 8 + file] = White, ++file;
            } else if (int k = pieceIndex(BlackFenLetters, c); k) {
                // A slash is taken only before the first file of a rank below the eighth; it fills
                // no square, so the loop goes on with the same rank.
                piece[rank * 8 + file] = int8_t(k), color[rank * 8 + file] = Black, ++file;
            } else if (!(c == '/' && file == 0 && rank < 7)) {
                return false;
            }
        }
    }
    for (int s = 0; s < 64; ++s) {
        if (piece[s] == King) ++kings[color[s]];
        if (piece[s] == Pawn && (rankOf(s) == 0 || rankOf(s) == 7)) return false;
    }
    if (kings[0] != 1 || kings[1] != 1) return false;

    // The separator after the board is skipped unexamined.
    if (endText - p < 2) return false;
    ++p;
    int side;
    if (*p == 'w')
        side = White;
    else if (*p == 'b')
        side = Black;
    else
        return false;
    ++p;

    // The remaining fields may be missing: each step checks for the end of the text, leaving no
    // castling rights and no en passant square.
    bool castleRight[4] = {false, false, false, false};  // K Q k q
    int ep = -1;
    if (p < endText) ++p;  // separator
    if (p < endText) {
        if (*p == '-') {
            ++p;
            if (p < endText) ++p;
        } else {
            for (; p < endText && *p != ' '; ++p) {
                if (*p == 'K') castleRight[0] = true;
                if (*p == 'Q') castleRight[1] = true;
                if (*p == 'k') castleRight[2] = true;
                if (*p == 'q') castleRight[3] = true;
            }
            if (p < endText) ++p;
        }
    }
    if (endText - p >= 2 && p[0] >= 'a' && p[0] <= 'h' && p[1] >= '1' && p[1] <= '8') {
        // For e3 this is 2 * 8 + 4 = 20, whose rank index 2 passes the test below.
        int s = (p[1] - '1') * 8 + (p[0] - 'a');
        // Only a square a pawn can have skipped with a double step counts.
        if (rankOf(s) == 2 || rankOf(s) == 5) ep = s;
    }

    std::memcpy(pos.piece, piece, sizeof piece);
    std::memcpy(pos.color, color, sizeof color);
    pos.sideToMove = uint8_t(side);
    // A castling right is stored as the move count of its rook's corner (h1, a1, h8, a8): 0 keeps
    // it, 1 withdraws it.
    pos.moveCount[7] = castleRight[0] ? 0 : 1;
    pos.moveCount[0] = castleRight[1] ? 0 : 1;
    pos.moveCount[63] = castleRight[2] ? 0 : 1;
    pos.moveCount[56] = castleRight[3] ? 0 : 1;
    pos.epSquare = int8_t(ep);
    rebuildPosition();
    return true;
}

// Reads the moving piece from the board, so call it while that piece still stands on from. Each
// call overwrites the previous texts; equal squares leave all four empty.
void Board::moveToText(int from, int to, uint32_t flags) {
    char(&t)[4][6] = MoveTexts.form;
    for (auto& f : t) f[0] = '\0';
    if (from == to) return;

    const char* promo = *fritzLettersSwitch ? FritzPromotionLetters : PromotionLetters;
    char ff = FileLetters[fileOf(from)], fr = RankDigits[rankOf(from)];
    char tf = FileLetters[fileOf(to)], tr = RankDigits[rankOf(to)];
    t[0][0] = ff, t[0][1] = fr, t[0][2] = tf, t[0][3] = tr, t[0][4] = '\0';
    // The longest text, such as e7e8q, fills all six bytes with its terminator. PromoQueen is 13,
    // and 13 & 7 = 5 picks the queen's letter.
    if (flags & FlagPromotion) t[0][4] = promo[flags & FlagPromoKind], t[0][5] = '\0';

    if (pos.piece[from] == Pawn || (flags & FlagPromotion)) {
        // A change of file means a capture, en passant included, so no look at the target square
        // is needed.
        if (fileOf(from) == fileOf(to)) {
            t[1][0] = t[2][0] = tf;
            t[1][1] = t[2][1] = tr;
            t[1][2] = t[2][2] = '\0';
        } else {
            t[1][0] = ff, t[1][1] = tf, t[1][2] = '\0';
            t[2][0] = ff, t[2][1] = tf, t[2][2] = tr, t[2][3] = '\0';
        }
    } else {
        // The mask keeps the index within the array's eight bytes, terminator included.
        char l = MoveTextLetters[pos.piece[from] & 7];
        t[1][0] = l, t[1][1] = tf, t[1][2] = tr, t[1][3] = '\0';
        t[2][0] = l, t[2][1] = fr, t[2][2] = tf, t[2][3] = tr, t[2][4] = '\0';
        t[3][0] = l, t[3][1] = ff, t[3][2] = tf, t[3][3] = tr, t[3][4] = '\0';
    }

    // Replaces the king-move texts just written; the coordinate form stays, as in e1g1, where 6 >
    // 4 means king side.
    if (flags & FlagCastle) {
        bool kingSide = to > from;
        std::strcpy(t[1], kingSide ? "o-o" : "o-o-o");
        std::strcpy(t[2], kingSide ? "0-0" : "0-0-0");
        std::strcpy(t[3], kingSide ? "O-O" : "O-O-O");
    }
}

}  // namespace brennik
