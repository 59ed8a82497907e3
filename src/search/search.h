// The full-width alpha-beta search below the root: the node itself, the
// search-wide values it shares with the driver, and the node state and move
// helpers that the extension decisions (extensions.cpp) work on.
// Its functions are members of the search object (search/searchobject.h).
#pragma once

#include <cstdint>

#include "board/board.h"
#include "board/position.h"
#include "board/score.h"
#include "search/searchstate.h"

namespace brennik {

// Values set by the driver before each root move and read by every node.
struct SearchValues {
    // Score expected for the current root move minus 75, seen from the side
    // to move: [1] for odd plies (the root side), [0] for even plies.
    int16_t rootThreshold[2] = {0, 0};
    // Null-move reduction last computed for each side.
    int8_t nullReduction[2] = {2, 2};
    // 1 while the first root move of an iteration (or the preliminary pass)
    // is searched.
    uint8_t firstRootMove = 0;
    // Statistics only, never read by the search: null moves tried and null
    // moves that failed, per side; per ply, how often each kind of extra
    // search ran (and multi-cut ended a node).
    uint32_t nullTried[2] = {0, 0};
    uint32_t nullFailed[2] = {0, 0};
    uint32_t nullMoves[PlyRecords] = {};
    uint32_t preSearches[PlyRecords] = {};
    uint32_t reducedSearches[PlyRecords] = {};
    uint32_t fullReSearches[PlyRecords] = {};
    uint32_t threatReSearches[PlyRecords] = {};
    uint32_t singularReSearches[PlyRecords] = {};
    uint32_t multiCuts[PlyRecords] = {};
};

// How a position that the game itself had before the root counts when the
// search reaches it again. In play a single repetition is a draw, since
// either side could make it three; a game's judge counts as the players
// did: such a position is a draw only at its third occurrence, a position
// repeated inside the search at once. Off in play, so that play and the
// node counts do not depend on it.
struct RepetitionRule {
    bool thirdOccurrence = false;
    int rootGameCount = 0;  // the game's length at the root, while on
};

// ---- Node state shared by search.cpp and extensions.cpp ----

enum class HashOutcome : uint8_t { NothingKnown, ShallowCut, MoveKnown };
// Allowed: the threat probe may still run; Done: no more threat tests at this
// node; Found: a threat is known, so alpha-raising moves go one ply deeper.
enum class ThreatState : uint8_t { Allowed, Done, Found };

struct SearchNode {
    int side, other;   // S and O
    int p;             // ply
    int G;             // gameCount on entry
    int D;             // depth after extensions
    int alpha, beta, alpha0;
    int nullKind, noMultiCut;
    int mb;            // material balance for S on entry
    int futility;      // NoScore when futility pruning is off
    int best, bestIndex;
    HashOutcome outcome;
    ThreatState threat;
    bool avoidNull, queenApproach, pruned, movesGenerated;
};

// What the node must do after a decision that may end it.
enum class NodeExit : uint8_t { GoOn, ReturnAlpha, ReturnZero };

// What the threat test of a move concluded (extensions.cpp), and whether the
// move loop searched a move or passed it over (search.cpp).
enum class ThreatOutcome : uint8_t { Stop, Singular, ReSearched, ReturnAlpha };
enum class MoveStep : uint8_t { Searched, Skipped };

// Values of the captures of the last two moves (the one into this node,
// made by O, and the one before it, made by S).
struct Captures {
    int vLast, vPrev;
};

// A null move: the side to move passes; the board is untouched.
struct NullMoveUndo {
    int16_t lastIrreversible;
    int8_t epSquare;
    int8_t lastTo;
    uint16_t hashMove;
    uint32_t hashKey, hashLock, pawnHash;
};

}  // namespace brennik
