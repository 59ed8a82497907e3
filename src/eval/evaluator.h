// The evaluation's object: a board (board/board.h) with the evaluation's
// scratch records, its pawn table, the material balance of each ply and a
// view of the root readings of the search it serves, and the evaluation
// functions that work on them as its members. The score cache is shared by
// every object (eval/scoretable.h); the settings of the knowledge and style
// switches are the session's (evalLinks).
#pragma once

#include <cstdint>

#include "board/board.h"
#include "board/position.h"
#include "eval/attackmaps.h"
#include "eval/endgame.h"
#include "eval/evallinks.h"
#include "eval/evaluate.h"
#include "eval/kingsafety.h"
#include "eval/passedpawns.h"
#include "eval/pawnstructure.h"
#include "eval/pawntable.h"
#include "eval/pieceterms.h"
#include "eval/scoretable.h"

namespace brennik {

// Square worth of a side, [square] (attackmaps.cpp).
using SquareWorth = uint16_t[64];

class Evaluator : public Board {
public:
    EvalState evalState{};
    AttackMaps attackMaps{};
    PawnStructure pawnStructure{};
    PassedPawnState passedPawns{};
    PieceTermState pieceTerms{};
    KingSafetyState kingSafetyState{};
    EndgameTrace endgameTrace = {"none", "none"};
    // PawnTableMask + 1 entries, allocated by allocatePawnTable; each
    // object has its own.
    PawnEntry* PawnTable = nullptr;
    PawnTableStats pawnTableStats{};
    // Counts the clears of the pawn table, so that a helper search can tell
    // when the main search's table was cleared (new piece values).
    uint32_t pawnTableClears = 0;
    // The material balance of each ply, written by every evaluation and
    // read by the search.
    int16_t materialBalance[MaxPly + 2]{};
    // The engine's side, the iteration and the root move's ordering bonus,
    // kept by the driver of the search this object belongs to; until a
    // driver points it at its own, zeros, which is what a driver holds
    // before any search.
    const RootReadings* rootReadings = &NoRootReadings;

    static const RootReadings NoRootReadings;

    constexpr Evaluator() = default;
    // An evaluator whose root readings are the given record's, which a
    // search object passes from its own driver.
    constexpr explicit Evaluator(const RootReadings* readings) : rootReadings(readings) {}
    ~Evaluator() { releasePawnTable(); }

    // ---- evaluate.cpp: the evaluation driver ----
    // Static score of the position for side (the side to move at the node).
    // materialOnly > 0 asks for the bare material balance while much material is
    // left; alpha and beta are the caller's window for the lazy cut-off.
    int16_t evaluate(int side, int materialOnly, int alpha, int beta);
    // Once per search before the root evaluation: kind counts, game stage and
    // the castling-possible flags.
    void prepareEvaluation();
    // The attack maps of both sides (side's first) with the piece-term flags
    // reset, then the passed pawns scored against them.
    void mapsAndPassers(int side);
    // What c's most advanced pawn on file f threatens when a lazy bound is
    // judged; 0 unless the file carries c's passed bit.
    int lazyPasserValue(int c, int f);
    // The castling bits and side bit under which the score cache keeps the
    // position's score.
    uint8_t scoreKeyOf(int side);
    // Calls visit(colour, square, kind) for every piece but the kings, white's
    // first, each side's from its last list entry down (the order the piece
    // terms count in).
    template <typename Visit>
    void forEachPiece(Visit visit);

