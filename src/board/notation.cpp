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
// Ordered as PieceKind counts from Pawn = 1, so a letter's place plus one is its kind; fenText
// goes the other way with kind - 1. Reordering either string breaks both directions.
const char WhiteFenLetters[] = "PNBRQK";
const char BlackFenLetters[] = "pnbrqk";
// Letters of the German piece names: Bauer, Springer, Läufer, Turm, Dame, König.
const char MoveTextLetters[] = " BSLTDK";
// The leading space stands for kind 0, so the kind bits of the move flags index the string
// directly: PromoQueen is 13, 13 & 7 = 5, which gives q.
const char PromotionLetters[] = " pnbrqk";
const char FritzPromotionLetters[] = " PNBRQK";
const uint8_t UsualLetters = 0;

// Returns the one-based place of c in letters, 0 when it is absent; with the FEN letters that is
// the piece kind, N giving 2.
int pieceIndex(const char* letters, char c) {
    // strchr also finds the terminating zero, which would make a null character pass for kind 7.
    if (c == '\0') return 0;
    const char* p = std::strchr(letters, c);
    return p ? int(p - letters) + 1 : 0;
}

// King, king-side rook and queen-side rook of the standard start.
constexpr int StandardHome[2][3] = {{4, 7, 0}, {60, 63, 56}};

// One letter of the castling field: K/Q (k/q) the outermost rook of the side
// on that wing, a file letter A-H (a-h) the rook on that file. False when
// the side's king is not on its back rank or no rook of its side stands
// there; other characters are passed over.
bool readCastlingRight(const int8_t (&piece)[64], const int8_t (&color)[64], char c, int (&rights)[2][2]) {
    const bool white = (c >= 'A' && c <= 'Z');
    const char u = white ? c : char(c - 32);
    if (!(u == 'K' || u == 'Q' || (u >= 'A' && u <= 'H'))) return true;
    const int side = white ? White : Black, base = white ? 0 : 56;
    int king = -1;
    for (int f = 0; f < 8; ++f)
        if (piece[base + f] == King && color[base + f] == side) king = f;
    if (king < 0) return false;
    auto rookOn = [&](int f) { return piece[base + f] == Rook && color[base + f] == side; };
    int file = -1;
    // The scan runs from the edge towards the king and stops at the first rook. With the king on
    // f1 and rooks on g1 and h1, K picks h1, and only the letter G can name g1.
    if (u == 'K') {
        for (int f = 7; f > king && file < 0; --f)
            if (rookOn(f)) file = f;
    } else if (u == 'Q') {
        for (int f = 0; f < king && file < 0; ++f)
            if (rookOn(f)) file = f;
    } else if (rookOn(u - 'A') && u - 'A' != king) {
        file = u - 'A';
    }
    if (file < 0) return false;
    // The wing follows from the rook's side of the king, not from the letter, so K and H naming
    // the same rook agree and are accepted.
    int& right = rights[side][file > king ? 0 : 1];
    // Two different rooks for one wing: no position.
    if (right >= 0 && right != base + file) return false;
    right = base + file;
    return true;
}

}  // namespace

const uint8_t* fritzLettersSwitch = &UsualLetters;

