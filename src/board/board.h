// The board object: everything the board code writes while a search runs
// (the position, the move tree, the game history, the hash move, the
// killers and history the generators score by, the node counter and poll
// mark, the move texts), with the board functions that work on it as its
// members. Each instance is a board of its own: a second one plays, generates
// and counts without touching the first. The tables fixed at start-up (rays,
// distances, hash words, piece and capture values) stay process-wide.
#pragma once

#include <cstdint>
#include <string>

#include "board/notation.h"
#include "board/ordertables.h"
#include "board/position.h"
#include "board/san.h"

namespace brennik {

class Board {
public:
    Position pos{};
    MoveTree moveTree{};
    GameEntry gameHistory[GameHistorySize]{};
    // The move to try first at the current node, 0 for none.
    uint16_t hashMove = 0;
    KillerTable killers{};
    // [side][moveKey]; HistoryUntouched means untouched in this search.
    int16_t HistoryTable[2][4096]{};
    // Nodes of the running search; the legal generator counts the
    // candidates it tries. The search polls for input when it passes
    // nextPoll.
    uint32_t nodeCount = 0;
    uint32_t nextPoll = 0;
    // The four forms rewritten by every moveToText call.
    MoveTextSet MoveTexts{};

    constexpr Board() = default;
    // A board is big and its copies would share nothing by surprise: pass
    // it by reference.
    Board(const Board&) = delete;
    Board& operator=(const Board&) = delete;

    // ---- position.cpp ----
    void rebuildPosition();
    void pieceListRemove(int c, int s);
    void pieceListAppend(int c, int s);
    void pawnListRemove(int c, int s);
    void pawnListAppend(int c, int s);
    // Sets kindCount of knights to queens from the piece lists and of pawns
    // from lastPawn; make and unmake keep it current afterwards.
    void countKinds();

    // ---- setup.cpp ----
    // The starting position with fresh counters: no moves played, white to
    // move, no castling done, piece and capture values for the given
    // knowledge setting.
    void setStartPosition(bool knowledgeOff = false);
    // The castling homes of the standard start (e1, h1, a1; e8, h8, a8),
    // under standard or Chess960 rules; the counters are not touched.
    void setCastlingRules(bool chess960);

    // ---- movegen.cpp: the four generators ----
    // Each appends to the move tree segment of the current ply and scores
    // every move as it is produced.
    void generateMoves(int side);
    void generateLegalMoves(int side);
    void generateCaptures(int side);
    void generateCapturesAndChecks(int side);
    // Whether the en-passant capture onto epSquare from square a is one that
    // makeMove can carry out for side: the target empty, a pawn of side on a
    // and the double-stepped enemy pawn beside it. Guards against a bogus
    // square from a position text or the "ep" command.
    bool enPassantPossible(int side, int a);

    // ---- makemove.cpp ----
    // Plays m for side; m must come from a generator (or carry the same
    // flags). Neither changes sideToMove or ply.
    void makeMove(int side, const Move& m);
    // Takes back the move of the top GameEntry; only from, to and flags are
    // read.
    void unmakeMove(int side, const Move& m);
    // mode 0: may the king castle from kingFrom to kingTo now; 1: play it;
    // 2: take it back. Modes 1 and 2 answer true. Under Chess960 rules
    // kingTo is the square of the rook it castles with.
    bool castle(int side, int kingFrom, int kingTo, int mode);
    // The destinations of the two castling moves the generators try for
    // side's king on k, king side first (-1: none).
    void castlingTargets(int side, int k, int (&to)[2]) const {
        if (pos.chess960) {
            to[0] = pos.castleHome[side][1];
            to[1] = pos.castleHome[side][2];
        } else {
            to[0] = k + 2;
            to[1] = k - 2;
        }
    }

    // ---- attack.cpp: the engine's only check and legality test ----
    // True when a piece of colour `by` attacks square s; whatever stands on
    // s does not matter.
    bool isAttacked(int s, int by) const;
    // Whether side's king is attacked.
    bool inCheck(int side) const;
    // The colour of the side whose move from-to (with flags) stands on the
    // board: the colour on `to`, or on the king's square for a Chess960
    // castling, whose `to` is the rook's start.
    int colorOfMover(int from, int to, uint32_t flags) const {
        if ((flags & 0x10 /* FlagCastle */) && pos.chess960) return pos.color[(to & 56) + (to > from ? 6 : 2)];
        return pos.color[to];
    }