    // ---- attackmaps.cpp: attack maps, loose pieces, pins, dynamic pawn terms ----
    // Clears both maps, then adds the kings' attacks and fills KingZone.
    void resetAttackMaps();
    // Adds the attacks of side's knights, bishops, rooks and queens, with their
    // mobility, pins, discoveries and batteries, and the side's ControlScore.
    void buildAttackMap(int side);
    // Loose-piece value (<= 0) of side's piece of the given kind on square s
    // that att enemy pawns and pieces attack (att > 0); counts it in
    // HangingCount when it hangs.
    int16_t attackedLooseValue(int side, int s, int kind, int att);
    // The pin penalty of side's piece on square s from its non-zero PinInfo v.
    int16_t recordedPinPenalty(int side, int s, int v);
    // The dynamic terms of side's pawns against the attack maps (middlegame).
    void dynamicPawnTerms(int side);
    // The same terms in their endgame form, for the endings with pieces.
    void endgamePawnTerms(int side);
    // Loose-piece value (<= 0) of side's piece of the given kind on square s.
    // Inline because most pieces are not attacked: the common answer costs no
    // call.
    int16_t looseValue(int side, int s, int kind);
    // Pin penalty (<= 0) of side's piece on square s. Inline because most
    // pieces are not pinned: the common answer costs no call.
    int16_t pinPenalty(int side, int s);

    // ---- pawnstructure.cpp: the pawn structure and its table ----
    // The board scans behind frontPawnRank and rearPawnRank, for a file with
    // two or more of c's pawns.
    int scanFrontPawnRank(int c, int f);
    int scanRearPawnRank(int c, int f);
    // One side's static structure: fills its flags, shelter counts and file
    // range and returns its score. White first, from probePawnStructure only.
    int16_t evaluatePawns(int c);
    // Fills PawnScore of both sides and the structure above for the current
    // pawns, through the pawn table.
    void probePawnStructure();
    // Rank index of c's most (front) or least (rear) advanced pawn on file f;
    // with fewer than two pawns on the file, the rank of the single pawn or 0.
    // Inline: asked many times per evaluation, nearly always of a file whose
    // kept rank sum answers at once.
    int frontPawnRank(int c, int f);
    int rearPawnRank(int c, int f);
    // Square of the pawn frontPawnRank finds.
    int frontPawnSquare(int c, int f);

    // ---- pawntable.cpp: the pawn table of this object ----
    bool allocatePawnTable();
    void releasePawnTable();
    void clearPawnTable();

    // ---- passedpawns.cpp ----
    // 1 when the enemy king stops side's passed pawn on square s by the square
    // rule (a pawn on its second rank judged from its third), 0 when the pawn
    // outruns it or is escorted home.
    int kingCatchesPawn(int side, int s);
    // Passed-pawn terms with pieces on the board into PassedPawnScore of both
    // sides, then the outside-passer bonus.
    void passedPawnTerms();
    // The pawn-ending form: also finds QueeningSteps and QueeningSquare, and adds
    // the outside-passer and sole-passer bonuses.
    void pawnEndingPassers();

    // ---- pieceterms.cpp ----
    // Middlegame terms of side's piece on square s; they may add to
    // MobilityScore and the counters above.
    int16_t knightTerm(int side, int s);
    int16_t bishopTerm(int side, int s);
    int16_t rookTerm(int side, int s);
    int16_t queenTerm(int side, int s);
    // The middlegame term of whatever knight, bishop, rook or queen of side
    // stands on s; 0 for any other square.
    int16_t pieceTerm(int side, int s);
    // Adds the middlegame term and the loose value of each of side's knights,
    // bishops, rooks and queens to its PieceScore and LooseMaterialScore, from
    // its last list entry down (the order the counters above are met in).
    void addPieceTerms(int side);
    // The counters above as a full evaluation starts them: no bishop seen, no
    // rook on the seventh or on a file yet, no tropism.
    void resetPieceTerms();
    // The simpler terms of the endings with pieces (the queen's is 0).
    int16_t endgameKnightTerm(int side, int s);
    int16_t endgameBishopTerm(int side, int s);
    int16_t endgameRookTerm(int side, int s);

    // ---- kingsafety.cpp ----
    // Safety of side's king (usually negative); credits the attacker's
    // KingPressureScore and the defender's ThreatCount.
    int16_t kingSafety(int side);
    // Adds each side's king-danger estimate to LazyKingDanger.
    void lazyKingDanger();

