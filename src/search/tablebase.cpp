// Syzygy tables through Fathom: the load after the screening, the WDL probe
// of the search and the root probe of the driver, each translating the
// board's squares and pieces into Fathom's bit sets (a1 = 0, as here).
#include "search/tablebase.h"

#include <algorithm>
#include <bit>
#include <mutex>

#include "board/movegen.h"
#include "platform/platform.h"
#include "search/tablefiles.h"

#ifdef BRENNIK_SYZYGY
#include <tbprobe.h>
#endif

namespace brennik {

TablebaseSettings tablebaseSettings;

namespace {

int loadedPieces = 0;

// The last load Fathom made, kept so that the same folders asked for again
// (xboard sends egtpath before every game) are served by the tables already
// mapped instead of a reload.
std::string heldPaths;
TablebaseLoad heldLoad;

#ifdef BRENNIK_SYZYGY
struct BitSets {
    uint64_t white = 0, black = 0, kings = 0, queens = 0, rooks = 0, bishops = 0, knights = 0, pawns = 0;
    unsigned ep = 0;
    bool whiteToMove = true;
};

// Castling rights make a position no table's: the king and a rook on the
// squares they started the game on (any of Chess960's), neither moved yet.
bool castlingPossible(const Position& pos) {
    for (int side = 0; side < 2; ++side) {
        const int k = pos.castleHome[side][0];
        if (k < 0 || pos.piece[k] != King || pos.color[k] != side || pos.moveCount[k] != 0) continue;
        for (int wing = 1; wing <= 2; ++wing) {
            const int r = pos.castleHome[side][wing];
            if (r >= 0 && pos.piece[r] == Rook && pos.color[r] == side && pos.moveCount[r] == 0) return true;
        }
    }
    return false;
}

bool bitSets(const Position& pos, int side, BitSets& b) {
    if (std::popcount(pos.occupied) > tablebasePieces() || castlingPossible(pos)) return false;
    for (uint64_t rest = pos.occupied; rest; rest &= rest - 1) {
        const int s = std::countr_zero(rest);
        const uint64_t bit = squareBit(s);
        (pos.color[s] == White ? b.white : b.black) |= bit;
        switch (pos.piece[s]) {
        case King: b.kings |= bit; break;
        case Queen: b.queens |= bit; break;
        case Rook: b.rooks |= bit; break;
        case Bishop: b.bishops |= bit; break;
        case Knight: b.knights |= bit; break;
        case Pawn: b.pawns |= bit; break;
        default: return false;
        }
    }
    b.ep = pos.epSquare > 0 ? unsigned(pos.epSquare) : 0;
    b.whiteToMove = side == White;
    return true;
}

// The Fathom of Debian's package is built without its locks: a table is
// set up at its first probe, and two threads must not probe at once (seen
// as crashes with four threads). The probes take turns here.
std::mutex probeTurn;

// Fathom's promotion codes to the board's kinds.
int promotedKind(unsigned code) {
    switch (code) {
    case TB_PROMOTES_QUEEN: return Queen;
    case TB_PROMOTES_ROOK: return Rook;
    case TB_PROMOTES_BISHOP: return Bishop;
    case TB_PROMOTES_KNIGHT: return Knight;
    }
    return 0;
}
#endif

}  // namespace

#ifdef BRENNIK_SYZYGY
bool tablebasesBuiltIn() { return true; }
#else
bool tablebasesBuiltIn() { return false; }
#endif

int tablebasePieces() { return std::min(loadedPieces, tablebaseSettings.probeLimit); }

TablebaseLoad loadTablebases(const std::string& paths) {
    TablebaseLoad load;
    loadedPieces = 0;
#ifdef BRENNIK_SYZYGY
    // Fathom's own release (tb_free) and an empty path crash this version
    // when tables were loaded before: without tables the probes are shut
    // off here, and a new load replaces the old tables with tb_init alone.
    if (paths.empty() || paths == "<empty>") return load;
    if (paths == heldPaths) {
        // Its problems were told at that load.
        loadedPieces = heldLoad.pieces;
        load.pieces = heldLoad.pieces;
        load.tables = heldLoad.tables;
        return load;
    }
    ScreenedTables screened = screenTableFolders(paths);
    load.problems = std::move(screened.problems);
    if (screened.accepted == 0) {
        if (load.problems.empty()) load.problems.push_back("no Syzygy tables found in " + paths);
        return load;
    }
    // Replacing loaded tables, Fathom reports its own unmapping on the
    // error stream, which xboard reads with the engine's output and takes
    // for a failed start.
    const int muted = muteErrorOutput();
    const bool loaded = tb_init(screened.fathomPath.c_str());
    unmuteErrorOutput(muted);
    heldPaths.clear();
    if (!loaded) {
        load.problems.push_back("the tables could not be loaded");
        return load;
    }
    load.pieces = loadedPieces = int(TB_LARGEST);
    load.tables = screened.accepted;
    heldPaths = paths;
    heldLoad = load;
#else
    if (!paths.empty() && paths != "<empty>") load.problems.push_back("this build has no Syzygy tables");
#endif
    return load;
}

bool probeWdl(const Position& pos, int side, int& result) {
#ifdef BRENNIK_SYZYGY
    BitSets b;
    if (!bitSets(pos, side, b)) return false;
    std::lock_guard<std::mutex> turn(probeTurn);
    const unsigned r = tb_probe_wdl(b.white, b.black, b.kings, b.queens, b.rooks, b.bishops, b.knights, b.pawns, 0, 0,
                                    b.ep, b.whiteToMove);
    if (r == TB_RESULT_FAILED) return false;
    result = int(r);
    return true;
#else
    (void)pos;
    (void)side;
    (void)result;
    return false;
#endif
}

int tablebaseScore(int result, int p) {
    const bool rule50 = tablebaseSettings.rule50;
    switch (result) {
    case TbWin: return TablebaseWin - p;
    case TbCursedWin: return rule50 ? 2 : TablebaseWin - p;
    case TbBlessedLoss: return rule50 ? -2 : p - TablebaseWin;
    case TbLoss: return p - TablebaseWin;
    }
    return DrawScore;
}

bool probeRoot(const Position& pos, int side, int rule50, TablebaseRoot& root) {
    root.active = false;
    root.count = 0;
#ifdef BRENNIK_SYZYGY
    BitSets b;
    if (!bitSets(pos, side, b)) return false;
    unsigned results[TB_MAX_MOVES];
    std::lock_guard<std::mutex> turn(probeTurn);
    const unsigned r50 = unsigned(std::clamp(rule50, 0, 1000));
    const unsigned r = tb_probe_root(b.white, b.black, b.kings, b.queens, b.rooks, b.bishops, b.knights, b.pawns, r50, 0,
                                     b.ep, b.whiteToMove, results);
    if (r == TB_RESULT_FAILED || r == TB_RESULT_CHECKMATE || r == TB_RESULT_STALEMATE) return false;
    // Without the fifty-move rule a cursed win is a win and a blessed loss
    // a loss.
    auto rank = [&](unsigned wdl) {
        if (tablebaseSettings.rule50) return int(wdl);
        return wdl == TB_CURSED_WIN ? int(TB_WIN) : wdl == TB_BLESSED_LOSS ? int(TB_LOSS) : int(wdl);
    };
    int best = -1;
    for (int i = 0; results[i] != TB_RESULT_FAILED && i < TB_MAX_MOVES; ++i) best = std::max(best, rank(TB_GET_WDL(results[i])));
    if (best < 0) return false;
    // Among the moves of the best result: wins nearest zeroing, losses
    // furthest from it, every draw.
    int bestDtz = best == TbDraw ? 0 : best > TbDraw ? 1 << 20 : -1;
    for (int i = 0; results[i] != TB_RESULT_FAILED && i < TB_MAX_MOVES; ++i) {
        if (rank(TB_GET_WDL(results[i])) != best) continue;
        const int dtz = int(TB_GET_DTZ(results[i]));
        if (best > TbDraw) bestDtz = std::min(bestDtz, dtz);
        if (best < TbDraw) bestDtz = std::max(bestDtz, dtz);
    }
    for (int i = 0; results[i] != TB_RESULT_FAILED && i < TB_MAX_MOVES && root.count < 256; ++i) {
        const unsigned m = results[i];
        if (rank(TB_GET_WDL(m)) != best) continue;
        if (best != TbDraw && int(TB_GET_DTZ(m)) != bestDtz) continue;
        TablebaseRootMove& k = root.moves[root.count++];
        k.from = int8_t(TB_GET_FROM(m));
        k.to = int8_t(TB_GET_TO(m));
        k.promotion = uint8_t(promotedKind(TB_GET_PROMOTES(m)));
        k.score = int16_t(tablebaseScore(best, 1));
    }
    root.result = best;
    root.dtz = int(TB_GET_DTZ(r));
    root.active = root.count > 0;
    return root.active;
#else
    (void)pos;
    (void)side;
    (void)rule50;
    return false;
#endif
}

}  // namespace brennik
