// Edit mode: the GUI places pieces square by square. The board is written
// directly and rebuilt when the mode ends.
#include <cstring>

#include "board/board.h"
#include "board/invariants.h"
#include "board/position.h"
#include "eval/pawntable.h"
#include "eval/scoretable.h"
#include "search/driver.h"
#include "search/hashtable.h"
#include "shell/input.h"
#include "shell/mainsearch.h"
#include "shell/output.h"
#include "shell/protocol.h"
#include "shell/usermove.h"

namespace brennik {

namespace {

// A board the move generator and make/unmake can work with: one king a side
// and no pawn on the first or last rank.
bool playableBoard() {
    int kings[2] = {0, 0};
    for (int s = 0; s < 64; ++s) {
        int c = mainSearch.pos.color[s];
        if (c == Empty) continue;
        if (mainSearch.pos.piece[s] == King) ++kings[c];
        if (mainSearch.pos.piece[s] == Pawn && (rankOf(s) == 0 || rankOf(s) == 7)) return false;
    }
    return kings[0] == 1 && kings[1] == 1;
}

// Letter, file, rank: places a piece of the placing colour, or empties the
// square for a letter that names no piece.
void placePiece(const char* line, int color) {
    if (line[0] == '\0') return;
    char file = line[1];
    char rank = file ? line[2] : '\0';
    if (file < 'a' || file > 'h' || rank < '1' || rank > '8') return;
    static const char White[] = " PNBRQK";
    static const char Black[] = " pnbrqk";
    int kind = 0;
    for (int k = King; k >= Pawn; --k)
        if (line[0] == White[k] || line[0] == Black[k]) {
            kind = k;
            break;
        }
    int s = (rank - '1') * 8 + (file - 'a');
    mainSearch.pos.piece[s] = int8_t(kind);
    mainSearch.pos.color[s] = int8_t(kind ? color : Empty);
}

}  // namespace

void editPosition() {
    // A board left unplayable by the edit lines is not taken over.
    const Position before = mainSearch.pos;
    for (auto& n : mainSearch.pos.moveCount) n = 0;
    int color = White;
    int16_t pendingEp = -1;
    static char line[LineSize];
    for (;;) {
        if (!readCommandLine(line)) {
            // Input has ended: the board stands as far as it was edited.
            protocol.quitRequested = 1;
            break;
        }
        if (line[0] == '\0') continue;
        logPrintf("(Edit mode): %s\n", line);
        if (std::strcmp(line, ".") == 0) break;
        if (std::strcmp(line, "#") == 0) {
            for (int s = 0; s < 64; ++s) {
                mainSearch.pos.piece[s] = None;
                mainSearch.pos.color[s] = Empty;
            }
        } else if (std::strncmp(line, "castle", 6) == 0) {
            tokenize(line);
            removeCastlingRight(tokens[1]);
        } else if (std::strncmp(line, "ep", 2) == 0) {
            tokenize(line);
            pendingEp = int16_t(epSquareFromText(tokens[1]));
            logPrintf("EP-Feld: %d\n", int(pendingEp));
        } else if (std::strcmp(line, "c") == 0) {
            color ^= 1;
        } else {
            placePiece(line, color);
        }
    }

    if (!playableBoard()) {
        mainSearch.pos = before;
        return;
    }
    mainSearch.pos.gameCount = 0;
    mainSearch.pos.lastIrreversible = 1;
    mainSearch.driver.iterationDepth = 0;
    mainSearch.rebuildPosition();
    mainSearch.countKinds();
    mainSearch.pos.kindCount[0][King] = mainSearch.pos.kindCount[1][King] = 1;
    BRENNIK_CHECK_POSITION(mainSearch, "edit mode");
    gameStatus.fromStartPosition = 0;
    if (pendingEp != -1) mainSearch.pos.epSquare = int8_t(pendingEp & 0xFF);
    clearSearchTables();
    mainSearch.clearPawnTable();
}

}  // namespace brennik