    // ---- endgame.cpp ----
    // No pawn on the board; may answer 0 for a dead draw without storing.
    int16_t pawnlessEnding(int side, int matDiff);
    // Pawns and kings only.
    int16_t pawnEnding(int side, int matDiff);
    // Pieces and pawns, with its own lazy cut-off against alpha and beta.
    int16_t pieceEnding(int side, int matDiff, int alpha, int beta);
    // The pieces-only rules: fills PositionalScore of both sides.
    void noPawnEnding(int side);
    // Value (>= 0) of stronger's lone pawn on q against the bare king.
    int16_t kingPawnKing(int stronger, int q);
    // Rook-ending knowledge added to PositionalScore.
    void rookEnding(int stronger, int weaker, int strongerKing, int weakerKing);
    // The side with more material; black when both have the same.
    int strongerSide();

    // ---- scoretable.cpp: the shared score cache, probed and filled under this position ----
    // Looks up the current position under key (side bit and castling bits).
    // True on a hit, with the cached score and threat code.
    bool probeScore(uint8_t key, int16_t& score, int8_t& threatCode);
    // Writes the current position's finished evaluation, replacing whatever
    // holds its slot.
    void storeScore(uint8_t key, int16_t score, int8_t threatCode);

    // passedpawns.cpp, endgame.cpp: only a file where the side has a pawn
    // counts (the flags come from the pawn table, whose key is only the
    // 32-bit pawn hash: a structure that shares its key with another would
    // bring that one's flags); a passer's walks then start from a real pawn
    // and end at its promotion square.
    bool passedFile(int c, int f);
    // kingsafety.cpp, pieceterms.cpp
    bool pawnOf(int c, int s);
    int kingOf(int c);

private:
    // pawnstructure.cpp: one side's judgement of a file.
    template <int C>
    struct FileJudge;
    // attackmaps.cpp
    void addAttacker(int side, int t, uint16_t bit);
    void xrayRecords(int side, int k, int b, int t);
    int addReach(int side, uint64_t reach, uint16_t bit, const SquareWorth& worth);
    template <int K, int D>
    uint64_t sliderRay(int side, int p, uint64_t occupied);
    template <int K>
    int walkSlider(int side, int p, const SquareWorth& worth);
    int walkKnight(int side, int p, const SquareWorth& worth);
    int16_t pinCharge(int side, int s, int behind);
    template <int Side, bool Endgame>
    void pawnTerms();

    // endgame.cpp
    int king(int c);
    int findPiece(int c, int kind);
    bool slides(int type, int from, int to);
    int16_t& score(int c);
    int posDiff(int side);
    int16_t store(int side, int result);
    void drawnFor(int stronger, int token);
    bool sameColouredBishopPair(int c);
    bool deadDraw(int s, int o);
    bool firstQueenDecides(int q);
    void pawnRace(int side);
    int16_t pawnsOnBothSides(int side, int matDiff);
    int16_t bishopAndPawns(int side, int matDiff, int st);
    int16_t oppositeBishops(int side, int matDiff, int st);
    void pieceImbalance(int side);
    template <typename Done>
    int widenByEndgamePassers(int c, int m, Done done);
    int8_t endgameThreatCode(int s);

    // evaluate.cpp
    bool unmoved(int a, int b);
    template <typename Done>
    int widenByPassers(int c, int m, Done done);
    void sideBonus(int side, int other);
    int8_t computeThreatCode(int s, int o);
    void centreTerm();
    void developmentTerm();
    void queenEndingTerms();
    void resetFullAccumulators();
    int16_t finish(int side, int other, int matDiff, uint8_t key);
    int16_t fullEvaluation(int side, int other, int matDiff, uint8_t key);
    int16_t endgameEvaluation(int side, int alpha, int beta, int matDiff);

