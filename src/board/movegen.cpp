// Move generation over the walk tables, with each move's ordering score
// computed as it is appended. Nothing is sorted here: the searches pick the
// best remaining move lazily.
#include "board/movegen.h"

#include <bit>

#include "board/attack.h"
#include "board/board.h"
#include "board/makemove.h"
#include "board/ordertables.h"
#include "board/raytables.h"

namespace brennik {

int16_t CaptureValue[7] = {0, 100, 315, 315, 525, 1000, 0};

void setCaptureValues() {
    static const int16_t values[7] = {0, 100, 315, 315, 525, 1000, 0};
    for (int k = 0; k < 7; ++k) CaptureValue[k] = values[k];
}

namespace {

constexpr bool onLastRank(int s) { return s < 8 || s >= 56; }

}  // namespace

// One generator run: the segment being filled and the ordering inputs, read
// once. Moves are stored through a local end counter: stores to the tree
// (bytes among them) would otherwise make the compiler reload every global
// after each move.
struct Board::Segment {
    Position& pos;
    MoveTree& moveTree;
    Move* tree;
    int end;
    int side, xside;
    int hash, firstKiller, secondKiller, lastTo;
    const int16_t* history;

    Segment(Board& b, int s)
        : pos(b.pos),
          moveTree(b.moveTree),
          tree(b.moveTree.tree),
          end(b.moveTree.treeStart[b.pos.ply]),
          side(s),
          xside(s ^ 1),
          hash(b.hashMove),
          firstKiller(b.killers.firstKiller[b.pos.ply]),
          secondKiller(b.killers.secondKiller[b.pos.ply]),
          lastTo(b.pos.lastTo),
          history(b.HistoryTable[s]) {
        moveTree.treeStart[pos.ply + 1] = int16_t(end);
    }

    // A tree that is already past its nominal size gets no more moves: the
    // slack above it keeps every generator that started in range inside the
    // array.
    bool full() const { return end > TreeSize; }
    void close() const { moveTree.treeStart[pos.ply + 1] = int16_t(end); }

    void append(int from, int to, int score, uint32_t flags) {
        tree[end++] = Move{int8_t(from), int8_t(to), int16_t(score), flags};
    }

    // Inside generateAll the hash move and the killers stand in the history
    // row with their scores (see SpecialQuietScores).
    int quietScore(int key) const { return history[key]; }

    int captureScore(int from, int to) const {
        if (from * 64 + to == hash) return 5000;
        int s = CaptureValue[pos.piece[to]] - pos.piece[from];
        if (to == lastTo) s += 50;
        return s;
    }

    // A piece's move (pawns go through addPawnMove): scored as a capture
    // when something stands on `to`.
    void addMove(int from, int to, uint32_t flags) {
        const int s = pos.color[to] != Empty ? captureScore(from, to) : quietScore(from * 64 + to);
        append(from, to, s, flags);
    }