// Reads board, side to move, castling rights and en passant square, starting after the first nine
// characters, which are skipped unexamined. Up to the first memcpy only locals change, so a false
// return leaves the current position as it was.
bool Board::readPosition(const char* text, CastlingRules rules) {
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
    // Ranks run from the eighth down, and a rank ends when its eighth square is filled, not at the
    // slash. A slash is passed over only at file 0 below the top rank, so "7/" fails: the file is
    // still 7.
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

    // The rook of each right, [side][0 king side, 1 queen side], -1 for none.
    int rights[2][2] = {{-1, -1}, {-1, -1}};
    int ep = -1;
    if (p < endText) ++p;  // separator
    // A text that ends after the side letter is accepted, with no castling rights and no en
    // passant square.
    if (p < endText) {
        if (*p == '-') {
            ++p;
            if (p < endText) ++p;
        } else {
            for (; p < endText && *p != ' '; ++p)
                if (!readCastlingRight(piece, color, *p, rights)) return false;
            if (p < endText) ++p;
        }
    }
    // Stays true when no right is given, so a position without rights is read as standard chess
    // under FromField. A white king-side right for a rook on f1 gives 5 instead of 7 and turns it
    // false.
    bool standardRights = true;
    for (int c = 0; c < 2; ++c)
        for (int w = 0; w < 2; ++w)
            if (rights[c][w] >= 0)
                standardRights &= piece[StandardHome[c][0]] == King && color[StandardHome[c][0]] == c &&
                                  rights[c][w] == StandardHome[c][1 + w];
    if (rules == CastlingRules::Standard && !standardRights) return false;
    const bool chess960 = rules == CastlingRules::Chess960 || !standardRights;
    if (endText - p >= 2 && p[0] >= 'a' && p[0] <= 'h' && p[1] >= '1' && p[1] <= '8') {
        // For e3 this is 2 * 8 + 4 = 20, on rank index 2, and is kept; e4 gives rank index 3 and
        // is ignored without rejecting the text.
        int s = (p[1] - '1') * 8 + (p[0] - 'a');
        // Only a square a pawn can have skipped with a double step counts.
        if (rankOf(s) == 2 || rankOf(s) == 5) ep = s;
    }

    std::memcpy(pos.piece, piece, sizeof piece);
    std::memcpy(pos.color, color, sizeof color);
    pos.sideToMove = uint8_t(side);
    setCastlingRules(chess960);
    if (chess960) {
        for (int c = 0; c < 2; ++c) {
            // The king's home is wherever it stands now, since Chess960 has no fixed start square.
            for (int k = 0; k < 64; ++k)
                if (piece[k] == King && color[k] == c) pos.castleHome[c][0] = int8_t(k);
            for (int w = 0; w < 2; ++w) {
                pos.castleHome[c][1 + w] = int8_t(rights[c][w]);
                if (rights[c][w] >= 0) pos.moveCount[rights[c][w]] = 0;
            }
        }
    } else {
        // The home squares stay fixed here, so a missing right is recorded as a nonzero move count
        // on the rook's corner, even if a rook stands there. The field "Kq" sets h1 and a8 to 0,
        // a1 and h8 to 1.
        for (int c = 0; c < 2; ++c)
            for (int w = 0; w < 2; ++w) pos.moveCount[StandardHome[c][1 + w]] = rights[c][w] >= 0 ? 0 : 1;
    }
    pos.epSquare = int8_t(ep);
    rebuildPosition();
    return true;
}

std::string Board::castlingField() const {
    std::string field;
    for (int c = 0; c < 2; ++c) {
        // A zero count alone does not show that the king is at home, so its kind and colour are
        // tested too.
        if (pos.moveCount[pos.castleHome[c][0]] != 0 || pos.piece[pos.castleHome[c][0]] != King ||
            pos.color[pos.castleHome[c][0]] != c || pos.castled[c])
            continue;
        const int base = c == White ? 0 : 56;
        for (int w = 0; w < 2; ++w) {
            const int r = pos.castleHome[c][1 + w];
            // The test for -1 must come first, because r indexes the arrays after it.
            if (r < 0 || pos.moveCount[r] != 0 || pos.piece[r] != Rook || pos.color[r] != c) continue;
            // An inner rook needs its file: another rook stands outside it.
            bool outermost = true;
            // Walks from the rook to the board edge, away from the king. With a right for f1 and
            // another white rook on h1, the walk meets h1 and the letter becomes F under Chess960
            // rules.
            for (int s = r + (w == 0 ? 1 : -1); s >= base && s < base + 8; s += (w == 0 ? 1 : -1))
                outermost &= !(pos.piece[s] == Rook && pos.color[s] == c);
            char letter = outermost || !pos.chess960 ? (w == 0 ? 'K' : 'Q') : char('A' + fileOf(r));
            field += c == White ? letter : char(letter + 32);
        }
    }
    return field.empty() ? "-" : field;
}