    // kingsafety.cpp
    bool pawnOn(int s);
    bool rookOn(int s);
    bool occupied(int s);
    bool warier(int c);
    uint8_t bishopsOnShadeOf(int c, int s);
    int fianchettoHole(int c, int hole, int bare, int bareAgainst, int covered, int coveredAgainst);
    void pawnStorm(int c, int fileA, int fileB, int& w, int& s);
    template <int C>
    void kingWing(int king, int pieces, int& w, int& s);
    template <int C>
    void queenWing(int king, int pieces, int& w, int& s);
    template <int C>
    void centreKing(int pieces, int& w);
    template <int C>
    int16_t kingSafetyOf();

    // passedpawns.cpp
    bool hasPasser(int c);
    int attackers(int c, int s);
    bool enemyMan(int c, int s);
    bool rookBehind(int c, int rook, int fs);
    int passerSum(int c);
    bool outsidePasser(int c);
    void addPassedScore(int c, int v);
    void addOutsidePasserBonus(int alone);
    int pawnEndingSum(int c);

    // pawnstructure.cpp
    bool hasPawn(int c, int s);
    bool anyPawn(int s);
    int attacks(int c, int s);
    int scanRank(int c, int f, int from, int to);
    bool stretchAttacked(int c, int by, int f, int lo, int hi);
    void updateFileRange(int c, int f);
    template <int C>
    void shelterCounts();
    void majorityTerms();
    void rangeFromFiles(int c);
    template <int C>
    int16_t evaluatePawnsFor();

    // pieceterms.cpp
    int protection(int c, int q);
    int frontRank(int c, int owner, int f);
    bool seventhCounts(int c, int partnerKind);
    template <int C>
    int16_t knightTermOf(int q);
    template <int C>
    int16_t bishopTermOf(int q);
    template <int C>
    int16_t rookTermOf(int q);
    template <int C>
    int16_t queenTermOf(int q);
    template <int C>
    int16_t pieceTermOf(int q, int kind);
    template <int C>
    void addPieceTermsOf();

    // scoretable.cpp
    ScoreEntry& slotOf();
};

inline int16_t Evaluator::looseValue(int side, int s, int kind) {
    const int other = side ^ 1;
    const int att = pos.pawnAttacks[other][s] + attackerCount(attackMaps.AttackMap[other][s]);
    if (att != 0) return attackedLooseValue(side, s, kind, att);
    return int16_t(attackMaps.DiscoveryInfo[s] != 0 ? -8 : 0);
}

inline int16_t Evaluator::pinPenalty(int side, int s) {
    const int v = attackMaps.PinInfo[s];
    return v == 0 ? int16_t(0) : recordedPinPenalty(side, s, v);
}

inline int Evaluator::frontPawnRank(int c, int f) {
    return pos.pawnsOnFile[c][f] < 2 ? pos.pawnRankSum[c][f] : scanFrontPawnRank(c, f);
}
inline int Evaluator::rearPawnRank(int c, int f) {
    return pos.pawnsOnFile[c][f] < 2 ? pos.pawnRankSum[c][f] : scanRearPawnRank(c, f);
}
inline int Evaluator::frontPawnSquare(int c, int f) { return frontPawnRank(c, f) * 8 + f; }

template <typename Visit>
void Evaluator::forEachPiece(Visit visit) {
    for (int c = 0; c < 2; ++c)
        for (int i = pos.lastPiece[c]; i >= 1; --i) {
            const int s = pos.pieceList[c][i];
            visit(c, s, int(pos.piece[s]));
        }
}

inline bool Evaluator::passedFile(int c, int f) {
    return (pawnStructure.PawnFileFlags[c][f] & PawnPassed) != 0 && pos.pawnsOnFile[c][f] > 0;
}

inline bool Evaluator::pawnOf(int c, int s) { return pos.piece[s] == Pawn && pos.color[s] == c; }

inline int Evaluator::kingOf(int c) { return pos.pieceList[c][0]; }

}  // namespace brennik
