// The board's records: squares, piece lists, material and pawn counts, hash
// words, the move tree and the game history (each board object holds one of
// each, board/board.h), and the process-wide piece values.
#pragma once

#include <array>
#include <cstdint>

namespace brennik {

// Squares run a1 = 0 .. h8 = 63; -1 means no square.
using Square = int8_t;

enum PieceKind : int8_t { None = 0, Pawn = 1, Knight = 2, Bishop = 3, Rook = 4, Queen = 5, King = 6 };
enum Color : uint8_t { White = 0, Black = 1, Empty = 2 };

constexpr int fileOf(int s) { return s & 7; }
constexpr int rankOf(int s) { return s >> 3; }
constexpr uint16_t moveKeyOf(int from, int to) { return uint16_t(from * 64 + to); }

struct Position {
    int8_t piece[64];
    int8_t color[64];
    uint8_t sideToMove;
    int8_t epSquare;
    int16_t moveCount[64];  // castling rights live here: unmoved king and rook
    int16_t castled[2];

    int8_t pieceList[2][64];  // entry 0 is the king
    int8_t lastPiece[2];
    int8_t pawnList[2][64];   // entries 1..lastPawn
    int8_t lastPawn[2];
    int8_t listIndex[64];

    int16_t material[2];
    int16_t pieceMaterial[2];
    uint8_t kindCount[2][8];
    uint8_t pawnsOnFile[2][8];
    uint8_t pawnRankSum[2][8];
    uint8_t pawnAttacks[2][65];  // entry 64 soaks up attacks off the board edge

    uint32_t hashKey;
    uint32_t hashLock;
    uint32_t pawnHash;

    int16_t gameCount;
    int16_t lastIrreversible;
    int8_t ply;
    int8_t lastTo;

    // Square sets, kept by make and unmake for the attack test and capture
    // generation: every occupied square, and each side's knights, bishops,
    // rooks and queens.
    uint64_t occupied;
    uint64_t pieceBits[2];

    // Where each side's castling men started: [side][0] the king, [1] the
    // king-side rook, [2] the queen-side rook, -1 for a wing without a right.
    // A right holds while moveCount of both its squares is 0. In standard
    // chess they are e1, h1, a1 and e8, h8, a8.
    int8_t castleHome[2][3];
    // Chess960 rules: a castling move is written as the king taking its own
    // rook (from the king's square to the rook's), whatever the start.
    uint8_t chess960;
};

constexpr uint64_t squareBit(int s) { return uint64_t(1) << s; }
// All ones for the kinds pieceBits holds, nothing for pawns and kings.
constexpr uint64_t pieceBitMask(int kind) { return kind >= Knight && kind <= Queen ? ~uint64_t(0) : 0; }

struct Move {
    int8_t from;
    int8_t to;
    int16_t score;
    uint32_t flags;
};

constexpr int MaxPly = 48;
constexpr int TreeSize = 2600;
// Room above the nominal tree size: a generator that starts below TreeSize
// always finishes inside the array, whatever the position holds.
constexpr int TreeSlack = 512;

struct MoveTree {
    Move tree[TreeSize + TreeSlack];
    // One more than plies + 1 so that a generator at ply 48 can set the end
    // of its own segment.
    int16_t treeStart[MaxPly + 2];
};

constexpr int GameHistorySize = 689;  // 640 game plies, 48 search plies, entry 0
constexpr int MaxGamePlies = 640;

struct GameEntry {
    uint16_t move;
    int16_t score;
    int16_t fromBook;
    int8_t depth;
    int32_t time;
    uint8_t capturedKind;
    uint8_t capturedColor;
    uint32_t flags;
    int16_t savedLastIrreversible;
    int32_t nodes;
    uint32_t savedHashKey;
    uint32_t savedHashLock;
    uint32_t savedPawnHash;
    int8_t savedEpSquare;
};

extern int16_t PieceValue[7];
extern const int8_t InitialKind[64];
extern const int8_t InitialColor[64];
// A pawn's two diagonal targets, 64 where the diagonal leaves the board or
// the pawn stands on its first or last rank. A: white +9, black -9;
// B: white +7, black -7.
using PawnTargetTable = std::array<std::array<int8_t, 64>, 2>;
constexpr PawnTargetTable pawnTargets(int whiteStep, int blackStep, int whiteEdgeFile, int blackEdgeFile) {
    PawnTargetTable t{};
    for (int s = 0; s < 64; ++s) {
        bool endRank = rankOf(s) == 0 || rankOf(s) == 7;
        t[0][s] = (endRank || fileOf(s) == whiteEdgeFile) ? 64 : int8_t(s + whiteStep);
        t[1][s] = (endRank || fileOf(s) == blackEdgeFile) ? 64 : int8_t(s + blackStep);
    }
    return t;
}
inline constexpr PawnTargetTable PawnAttackA = pawnTargets(+9, -9, 7, 0);
inline constexpr PawnTargetTable PawnAttackB = pawnTargets(+7, -7, 0, 7);

// Fills PieceValue for a new game; knowledgeOff selects the reduced set.
void setPieceValues(bool knowledgeOff);

}  // namespace brennik
