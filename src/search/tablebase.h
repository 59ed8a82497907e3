// Syzygy endgame tables through Fathom: loading the folders a user names
// (after their files have passed tablefiles.h's screening), the WDL probe
// of a position inside the search, and the root probe that tells which root
// moves keep the best result. Fathom keeps its tables in global state: they
// are loaded and the settings changed only between searches. The root
// probe runs on one thread (the session's search, whose root list the
// helpers copy); the WDL probes of several threads take turns, since
// Debian's Fathom is built without its own locks. A build without Fathom keeps
// these functions and finds no tables.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "board/position.h"
#include "board/score.h"

namespace brennik {

// A position the tables call won, seen from the side to move, at ply p
// scores TablebaseWin - p: below every mate, above every evaluation.
constexpr int TablebaseWin = 8500;
// Scores beyond this are wins or losses from the tables (or mates).
constexpr int TablebaseBound = TablebaseWin - 2 * MaxPly - 10;

// The session's settings, written only between searches.
struct TablebaseSettings {
    int probeDepth = 1;   // the least remaining depth at which the search probes
    bool rule50 = true;   // a win or loss that the fifty-move rule turns into a draw counts as a draw
    int probeLimit = 7;   // the most pieces (kings too) a probed position may have
};
extern TablebaseSettings tablebaseSettings;

// Whether this build has Fathom.
bool tablebasesBuiltIn();
// The most pieces of the loaded tables, cut to the probe limit; 0 without tables.
int tablebasePieces();

struct TablebaseLoad {
    int tables = 0;   // WDL tables loaded
    int pieces = 0;   // the most pieces among them
    // What went wrong, one line each, for the caller to show once.
    std::vector<std::string> problems;
};
// Drops the tables loaded before and loads those of `paths` (folders
// separated by PathListSeparator; empty or "<empty>" for none).
TablebaseLoad loadTablebases(const std::string& paths);

// Win, cursed win, draw, blessed loss, loss, as Fathom gives them (4 to 0).
enum TablebaseResult { TbLoss = 0, TbBlessedLoss = 1, TbDraw = 2, TbCursedWin = 3, TbWin = 4 };

// The WDL probe of pos for side to move (the search's side: the board's
// sideToMove is the game's), with the fifty-move counter
// at zero (the position after a capture or pawn move). False when the
// position is not in the tables (castling rights, too many pieces, a
// missing table).
bool probeWdl(const Position& pos, int side, int& result);
// The search score of a WDL result at ply p, under the fifty-move setting.
int tablebaseScore(int result, int p);

// One root move the tables keep, with the score it stands for.
struct TablebaseRootMove {
    int8_t from, to;
    uint8_t promotion;  // the promoted kind, 0 for none
    int16_t score;
};
struct TablebaseRoot {
    bool active = false;  // the root is in the tables and moves were kept
    int result = TbDraw;  // the root's result for the side to move
    int dtz = 0;          // the root's distance to zeroing as the tables give it
    int count = 0;
    TablebaseRootMove moves[256];
};
// The root probe (one thread only): keeps the root moves that preserve the
// best result, with rule50 the plies since the last capture or pawn move,
// and among wins those nearest zeroing, among losses those furthest from it.
// False (root.active false) when the root is not in the tables.
bool probeRoot(const Position& pos, int side, int rule50, TablebaseRoot& root);

}  // namespace brennik