    // ---- notation.cpp ----
    // Sets up the position from a "setboard <FEN>" line: the first nine
    // characters (the command word and its blank) are skipped. On any fault
    // in the text the position is left exactly as it was and the answer is
    // false. The castling field may be X-FEN (KQkq for the outermost rook,
    // a file letter for an inner one) or Shredder-FEN (HAha); a right that
    // names no rook of its side on the back rank beside its king, or under
    // standard rules no corner rook beside a king on e1/e8, is a fault.
    bool readPosition(const char* text, CastlingRules rules = CastlingRules::Standard);
    // The castling field of the position in FEN: KQkq for standard rights,
    // under Chess960 rules the outermost rook as K/Q and an inner one by its
    // file letter (X-FEN); "-" for none.
    std::string castlingField() const;
    // The position in FEN, its move counters given as "0 1".
    std::string fenText() const;
    // Fills MoveTexts; forms 1 to 3 read the moving piece from the board, so
    // they describe the move only before it is made.
    void moveToText(int from, int to, uint32_t flags);

    // ---- san.cpp ----
    // Finds the legal move of side that text names; check and mate marks
    // and trailing !/? annotations are allowed. Generates at the current ply.
    SanResult findSanMove(int side, const char* text, Move& move);
    // Writes the SAN of legal move m of side (with + or #) into out (at
    // least 10 bytes). Generates at the current ply and the one above it.
    void moveToSan(int side, const Move& m, char* out);
    // Whether side has a legal move. Generates at the current ply.
    bool hasLegalMove(int side);

    // ---- perft.cpp ----
    // Counts the leaves `depth` plies below the current position for side
    // to move, starting at the current ply. Every move is made and taken
    // back.
    uint64_t perft(int side, int depth);
    // The same count, but the last ply's legal moves are counted without
    // making them (bulk counting): the fast form for the tool.
    uint64_t perftBulk(int side, int depth);
    // The number of legal moves of side, each promotion counted once per
    // piece: exactly the moves of generateMoves whose maker's king is safe
    // afterwards.
    int countLegalMoves(int side);

    // ---- invariants.cpp ----
    // Empty when the position is consistent, otherwise what differs.
    std::string positionFaults();
    // Aborts with the faults and the caller's place when the position is
    // not consistent.
    void checkPosition(const char* where);

private:
    // makemove.cpp
    void addPawnAttacks(int side, int s, int delta);
    void movePawnAttacks(int side, int from, int to);
    void pawnCounts(int side, int s, int delta);
    void placeOnBoard(int from, int to);
    void xorWords(int c, int k, int s);
    void moveKingAndRook(int side, int kingFrom, int kingTo, int rookFrom, int rookTo);
    bool castle960Allowed(int side, int kingFrom, int rookFrom) const;

    // movegen.cpp: one generator run and its walks.
    struct Segment;
    struct UnplayedCandidate;
    template <bool Legal>
    struct Walk;
    struct SpecialQuietScores;
    bool exposedByQuietMove(int from, int to, int side, int xside);
    uint64_t checkBlocks(int side) const;
    bool legalCandidate(Segment& g, int from, int to, uint32_t flags, UnplayedCandidate& unplayed, uint64_t blocks);
    template <bool Legal>
    void generateAll(int side);
    template <int D>
    void sliderCapture(Segment& g, int from);
    template <int Kind>
    void sliderCaptures(Segment& g, int from);
    template <bool Checks>
    void generateCaptureList(int side);

    // perft.cpp and san.cpp
    bool legalAfterMaking(int side, const Move& m);
    int countByMaking(int side);
    void findPins(int side, int king, int8_t (&pinStep)[64]) const;
    template <bool Bulk>
    uint64_t perftTree(int side, int depth);
};

}  // namespace brennik
