// Move generation over the walk tables, with each move's ordering score
// computed as it is appended. Nothing is sorted here: the searches pick the
// best remaining move lazily.
#include "board/movegen.h"

#include "board/attack.h"
#include "board/makemove.h"
#include "board/raytables.h"
#include "search/ordering.h"
#include "shell/polling.h"

namespace brennik {

int16_t CaptureValue[7] = {0, 100, 315, 315, 525, 1000, 0};
uint16_t hashMove = 0;

void setCaptureValues() {
    static const int16_t values[7] = {0, 100, 315, 315, 525, 1000, 0};
    for (int k = 0; k < 7; ++k) CaptureValue[k] = values[k];
}

namespace {

constexpr bool onLastRank(int s) { return s < 8 || s >= 56; }

// Opens the segment of the current ply and returns its end counter. A tree
// that is already past its nominal size gets no more moves: the slack above
// it keeps every generator that started in range inside the array.
inline int16_t& startSegment() {
    int p = pos.ply;
    int16_t& end = moveTree.treeStart[p + 1];
    end = moveTree.treeStart[p];
    return end;
}

inline bool treeFull(int16_t end) { return end > TreeSize; }

inline void append(int16_t& end, int from, int to, int score, uint32_t flags) {
    Move& m = moveTree.tree[end++];
    m.from = int8_t(from);
    m.to = int8_t(to);
    m.score = int16_t(score);
    m.flags = flags;
}

void addMove(int16_t& end, int from, int to, uint32_t flags, int xside) {
    int key = from * 64 + to;
    int s;
    if (key == hashMove) {
        s = 5000;
    } else if (pos.color[to] != Empty) {
        s = CaptureValue[pos.piece[to]] - pos.piece[from];
        if (to == pos.lastTo) s += 50;
    } else if (key == killers.firstKiller[pos.ply]) {
        s = 100;
    } else if (key == killers.secondKiller[pos.ply]) {
        s = 50;
    } else {
        s = HistoryTable[xside ^ 1][key];
    }

    if (pos.piece[from] == Pawn) {
        int r = rankOf(to);
        if (r == 0 || r == 7) {
            int p = s < 1 ? 1000 : s + 1000;
            append(end, from, to, p, PromoQueen);
            append(end, from, to, p - 750, PromoKnight);
            append(end, from, to, p - 750, PromoBishop);
            append(end, from, to, p - 550, PromoRook);
            return;
        }
        if (r == 1 || r == 6) {
            flags |= FlagPawnAdvance;
            s = s < 1 ? 750 : s + 750;
        } else if (r == (pos.color[from] == White ? 5 : 2)) {
            flags |= FlagPawnAdvance;
        }
    }
    append(end, from, to, s, flags);
}

// The legal generator's last candidate that was judged without playing it,
// -1 when the last one was played.
int lastUnplayedFrom, lastUnplayedTo;
uint32_t lastUnplayedFlags;

// Whether side's king stands attacked after the quiet move from -> to. A
// quiet move changes nothing the attack test reads but the two squares'
// colours, so they alone are set for the test instead of playing the move.
inline bool exposedByQuietMove(int from, int to, int side, int xside) {
    const int8_t fromColor = pos.color[from];
    pos.color[from] = Empty;
    pos.color[to] = int8_t(side);
    const int king = pos.pieceList[side][0] == from ? to : pos.pieceList[side][0];
    const bool exposed = isAttacked(king, xside);
    pos.color[to] = Empty;
    pos.color[from] = fromColor;
    return exposed;
}

// Candidate from the walk: the pseudo-legal generators pass it on, the
// legal generator first tries it and keeps it only if its king is safe.
// Captures, promotions and en passant are played on the board: playing
// them leaves its marks (the lists' order, lastTo, the history entry above
// the top) that the search depends on.
template <bool Legal>
inline void candidate(int16_t& end, int from, int to, uint32_t flags, int side, int xside) {
    if constexpr (Legal) {
        ++control.nodeCount;
        bool exposed;
        if (flags & FlagQuiet) {
            exposed = exposedByQuietMove(from, to, side, xside);
            lastUnplayedFrom = from;
            lastUnplayedTo = to;
            lastUnplayedFlags = flags;
        } else {
            Move trial{int8_t(from), int8_t(to), 0, flags};
            makeMove(side, trial);
            exposed = isAttacked(pos.pieceList[side][0], xside);
            unmakeMove(side, trial);
            lastUnplayedFrom = -1;
        }
        if (exposed) return;
    }
    addMove(end, from, to, flags, xside);
}

template <bool Legal>
void pieceMoves(int16_t& end, int from, int side, int xside) {
    if (pos.piece[from] == Pawn) {
        int t = RayType[side][Pawn];
        int p1 = NextSquare[t][from][from];
        if (pos.color[p1] == Empty) {
            candidate<Legal>(end, from, p1, FlagQuiet, side, xside);
            int p2 = NextSquare[t][from][p1];
            if (pos.color[p2] == Empty) candidate<Legal>(end, from, p2, FlagQuiet, side, xside);
        }
        int c1 = NextDirection[t][from][from];
        if (pos.color[c1] == xside) candidate<Legal>(end, from, c1, FlagCapture, side, xside);
        int c2 = NextDirection[t][from][c1];
        if (pos.color[c2] == xside) candidate<Legal>(end, from, c2, FlagCapture, side, xside);
        return;
    }
    const uint8_t(&nextSq)[64] = NextSquare[pos.piece[from]][from];
    const uint8_t(&nextDir)[64] = NextDirection[pos.piece[from]][from];
    int u = nextSq[from];
    while (u != from) {
        if (pos.color[u] == Empty) {
            candidate<Legal>(end, from, u, FlagQuiet, side, xside);
            u = nextSq[u];
        } else {
            if (pos.color[u] == xside) candidate<Legal>(end, from, u, FlagCapture, side, xside);
            u = nextDir[u];
        }
    }
}

template <bool Legal>
void enPassantMoves(int16_t& end, int side, int xside) {
    if (pos.epSquare <= 0) return;
    int ep = pos.epSquare;
    for (int a : {int(EpAttackerA[ep]), int(EpAttackerB[ep])})
        if (enPassantPossible(side, a)) candidate<Legal>(end, a, ep, FlagEnPassant, side, xside);
}

template <bool Legal>
void generateAll(int side) {
    int xside = side ^ 1;
    int16_t& end = startSegment();
    if (treeFull(end)) return;
    lastUnplayedFrom = -1;
    for (int i = pos.lastPiece[side]; i >= 0; --i) pieceMoves<Legal>(end, pos.pieceList[side][i], side, xside);
    for (int i = pos.lastPawn[side]; i >= 1; --i) pieceMoves<Legal>(end, pos.pawnList[side][i], side, xside);
    if constexpr (!Legal) {
        if (pos.castled[side] == 0) {
            int k = pos.pieceList[side][0];
            if (castle(side, k, k + 2, 0)) addMove(end, k, k + 2, FlagCastle, xside);
            if (castle(side, k, k - 2, 0)) addMove(end, k, k - 2, FlagCastle, xside);
        }
    }
    enPassantMoves<Legal>(end, side, xside);
    if constexpr (Legal) {
        // Playing the last candidate leaves lastTo and the history entry
        // above the top as trying every candidate on the board did.
        if (lastUnplayedFrom >= 0) {
            Move trial{int8_t(lastUnplayedFrom), int8_t(lastUnplayedTo), 0, lastUnplayedFlags};
            makeMove(side, trial);
            unmakeMove(side, trial);
        }
    }
}

inline int captureScore(int from, int to) {
    if (from * 64 + to == hashMove) return 5000;
    int s = CaptureValue[pos.piece[to]] - pos.piece[from];
    if (to == pos.lastTo) s += 50;
    return s;
}

// Whether a quiet move of a piece of this kind to u may give check to the
// king on k; pieces standing between are not looked at.
inline bool mayCheck(int kind, int u, int k) {
    bool sameLine = rankOf(u) == rankOf(k) || fileOf(u) == fileOf(k);
    bool sameDiagonal = SquareColor[u] == SquareColor[k] &&
                        (DiagonalA8H1[u] == DiagonalA8H1[k] || DiagonalA1H8[u] == DiagonalA1H8[k]);
    switch (kind) {
        case Knight: return Distance[u][k] <= 2;
        case Bishop: return sameDiagonal;
        case Rook: return sameLine;
        case Queen: return sameLine || sameDiagonal;
        default: return false;
    }
}

template <bool Checks>
void generateCaptureList(int side) {
    int xside = side ^ 1;
    int16_t& end = startSegment();
    if (treeFull(end)) return;
    int enemyKing = pos.pieceList[xside][0];

    for (int i = pos.lastPiece[side]; i >= 0; --i) {
        int from = pos.pieceList[side][i];
        int kind = pos.piece[from];
        const uint8_t(&nextSq)[64] = NextSquare[kind][from];
        const uint8_t(&nextDir)[64] = NextDirection[kind][from];
        bool checker = Checks && kind != King;
        int u = nextSq[from];
        while (u != from) {
            if (pos.color[u] == Empty) {
                if (checker && pos.pawnAttacks[xside][u] == 0 && mayCheck(kind, u, enemyKing))
                    append(end, from, u, from * 64 + u == hashMove ? 5000 : kind, FlagQuiet);
                u = nextSq[u];
            } else {
                if (pos.color[u] == xside) append(end, from, u, captureScore(from, u), FlagCapture);
                u = nextDir[u];
            }
        }
    }

    int t = RayType[side][Pawn];
    for (int i = pos.lastPawn[side]; i >= 1; --i) {
        int from = pos.pawnList[side][i];
        int p1 = NextSquare[t][from][from];
        if (pos.color[p1] == Empty && onLastRank(p1)) append(end, from, p1, 860, PromoQueen);
        int c1 = NextDirection[t][from][from];
        int c2 = NextDirection[t][from][c1];
        for (int c : {c1, c2}) {
            if (pos.color[c] != xside) continue;
            int s = captureScore(from, c);
            if (onLastRank(c))
                append(end, from, c, s + 860, PromoQueen);
            else
                append(end, from, c, s, FlagCapture);
        }
    }

    if (pos.epSquare > 0) {
        int ep = pos.epSquare;
        for (int a : {int(EpAttackerA[ep]), int(EpAttackerB[ep])})
            if (enPassantPossible(side, a)) append(end, a, ep, 100, FlagEnPassant);
    }
}

}  // namespace

bool enPassantPossible(int side, int a) {
    int ep = pos.epSquare;
    if (ep < 0 || ep > 63 || a < 0 || a > 63) return false;
    if (pos.color[a] != side || pos.piece[a] != Pawn) return false;
    // White captures onto rank 6, black onto rank 3; the pawn that skipped
    // the target stands in front of it, beside the capturer.
    int victim = side == White ? ep - 8 : ep + 8;
    if (rankOf(ep) != (side == White ? 5 : 2)) return false;
    if (pos.color[ep] != Empty) return false;
    if (pos.color[victim] != (side ^ 1) || pos.piece[victim] != Pawn) return false;
    return rankOf(a) == rankOf(victim) && (a == victim - 1 || a == victim + 1);
}

void generateMoves(int side) { generateAll<false>(side); }
void generateLegalMoves(int side) { generateAll<true>(side); }
void generateCaptures(int side) { generateCaptureList<false>(side); }
void generateCapturesAndChecks(int side) { generateCaptureList<true>(side); }

}  // namespace brennik
