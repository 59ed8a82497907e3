// The position invariant checker: a rebuild from the bare board compared
// field by field with what make and unmake kept.
#include "board/invariants.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/board.h"
#include "board/position.h"

namespace brennik {

namespace {

// Recomputes the derived fields of a position from its board and reports where the kept values
// differ. Board::positionFaults saves the position, rebuilds it in place, puts the saved one back
// and passes both versions to compare, one field at a time. Piece and pawn lists are checked
// against the board instead, since their order is free. Board::checkPosition turns a non-empty
// report into an abort.
template <typename T>
void compare(std::string& out, const char* name, const T& kept, const T& rebuilt) {
    // An array field is taken whole, since T is then the array type and sizeof covers every
    // element. The report names the field but not the element.
    if (std::memcmp(&kept, &rebuilt, sizeof(T)) != 0) {
        out += name;
        out += " differs; ";
    }
}

}  // namespace

std::string Board::positionFaults() {
    std::string out;
    // rebuildPosition writes into pos itself, so the kept state has to be copied out first and put
    // back before the walk below reads the lists.
    const Position kept = pos;
    rebuildPosition();
    const Position rebuilt = pos;
    pos = kept;

    compare(out, "material", kept.material, rebuilt.material);
    compare(out, "pieceMaterial", kept.pieceMaterial, rebuilt.pieceMaterial);
    compare(out, "pawnsOnFile", kept.pawnsOnFile, rebuilt.pawnsOnFile);
    compare(out, "pawnRankSum", kept.pawnRankSum, rebuilt.pawnRankSum);
    compare(out, "pawnAttacks", kept.pawnAttacks, rebuilt.pawnAttacks);
    compare(out, "hashKey", kept.hashKey, rebuilt.hashKey);
    compare(out, "hashLock", kept.hashLock, rebuilt.hashLock);
    compare(out, "pawnHash", kept.pawnHash, rebuilt.pawnHash);
    compare(out, "lastPiece", kept.lastPiece, rebuilt.lastPiece);
    compare(out, "lastPawn", kept.lastPawn, rebuilt.lastPawn);
    compare(out, "occupied", kept.occupied, rebuilt.occupied);
    compare(out, "pieceBits", kept.pieceBits, rebuilt.pieceBits);

    // The lists may be in any order, but every occupied square must be found
    // through listIndex in its side's list, and the lists hold nothing else.
    int counted[2][8] = {};
    int listed = 0;
    for (int s = 0; s < 64; ++s) {
        int c = pos.color[s];
        if (c == Empty) {
            if (pos.piece[s] != None) out += "piece on an empty square; ";
            continue;
        }
        int k = pos.piece[s];
        if (k < Pawn || k > King) {
            out += "bad kind; ";
            continue;
        }
        counted[c][k]++;
        int i = pos.listIndex[s];
        bool ok = k == King    ? i == 0 && pos.pieceList[c][0] == s
                  : k == Pawn ? i >= 1 && i <= pos.lastPawn[c] && pos.pawnList[c][i] == s
                              : i >= 1 && i <= pos.lastPiece[c] && pos.pieceList[c][i] == s;
        if (!ok) out += "listIndex broken at square " + std::to_string(s) + "; ";
        // A square with a broken index still counts as listed, so that fault alone does not also
        // raise the stray-squares one.
        ++listed;
    }
    // Each side has one king entry plus its pieces and pawns: a full starting side gives 1 + 7 + 8
    // = 16, both sides 32.
    int entries = 0;
    for (int c = 0; c < 2; ++c) entries += 1 + pos.lastPiece[c] + pos.lastPawn[c];
    if (entries != listed) out += "lists hold stray squares; ";
    for (int c = 0; c < 2; ++c)
        for (int k = Pawn; k <= Queen; ++k)
            if (pos.kindCount[c][k] != counted[c][k]) out += "kindCount differs; ";
    return out;
}

void Board::checkPosition(const char* where) {
    std::string faults = positionFaults();
    if (faults.empty()) return;
    std::fprintf(stderr, "position inconsistent at %s: %s\n", where, faults.c_str());
    std::abort();
}

}  // namespace brennik