    // A pawn's move, whose kind the caller knows: a capture onto an enemy,
    // anything else (en passant too) onto an empty square. Expanded into
    // the four promotions, or marked as an advance to the 6th or 7th rank.
    void addPawnMove(int from, int to, uint32_t flags) {
        int s = (flags & FlagCapture) ? captureScore(from, to) : quietScore(from * 64 + to);
        // The rank counted from side's first: a pawn never moves back to its
        // second rank, so the promotion and the seventh rank need only this.
        const int r = side == White ? rankOf(to) : 7 - rankOf(to);
        if (r == 7) {
            const int p = s < 1 ? 1000 : s + 1000;
            append(from, to, p, PromoQueen);
            append(from, to, p - 750, PromoKnight);
            append(from, to, p - 750, PromoBishop);
            append(from, to, p - 550, PromoRook);
            return;
        }
        if (r == 6) {
            flags |= FlagPawnAdvance;
            s = s < 1 ? 750 : s + 750;
        } else if (r == 5) {
            flags |= FlagPawnAdvance;
        }
        append(from, to, s, flags);
    }
};

// The legal generator's last candidate that was judged without playing it,
// -1 when the last one was played.
struct Board::UnplayedCandidate {
    int from = -1, to = 0;
    uint32_t flags = 0;
};

// Whether side's king stands attacked after the quiet move from -> to. A
// quiet move changes nothing the attack test reads but the two squares'
// colours, so they alone are set for the test instead of playing the move.
inline bool Board::exposedByQuietMove(int from, int to, int side, int xside) {
    const int8_t fromColor = pos.color[from];
    pos.color[from] = Empty;
    pos.color[to] = int8_t(side);
    const int king = pos.pieceList[side][0] == from ? to : pos.pieceList[side][0];
    const bool exposed = isAttacked(king, xside);
    pos.color[to] = Empty;
    pos.color[from] = fromColor;
    return exposed;
}

// The squares on which a quiet move by a man other than side's king can
// meet a check: the line between the king and its one checking slider.
// None for a check by a pawn, a knight or the king, or by two pieces, which
// only a capture or the king can answer; every square when not in check.
// The checkers are found as the attack test finds them.
uint64_t Board::checkBlocks(int side) const {
    const int xside = side ^ 1, k = pos.pieceList[side][0];
    int checkers = pos.pawnAttacks[xside][k] + (Distance[k][pos.pieceList[xside][0]] == 1);
    uint64_t line = 0;
    const std::array<uint8_t, 64>& reach = ReachKinds[k];
    for (uint64_t near = pos.pieceBits[xside] & ReachFrom[k]; near != 0; near &= near - 1) {
        const int f = std::countr_zero(near);
        if (!(reach[f] >> pos.piece[f] & 1) || pos.color[f] != xside) continue;
        const int step = LineStep[k][f];
        if (step == 0) {
            ++checkers;
            continue;
        }
        uint64_t between = 0;
        int u = k + step;
        for (; u != f && pos.color[u] == Empty; u += step) between |= squareBit(u);
        if (u == f) {
            ++checkers;
            line = between;
        }
    }
    if (checkers == 0) return ~uint64_t(0);
    return checkers == 1 ? line : 0;
}

// The legal generator tries each candidate and keeps it only if its king is
// safe. Captures, promotions and en passant are played on the board: playing
// them leaves its marks (the lists' order, lastTo, the history entry above
// the top) that the search depends on.
inline bool Board::legalCandidate(Segment& g, int from, int to, uint32_t flags, UnplayedCandidate& unplayed,
                           uint64_t blocks) {
    ++nodeCount;
    if (flags & FlagQuiet) {
        unplayed = UnplayedCandidate{from, to, flags};
        // In check, a quiet move off the checking line leaves the check
        // standing: no need for the attack test.
        if (!(blocks & squareBit(to)) && from != pos.pieceList[g.side][0]) return false;
        return !exposedByQuietMove(from, to, g.side, g.xside);
    }
    Move trial{int8_t(from), int8_t(to), 0, flags};
    makeMove(g.side, trial);
    const bool exposed = isAttacked(pos.pieceList[g.side][0], g.xside);
    unmakeMove(g.side, trial);
    g.lastTo = pos.lastTo;
    unplayed.from = -1;
    return !exposed;
}

// The pseudo-legal generator knows each candidate's kind of move and scores
// it directly; the legal one filters and scores through addMove.
template <bool Legal>
struct Board::Walk {
    Board& b;
    Segment& g;
    UnplayedCandidate unplayed;
    uint64_t blocks;  // see checkBlocks; read by the legal generator only

    void pawn(int from, int to, uint32_t flags) {
        if (!Legal || b.legalCandidate(g, from, to, flags, unplayed, blocks)) g.addPawnMove(from, to, flags);
    }
    void quiet(int from, int to) {
        if constexpr (Legal) {
            if (b.legalCandidate(g, from, to, FlagQuiet, unplayed, blocks)) g.addMove(from, to, FlagQuiet);
        } else {
            g.append(from, to, g.quietScore(from * 64 + to), FlagQuiet);
        }
    }
    void capture(int from, int to) {
        if constexpr (Legal) {
            if (b.legalCandidate(g, from, to, FlagCapture, unplayed, blocks)) g.addMove(from, to, FlagCapture);
        } else {
            g.append(from, to, g.captureScore(from, to), FlagCapture);
        }
    }