// The text starts directly with the board, while readPosition skips nine characters, so reading it
// back needs a prefix of that length. The closing move counters are constants, not taken from the
// game.
std::string Board::fenText() const {
    std::string t;
    for (int rank = 7; rank >= 0; --rank) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            const int s = rank * 8 + file;
            if (pos.color[s] == Empty) {
                ++empty;
                continue;
            }
            if (empty) t += char('0' + empty), empty = 0;
            t += (pos.color[s] == White ? WhiteFenLetters : BlackFenLetters)[(pos.piece[s] - 1) & 7];
        }
        if (empty) t += char('0' + empty);
        if (rank) t += '/';
    }
    t += pos.sideToMove == White ? " w " : " b ";
    t += castlingField();
    t += ' ';
    // Both -1 and 0 count as no square; a1 can never be an en passant target.
    if (pos.epSquare > 0) {
        t += FileLetters[fileOf(pos.epSquare)];
        t += RankDigits[rankOf(pos.epSquare)];
    } else {
        t += '-';
    }
    return t + " 0 1";
}

// Takes the moving piece from the origin square, so it must be called while the move is not yet
// made on the board. The longest texts, such as e7e8q and O-O-O, fill the six bytes with their
// terminator.
void Board::moveToText(int from, int to, uint32_t flags) {
    char(&t)[4][6] = MoveTexts.form;
    // Clearing all forms first keeps texts of the previous move from surviving: pawn moves never
    // write form 3, and equal squares leave all four empty.
    for (auto& f : t) f[0] = '\0';
    if (from == to) return;

    const char* promo = *fritzLettersSwitch ? FritzPromotionLetters : PromotionLetters;
    char ff = FileLetters[fileOf(from)], fr = RankDigits[rankOf(from)];
    char tf = FileLetters[fileOf(to)], tr = RankDigits[rankOf(to)];
    t[0][0] = ff, t[0][1] = fr, t[0][2] = tf, t[0][3] = tr, t[0][4] = '\0';
    if (flags & FlagPromotion) t[0][4] = promo[flags & FlagPromoKind], t[0][5] = '\0';

    if (pos.piece[from] == Pawn || (flags & FlagPromotion)) {
        // A pawn that stays on its file needs no origin, so forms 1 and 2 are both e4; a change of
        // file means a capture, en passant included, and gives ed and ed5. A promotion letter
        // appears only in form 0.
        if (fileOf(from) == fileOf(to)) {
            t[1][0] = t[2][0] = tf;
            t[1][1] = t[2][1] = tr;
            t[1][2] = t[2][2] = '\0';
        } else {
            t[1][0] = ff, t[1][1] = tf, t[1][2] = '\0';
            t[2][0] = ff, t[2][1] = tf, t[2][2] = tr, t[2][3] = '\0';
        }
    } else {
        char l = MoveTextLetters[pos.piece[from] & 7];
        t[1][0] = l, t[1][1] = tf, t[1][2] = tr, t[1][3] = '\0';
        t[2][0] = l, t[2][1] = fr, t[2][2] = tf, t[2][3] = tr, t[2][4] = '\0';
        t[3][0] = l, t[3][1] = ff, t[3][2] = tf, t[3][3] = tr, t[3][4] = '\0';
    }

    // Runs last to replace the king texts just written, leaving the coordinate form alone.
    // Comparing the squares also works when the target is the king's own rook: e1 to h1 is 4 to 7,
    // king side.
    if (flags & FlagCastle) {
        bool kingSide = to > from;
        std::strcpy(t[1], kingSide ? "o-o" : "o-o-o");
        std::strcpy(t[2], kingSide ? "0-0" : "0-0-0");
        std::strcpy(t[3], kingSide ? "O-O" : "O-O-O");
    }
}

}  // namespace brennik
