// brennik-tool eval: the static evaluation of a position with every term.
#include <cstdio>

#include "app/tool.h"
#include "board/board.h"
#include "board/position.h"
#include "board/score.h"
#include "eval/attackmaps.h"
#include "eval/endgame.h"
#include "eval/evaluate.h"
#include "eval/kingsafety.h"
#include "eval/passedpawns.h"
#include "eval/pawnstructure.h"
#include "eval/pawntable.h"
#include "eval/pieceterms.h"
#include "eval/scoretable.h"
#include "search/driver.h"
#include "search/searchstate.h"
#include "shell/mainsearch.h"

using namespace brennik;

namespace {

// Sets up a position, evaluates it once in full and prints the score and its terms as white and
// black columns. The numbers come from records inside mainSearch that the evaluation fills, so
// both tables are cleared and the driver fields set before the call, and the rows are read after
// it. Two things those records do not keep are obtained separately: the static pawn score is
// copied before the evaluation, and the piece terms by kind are recomputed after it by a replay
// that restores what it touched.
struct PieceTrace {
    // The second index is the piece code minus Knight, which relies on Knight to Queen being four
    // consecutive codes.
    int kinds[2][4];  // knights, bishops, rooks, queens
    int safety[2];    // before the driver keeps min(0, .)
};

// The piece terms by kind and each king's safety of the full evaluation
// just made: replayed from the state the driver gave them, every record
// they touch put back afterwards.
PieceTrace replayPieceTerms() {
    // These are copies by value, not references, so they keep the evaluation's numbers while the
    // replay overwrites the live records.
    const EvalState savedEval = mainSearch.evalState;
    const PieceTermState savedTerms = mainSearch.pieceTerms;
    const KingSafetyState savedKings = mainSearch.kingSafetyState;
    const PassedPawnState savedPassers = mainSearch.passedPawns;

    PieceTrace t{};
    // Without the reset the replay would start from what the evaluation left in these records
    // instead of from a fresh state.
    mainSearch.resetPieceTerms();
    for (int c = 0; c < 2; ++c) {
        // Slot 0 of a piece list is the king, so the walk stops at 1; the test on the piece code
        // below also leaves out pawns.
        for (int i = mainSearch.pos.lastPiece[c]; i >= 1; --i) {
            const int s = mainSearch.pos.pieceList[c][i];
            if (mainSearch.pos.piece[s] >= Knight && mainSearch.pos.piece[s] <= Queen)
                t.kinds[c][mainSearch.pos.piece[s] - Knight] += mainSearch.pieceTerm(c, s);
        }
    }
    // Runs after the pieces of both sides have been replayed, in the same state their terms built
    // up, and before the records are put back.
    for (int c = 0; c < 2; ++c) t.safety[c] = mainSearch.kingSafety(c);

    // The caller goes on to print KingTropism, RooksOnSeventh, CastlingPending, QueeningSteps and
    // the passer squares from these records; without the restore those rows would show the
    // replay's values, not the evaluation's.
    mainSearch.evalState = savedEval;
    mainSearch.pieceTerms = savedTerms;
    mainSearch.kingSafetyState = savedKings;
    mainSearch.passedPawns = savedPassers;
    return t;
}

// The names of the file-flag bits, lowest bit first.
constexpr const char* FileFlagNames[] = {"doubled",     "isolated",  "backward",    "passed",       "blocked",
                                         "backward-twice", "lever",  "unprotected", "unsupported",  "free-path",
                                         "weak-advance", "duo",      "dominated"};

// One line per file holding the side's pawns: "e: passed,free-path".
void printFileFlags(int c) {
    std::printf("pawn files %s\n", c == White ? "white" : "black");
    for (int f = 0; f < 8; ++f) {
        // A file without pawns of this side gets no line at all, whereas a file with pawns but no
        // flags gets "-".
        if (mainSearch.pos.pawnsOnFile[c][f] == 0) continue;
        const uint16_t flags = mainSearch.pawnStructure.PawnFileFlags[c][f];
        std::printf("  %c:", 'a' + f);
        const char* sep = " ";
        // Bit n is printed as entry n of the names, so the order of the table must follow the
        // bits. Flags 0x208 have bits 3 and 9 set and print " passed,free-path": the separator is
        // a space before the first name and a comma afterwards.
        for (int bit = 0; bit < int(sizeof FileFlagNames / sizeof FileFlagNames[0]); ++bit) {
            if (!(flags & (1u << bit))) continue;
            std::printf("%s%s", sep, FileFlagNames[bit]);
            sep = ",";
        }
        if (flags == 0) std::printf(" -");
        std::printf("\n");
    }
}

}  // namespace