    void pieceMoves(int from) {
        const Position& pos = b.pos;
        const int side = g.side, xside = g.xside;
        if (pos.piece[from] == Pawn) {
            int t = RayType[side][Pawn];
            int p1 = NextSquare[t][from][from];
            if (pos.color[p1] == Empty) {
                pawn(from, p1, FlagQuiet);
                int p2 = NextSquare[t][from][p1];
                if (pos.color[p2] == Empty) pawn(from, p2, FlagQuiet);
            }
            int c1 = NextDirection[t][from][from];
            if (pos.color[c1] == xside) pawn(from, c1, FlagCapture);
            int c2 = NextDirection[t][from][c1];
            if (pos.color[c2] == xside) pawn(from, c2, FlagCapture);
            return;
        }
        const uint8_t(&nextSq)[64] = NextSquare[pos.piece[from]][from];
        const uint8_t(&nextDir)[64] = NextDirection[pos.piece[from]][from];
        int u = nextSq[from];
        while (u != from) {
            if (pos.color[u] == Empty) {
                quiet(from, u);
                u = nextSq[u];
            } else {
                if (pos.color[u] == xside) capture(from, u);
                u = nextDir[u];
            }
        }
    }
};

// For one generator run the hash move and the killers are written over
// their history entries with the scores they take instead, the lowest first
// so that the hash move wins where keys coincide, and restored after it:
// one table read per quiet move instead of three compares before it. A key
// outside the table (a table move from a learning file) matches no move.
struct Board::SpecialQuietScores {
    int16_t* row;
    int keys[3];
    int16_t saved[3];

    SpecialQuietScores(Board& b, const Segment& g)
        : row(b.HistoryTable[g.side]), keys{g.secondKiller, g.firstKiller, g.hash} {
        static constexpr int16_t Scores[3] = {50, 100, 5000};
        for (int i = 0; i < 3; ++i) {
            if (keys[i] < 0 || keys[i] >= 4096) keys[i] = 0;  // square a1 to a1: no move has this key
            saved[i] = row[keys[i]];
            if (keys[i] != 0) row[keys[i]] = Scores[i];
        }
    }
    ~SpecialQuietScores() {
        for (int i = 2; i >= 0; --i) row[keys[i]] = saved[i];
    }
};

template <bool Legal>
void Board::generateAll(int side) {
    Segment g(*this, side);
    if (g.full()) return;
    const SpecialQuietScores special(*this, g);
    Walk<Legal> w{*this, g, {}, Legal ? checkBlocks(side) : ~uint64_t(0)};
    for (int i = pos.lastPiece[side]; i >= 0; --i) w.pieceMoves(pos.pieceList[side][i]);
    for (int i = pos.lastPawn[side]; i >= 1; --i) w.pieceMoves(pos.pawnList[side][i]);
    if constexpr (!Legal) {
        if (pos.castled[side] == 0) {
            int k = pos.pieceList[side][0], to[2];
            castlingTargets(side, k, to);
            // Scored as a move to an empty square, even where the rook stands.
            for (int t : to)
                if (castle(side, k, t, 0)) g.append(k, t, g.quietScore(k * 64 + t), FlagCastle);
        }
    }
    if (pos.epSquare > 0) {
        int ep = pos.epSquare;
        for (int a : {int(EpAttackerA[ep]), int(EpAttackerB[ep])})
            if (enPassantPossible(side, a)) w.pawn(a, ep, FlagEnPassant);
    }
    if constexpr (Legal) {
        // Playing the last candidate leaves lastTo and the history entry
        // above the top as trying every candidate on the board did.
        if (w.unplayed.from >= 0) {
            Move trial{int8_t(w.unplayed.from), int8_t(w.unplayed.to), 0, w.unplayed.flags};
            makeMove(side, trial);
            unmakeMove(side, trial);
        }
    }
    g.close();
}

namespace {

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

}  // namespace

// A slider can take only the first piece in each direction: the occupied
// squares find it at once, where the walk tables would step over every empty
// square before it.
template <int D>
inline void Board::sliderCapture(Segment& g, int from) {
    const Position& pos = g.pos;
    const uint64_t blockers = Rays[D][from] & pos.occupied;
    // The far corner stands in for an empty ray so that the scan needs no
    // test first; whether the square found is on the ray and whether it
    // holds an enemy are then one hard-to-predict branch instead of two.
    const int u = nearestOnRay(D, blockers | farCorner(D));
    if ((pos.color[u] == g.xside) & ((blockers >> u) & 1))
        g.append(from, u, g.captureScore(from, u), FlagCapture);
}

// Directions in the walk tables' order.
template <int Kind>
inline void Board::sliderCaptures(Segment& g, int from) {
    if constexpr (Kind != Bishop) {
        sliderCapture<East>(g, from);
        sliderCapture<North>(g, from);
        sliderCapture<West>(g, from);
        sliderCapture<South>(g, from);
    }
    if constexpr (Kind != Rook) {
        sliderCapture<NorthWest>(g, from);
        sliderCapture<NorthEast>(g, from);
        sliderCapture<SouthEast>(g, from);
        sliderCapture<SouthWest>(g, from);
    }
}

template <bool Checks>
void Board::generateCaptureList(int side) {
    int xside = side ^ 1;
    Segment g(*this, side);
    if (g.full()) return;
    int enemyKing = pos.pieceList[xside][0];

    for (int i = pos.lastPiece[side]; i >= 0; --i) {
        int from = pos.pieceList[side][i];
        int kind = pos.piece[from];
        if (!Checks && kind >= Bishop && kind <= Queen) {
            if (kind == Bishop) sliderCaptures<Bishop>(g, from);
            else if (kind == Rook) sliderCaptures<Rook>(g, from);
            else sliderCaptures<Queen>(g, from);
            continue;
        }
        if (!Checks) {
            // A knight or the king mostly has nothing to take. Of the squares
            // it steps to, those holding anything but side's knights and
            // sliders are the candidates: none, nothing to walk; one, it is
            // the only capture the walk could find.
            const uint64_t near = (kind == King ? KingReach[from] : KnightReach[from]) & pos.occupied & ~pos.pieceBits[side];
            if (near == 0) continue;
            if ((near & (near - 1)) == 0) {
                const int u = std::countr_zero(near);
                if (pos.color[u] == xside) g.append(from, u, g.captureScore(from, u), FlagCapture);
                continue;
            }
        }
        const uint8_t(&nextSq)[64] = NextSquare[kind][from];
        const uint8_t(&nextDir)[64] = NextDirection[kind][from];
        bool checker = Checks && kind != King;
        int u = nextSq[from];
        while (u != from) {
            if (pos.color[u] == Empty) {
                if (checker && pos.pawnAttacks[xside][u] == 0 && mayCheck(kind, u, enemyKing))
                    g.append(from, u, from * 64 + u == g.hash ? 5000 : kind, FlagQuiet);
                u = nextSq[u];
            } else {
                if (pos.color[u] == xside) g.append(from, u, g.captureScore(from, u), FlagCapture);
                u = nextDir[u];
            }
        }
    }

    int t = RayType[side][Pawn];
    for (int i = pos.lastPawn[side]; i >= 1; --i) {
        int from = pos.pawnList[side][i];
        // Most pawns have nothing to take: one look at the occupied squares
        // passes them over without walking their targets.
        if ((PawnCaptureNeed[side][from] & pos.occupied) == 0) continue;
        int p1 = NextSquare[t][from][from];
        if (pos.color[p1] == Empty && onLastRank(p1)) g.append(from, p1, 860, PromoQueen);
        int c1 = NextDirection[t][from][from];
        int c2 = NextDirection[t][from][c1];
        for (int c : {c1, c2}) {
            if (pos.color[c] != xside) continue;
            int s = g.captureScore(from, c);
            if (onLastRank(c))
                g.append(from, c, s + 860, PromoQueen);
            else
                g.append(from, c, s, FlagCapture);
        }
    }

    if (pos.epSquare > 0) {
        int ep = pos.epSquare;
        for (int a : {int(EpAttackerA[ep]), int(EpAttackerB[ep])})
            if (enPassantPossible(side, a)) g.append(a, ep, 100, FlagEnPassant);
    }
    g.close();
}

bool Board::enPassantPossible(int side, int a) {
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

void Board::generateMoves(int side) { generateAll<false>(side); }
void Board::generateLegalMoves(int side) { generateAll<true>(side); }
void Board::generateCaptures(int side) { generateCaptureList<false>(side); }
void Board::generateCapturesAndChecks(int side) { generateCaptureList<true>(side); }

}  // namespace brennik