// The evaluation as the root driver sees it before a search: prepared,
// the engine playing the side to move, no lazy bound, an empty score cache.
int runEval(int argc, char** argv) {
    if (!setUp(argc, argv, 2)) return 2;
    if (!allocateScoreTable(1024) || !mainSearch.allocatePawnTable()) {
        std::fprintf(stderr, "brennik-tool: out of memory\n");
        return 2;
    }
    // Empty caches make the evaluation work its terms out for this position, which the rows below
    // and the replay depend on.
    clearScoreTable();
    mainSearch.clearPawnTable();
    mainSearch.clearSearchState();
    const int side = mainSearch.pos.sideToMove;
    mainSearch.driver.engineSide = side;
    mainSearch.driver.iterationDepth = 0;
    mainSearch.prepareEvaluation();
    // The static pawn score alone, before the evaluation adds the dynamic
    // terms to it.
    mainSearch.probePawnStructure();
    // Copied because evaluate changes the same PawnScore entries. With 12 here and 20 afterwards,
    // PawnStatic shows 12 and PawnDynamic 8.
    const int pawnStatic[2] = {mainSearch.evalState.PawnScore[White], mainSearch.evalState.PawnScore[Black]};
    const int score = mainSearch.evaluate(side, 0, -ScoreLimit, ScoreLimit);

    // A reference to the live state, so every later use of ev, including the GameStage tests after
    // the replay, sees whatever the record holds at that moment.
    const EvalState& ev = mainSearch.evalState;
    std::printf("score %d\n", score);
    std::printf("side %s\n", side == White ? "white" : "black");
    std::printf("GameStage %d\n", ev.GameStage);
    std::printf("threatCode %d\n", ev.threatCode);
    std::printf("%-20s %6s %6s\n", "term", "white", "black");
    auto row = [](const char* name, int w, int b) { std::printf("%-20s %6d %6d\n", name, w, b); };
    row("material", mainSearch.pos.material[White], mainSearch.pos.material[Black]);
    row("SideBonus", ev.SideBonus[White], ev.SideBonus[Black]);
    row("PositionalScore", ev.PositionalScore[White], ev.PositionalScore[Black]);
    row("LazyKingDanger", ev.LazyKingDanger[White], ev.LazyKingDanger[Black]);
    row("PawnScore", ev.PawnScore[White], ev.PawnScore[Black]);
    row("PassedPawnScore", ev.PassedPawnScore[White], ev.PassedPawnScore[Black]);
    row("LooseMaterialScore", ev.LooseMaterialScore[White], ev.LooseMaterialScore[Black]);
    row("PieceScore", ev.PieceScore[White], ev.PieceScore[Black]);
    row("MobilityScore", ev.MobilityScore[White], ev.MobilityScore[Black]);
    row("KingSafetyScore", ev.KingSafetyScore[White], ev.KingSafetyScore[Black]);
    row("KingPressureScore", ev.KingPressureScore[White], ev.KingPressureScore[Black]);
    row("ControlScore", ev.ControlScore[White], ev.ControlScore[Black]);
    row("HangingCount", mainSearch.attackMaps.HangingCount[White], mainSearch.attackMaps.HangingCount[Black]);
    row("WeakPawnCount", mainSearch.attackMaps.WeakPawnCount[White], mainSearch.attackMaps.WeakPawnCount[Black]);
    row("ThreatCount", mainSearch.passedPawns.ThreatCount[White], mainSearch.passedPawns.ThreatCount[Black]);

    // Pawn structure and attack maps.
    const PawnStructure& ps = mainSearch.pawnStructure;
    row("PawnStatic", pawnStatic[White], pawnStatic[Black]);
    // The difference between the final and the static score, negative where the dynamic terms cost
    // the side something.
    row("PawnDynamic", ev.PawnScore[White] - pawnStatic[White], ev.PawnScore[Black] - pawnStatic[Black]);
    row("DarkPawnCount", mainSearch.attackMaps.DarkPawnCount[White], mainSearch.attackMaps.DarkPawnCount[Black]);
    row("ShelterQueenWing", ps.KingShelter[White][0], ps.KingShelter[Black][0]);
    row("ShelterKingWing", ps.KingShelter[White][1], ps.KingShelter[Black][1]);
    row("PawnFileLow", ps.PawnFileRange[White][0], ps.PawnFileRange[Black][0]);
    row("PawnFileHigh", ps.PawnFileRange[White][1], ps.PawnFileRange[Black][1]);
    printFileFlags(White);
    printFileFlags(Black);

    // Piece terms and king safety (the endgame has terms of its own).
    if (ev.GameStage < 3) {
        // The sums by kind are returned by value and so outlive the restore, while pt below refers
        // to the live record and reads the evaluation's own totals. At stage 3 these rows are left
        // out entirely.
        const PieceTrace p = replayPieceTerms();
        const PieceTermState& pt = mainSearch.pieceTerms;
        row("Knights", p.kinds[White][0], p.kinds[Black][0]);
        row("Bishops", p.kinds[White][1], p.kinds[Black][1]);
        row("Rooks", p.kinds[White][2], p.kinds[Black][2]);
        row("Queens", p.kinds[White][3], p.kinds[Black][3]);
        row("KingTropism", pt.KingTropism[White], pt.KingTropism[Black]);
        row("RooksOnSeventh", pt.RooksOnSeventh[White], pt.RooksOnSeventh[Black]);
        row("KingSafety", p.safety[White], p.safety[Black]);
        row("CastlingPending", mainSearch.kingSafetyState.CastlingPending[White],
            mainSearch.kingSafetyState.CastlingPending[Black]);
    }

    // Passed pawns and the endgame branch.
    row("QueeningSteps", mainSearch.passedPawns.QueeningSteps[White], mainSearch.passedPawns.QueeningSteps[Black]);
    // A square row: "-" for no square.
    auto squareRow = [](const char* name, int w, int b) {
        // Both texts start as "-", and only a square from 0 to 63 overwrites its own. The low
        // three bits give the file and the rest the rank: 28 has 28 & 7 = 4 and 28 >> 3 = 3, which
        // prints "e4". Three bytes hold the two characters and the terminator.
        char text[2][3] = {"-", "-"};
        const int squares[2] = {w, b};
        for (int c = 0; c < 2; ++c)
            if (squares[c] >= 0 && squares[c] < 64)
                std::snprintf(text[c], sizeof text[c], "%c%c", 'a' + (squares[c] & 7), '1' + (squares[c] >> 3));
        std::printf("%-20s %6s %6s\n", name, text[0], text[1]);
    };
    squareRow("QueeningSquare", mainSearch.passedPawns.QueeningSquare[White],
              mainSearch.passedPawns.QueeningSquare[Black]);
    squareRow("LastPasserSquare", mainSearch.passedPawns.LastPasserSquare[White],
              mainSearch.passedPawns.LastPasserSquare[Black]);
    // The trace is read only at stage 3; at other stages both lines say "none" whatever the trace
    // holds.
    std::printf("endgame %s\n", ev.GameStage == 3 ? mainSearch.endgameTrace.branch : "none");
    std::printf("endgame rule %s\n", ev.GameStage == 3 ? mainSearch.endgameTrace.rule : "none");

    releaseScoreTable();
    mainSearch.releasePawnTable();
    return 0;
}
