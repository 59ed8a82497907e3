// Explanations of marked moves. Every claim is read off the judgement: the
// scores say whether a mate is allowed or missed, the pieces at the two
// lines' ends say what material changes hands (and the move's line, where
// it takes the material early and keeps it, says where), and the
// evaluation's term groups there say what else the move gives away; the
// search's own line is quoted where nothing else explains the loss.
// Nothing else is said.
#include "analysis/explanation.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "board/position.h"

namespace brennik {

namespace {

constexpr const char* KindNames[7] = {"", "pawn", "knight", "bishop", "rook", "queen", "king"};
constexpr const char* KindPlurals[7] = {"", "pawns", "knights", "bishops", "rooks", "queens", "kings"};
constexpr const char* TermNames[EvalTermCount] = {
    "king safety", "the attack on the enemy king", "pawn structure", "passed pawns",
    "mobility", "piece placement", "pieces left loose", "the ending's judgement"};
constexpr int KindValue[7] = {0, 100, 300, 300, 500, 900, 0};

std::string squareName(int sq) { return std::string(1, char('a' + (sq & 7))) + char('1' + (sq >> 3)); }

std::string pawns(int centipawns) {
    const int m = std::abs(centipawns);
    std::string t = std::to_string(m / 100) + "." + char('0' + m % 100 / 10) + char('0' + m % 10);
    return t;
}

// "the knight on c3", "two pawns", "a rook": count pieces of kind and
// color. A single piece is named by its square only when its line took
// exactly one such piece that the other line did not take on that square:
// where a trade took several, which of them the side ends short of is not
// the line's to say.
std::string pieces(int kind, int count, int color, const LineEnd& where, const LineEnd& other) {
    if (count == 1) {
        // The one piece of the kind the line takes and the other line does
        // not take on the same square.
        const LineEnd::Capture* found = nullptr;
        int n = 0;
        for (const LineEnd::Capture& c : where.captures) {
            if (c.kind != kind || c.color != color) continue;
            bool both = false;
            for (const LineEnd::Capture& d : other.captures)
                both = both || (d.kind == kind && d.color == color && d.square == c.square);
            if (!both) ++n, found = &c;
        }
        if (n == 1) return std::string("the ") + KindNames[kind] + " on " + squareName(found->square);
        return std::string("a ") + KindNames[kind];
    }
    static const char* const Numbers[] = {"", "one", "two", "three", "four", "five", "six", "seven", "eight"};
    return std::string(count <= 8 ? Numbers[count] : "many") + " " + KindPlurals[kind];
}

// "the knight on c3 and a pawn"
std::string listOf(const std::vector<std::string>& items) {
    std::string t;
    for (size_t k = 0; k < items.size(); ++k) t += (k == 0 ? "" : k + 1 == items.size() ? " and " : ", ") + items[k];
    return t;
}

int mateMoves(int score) { return (MateScore - std::abs(score)) / 2; }

std::string pawnCount(int count) {
    static const char* const Numbers[] = {"", "a pawn", "two pawns", "three pawns", "four pawns"};
    return count <= 4 ? Numbers[count] : "many pawns";
}

// "the knight on c3 is lost for a pawn", "the exchange is lost": nets
// holds, by kind, how many more pieces the opponent lost than the mover.
// A rook given for a knight or a bishop is the exchange, whatever the pawns
// did.
std::string lossText(const int* nets, bool ownRook, const std::vector<std::string>& lost,
                     const std::vector<std::string>& got) {
    const bool exchange = nets[Queen] == 0 && nets[Rook] == -1 && ownRook && nets[Knight] >= 0 && nets[Bishop] >= 0 &&
                          nets[Knight] + nets[Bishop] == 1;
    if (exchange) {
        const int p = std::abs(nets[Pawn]);
        if (nets[Pawn] < 0) return "the exchange and " + pawnCount(p) + " are lost";
        return "the exchange is lost" + (p > 0 ? " for " + pawnCount(p) : std::string());
    }
    const bool one = lost.size() == 1 && (lost[0].rfind("the ", 0) == 0 || lost[0].rfind("a ", 0) == 0);
    return listOf(lost) + (one ? " is" : " are") + " lost" + (got.empty() ? "" : " for " + listOf(got));
}

// A knight for a bishop is a trade too, not a piece lost for another:
// nets (as lossText takes it) loses what the two kinds cancel.
void cancelMinorTrade(int* nets) {
    if (nets[Knight] * nets[Bishop] >= 0) return;
    const int traded = std::min(std::abs(nets[Knight]), std::abs(nets[Bishop]));
    for (int k : {Knight, Bishop}) nets[k] += nets[k] < 0 ? traded : -traded;
}

// The square a move in SAN goes to ("" for castling).
std::string target(std::string san) {
    while (!san.empty() && (san.back() == '+' || san.back() == '#')) san.pop_back();
    return san.size() >= 2 && san[0] != 'O' ? san.substr(san.size() - 2) : "";
}

// The replies of a line a comment cites at the most: further on it is the
// line's detail.
constexpr int MostCited = 4;

// The replies of the move's line up to its move upto, as a reader cites
// them: "26. Rxc1 Rxc1+ 27. Kh2".
std::string lineText(const GameJudgement& j, size_t i, const LineEnd& b, int me, int upto) {
    std::string text;
    for (int k = 1; k <= upto; ++k) {
        const bool white = (me ^ (k & 1)) == White;
        if (k > 1) text += " ";
        text += (k == 1 || white ? moveNumberText(j, i + size_t(k)) + " " : std::string()) + b.san[size_t(k)];
    }
    return text;
}

// ", which goes 29. Rf7 Qe8 30. Raf1": the search's line after the move,
// its first replies only when it is longer; empty when it has none.
std::string lineCited(const GameJudgement& j, size_t i, const LineEnd& b, int me) {
    if (b.plies < 2 || b.plies != int(b.san.size())) return "";
    const int upto = std::min(b.plies - 1, MostCited);
    return std::string(upto + 1 < b.plies ? ", which begins " : ", which goes ") + lineText(j, i, b, me, upto);
}

// Where the move's line loses material on the way and never wins it back,
// the moves up to that point and what is lost there ("after 25... Rxc1
// the knight on c1 is lost"); empty when the line says it no clearer than
// its end does. Only where the engine's line gives nothing up, and a point
// is counted only once no recapture on the same square follows.
std::string lossOnTheWay(const GameJudgement& j, size_t i, const LineEnd& a, const LineEnd& b, int me) {
    auto balanceAt = [me](const LineEnd& e, int ply) {
        int sum = 0;
        for (const LineEnd::Capture& c : e.captures)
            if (c.ply <= ply) sum += c.color == me ? -KindValue[c.kind] : KindValue[c.kind];
        return sum;
    };
    if (!a.settled || !b.settled || balanceAt(a, a.plies) < 0 || b.plies != int(b.san.size())) return "";
    for (const std::string& m : b.san)
        if (m.find('=') != std::string::npos) return "";  // a promotion changes material the captures do not show
    auto settledAt = [&](int t) {
        return t + 1 >= b.plies || b.san[t + 1].find('x') == std::string::npos || target(b.san[t + 1]) != target(b.san[t]);
    };
    for (int t = 1; t < b.plies && t <= MostCited; ++t) {
        const int lossThere = balanceAt(b, t);
        if (!settledAt(t) || lossThere > -100) continue;
        for (int u = t + 1; u < b.plies; ++u)
            if (settledAt(u) && balanceAt(b, u) > lossThere) return "";
        int nets[7] = {}, taken[2][7] = {};
        for (const LineEnd::Capture& c : b.captures)
            if (c.ply <= t) nets[c.kind] += c.color == me ? -1 : 1, ++taken[c.color][c.kind];
        cancelMinorTrade(nets);
        std::vector<std::string> lost, got;
        for (int k = Queen; k >= Pawn; --k) {
            const int color = nets[k] < 0 ? me : me ^ 1, count = std::abs(nets[k]);
            if (count == 0) continue;
            std::string name = k == Pawn ? pawnCount(count) : count == 1 ? std::string("a ") + KindNames[k] : pieces(k, count, color, b, b);
            if (count == 1 && taken[color][k] == 1)
                for (const LineEnd::Capture& c : b.captures)
                    if (c.ply <= t && c.kind == k && c.color == color) name = std::string("the ") + KindNames[k] + " on " + squareName(c.square);
            (nets[k] < 0 ? lost : got).push_back(name);
        }
        if (lost.empty()) return "";
        return "after " + lineText(j, i, b, me, t) + " " + lossText(nets, nets[Rook] < 0, lost, got) + ".";
    }
    return "";
}

// The line up to its last quiet position, with the pieces there and the
// captures on the way to it; a line without one has no moves and takes
// nothing.
LineEnd toQuiet(const LineEnd& e) {
    LineEnd q = e;
    q.plies = e.quiet;
    if (q.san.size() > size_t(e.quiet)) q.san.resize(size_t(e.quiet));
    q.captures.clear();
    for (const LineEnd::Capture& c : e.captures)
        if (c.ply < e.quiet) q.captures.push_back(c);
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < 7; ++k) q.pieces[c][k] = e.quietPieces[c][k];
    q.settled = e.quiet > 0;
    return q;
}

}  // namespace

std::string explanation(const GameJudgement& j, size_t i, const MoveJudgement& mj) {
    if (mj.verdict == Verdict::Good || i >= j.bestEnds.size() || i + 1 >= j.positions.size()) return "";
    if (!j.bestEnds[i].valid || !j.playedEnds[i].valid) return "";
    // The material is read at each line's last quiet position, the terms at
    // its end.
    const LineEnd a = toQuiet(j.bestEnds[i]);    // the engine's line
    const LineEnd b = toQuiet(j.playedEnds[i]);  // the move played and what follows
    const LineEnd& aEnd = j.bestEnds[i];
    const LineEnd& bEnd = j.playedEnds[i];
    const int me = j.firstSide ^ int(i & 1), them = me ^ 1;
    const int best = judgedBefore(j, i).score, played = -scoreAfterMove(j, i);
    const std::string better = moveNumberText(j, i) + " " + judgedBefore(j, i).bestSan;
    const char* head = mj.verdict == Verdict::Blunder ? "Blunder: " : mj.verdict == Verdict::Mistake ? "Mistake: " : "Inaccuracy: ";

    if (played < -MateBound && best >= -MateBound)
        return head + std::string("this allows mate in ") + std::to_string(mateMoves(played)) + ". " + better +
               " avoids it.";
    if (best > MateBound && played <= MateBound)
        return head + std::string("this misses mate in ") + std::to_string(mateMoves(best)) + ". Better was " + better +
               ", mating.";

    // Material: what the mover has fewer of at the end of the move's line,
    // and what the opponent has fewer of there, against the engine's line.
    std::vector<std::string> lost, got;
    int balance = 0, nets[7] = {}, lostBy[2][7] = {};
    for (int k = Queen; k >= Pawn; --k) {
        // Pieces of a kind that both sides lose are an exchange: only what
        // one side is short of by the end counts.
        lostBy[me][k] = a.pieces[me][k] - b.pieces[me][k];
        lostBy[them][k] = a.pieces[them][k] - b.pieces[them][k];
        nets[k] = lostBy[them][k] - lostBy[me][k];
        balance += KindValue[k] * nets[k];
    }
    cancelMinorTrade(nets);
    for (int k = Queen; k >= Pawn; --k) {
        const int mine = lostBy[me][k], theirs = lostBy[them][k], net = nets[k];
        if (net > 0) {
            got.push_back(pieces(k, net, theirs > 0 ? them : me, b, a));
        } else if (net < 0) {
            const int own = std::min(std::max(mine, 0), -net);
            if (own > 0) lost.push_back(pieces(k, own, me, b, a));
        }
    }
    // The two largest of each say enough; the rest is the lines' detail.
    for (std::vector<std::string>* list : {&lost, &got})
        if (list->size() > 2) list->resize(2);
    std::string text;
    // Material is claimed only where both lines reach a quiet position
    // (halfway through a trade the count says nothing yet; better to say
    // less than to name a piece that is about to be taken back), and where
    // the search's own loss bears it out: a piece given for play that the
    // search finds worth nearly as much is not lost, whatever the count.
    const bool material = a.quiet > 0 && b.quiet > 0 && balance <= -100 && 2 * std::min(mj.loss, LossCap) >= -balance;
    // Material the engine's line wins and the move's does not is not
    // claimed: read against a stronger judgement, such a gain was most often
    // a capture that is taken back at once a move beyond the line.
    // And only where the line loses it early, within the moves a comment
    // cites, and never wins it back: what the count shows only at the end
    // of a long line was, beside Stockfish's lines, as often wrong as right.
    if (material && !lost.empty()) text = lossOnTheWay(j, i, a, b, me);
    const bool claimed = !text.empty();

    // The one or two groups of terms the move loses most in.
    std::vector<std::pair<int, int>> changes;  // loss, group
    const int least = mj.verdict == Verdict::Inaccuracy ? ClearTermChange : ExplainedTermChange;
    for (int t = 0; t < EvalTermCount; ++t) {
        const int change = (bEnd.terms[me][t] - bEnd.terms[them][t]) - (aEnd.terms[me][t] - aEnd.terms[them][t]);
        if (change <= -least) changes.push_back({change, t});
    }
    std::sort(changes.begin(), changes.end());
    if (changes.size() > 2) changes.resize(2);
    if (!changes.empty()) {
        std::vector<std::string> named;
        int namedSum = 0;
        for (const auto& [change, t] : changes) {
            std::string name = TermNames[t];
            if (t == EndgameTerm && !bEnd.endgameRule.empty()) name += " (" + bEnd.endgameRule + ")";
            named.push_back(name + " " + pawns(change));
            namedSum -= change;
        }
        // Terms that make up less than half of what the search says the
        // move loses do not explain it: the rest lies deeper in the line,
        // and the comment says so rather than blame the terms.
        if (text.empty() && 2 * namedSum < std::min(mj.loss, LossCap))
            text = "the search sees it lose " + pawns(std::min(mj.loss, LossCap)) +
                   " in its line" + lineCited(j, i, bEnd, me) + "; of the evaluation's terms at its end " + listOf(named) +
                   (named.size() == 1 ? " changes" : " change") + " most.";
        else
            text += std::string(text.empty() ? "it" : " It also") + " costs " + listOf(named) + " in the evaluation.";
    }
    // An inaccuracy is explained only where the terms say it clearly.
    if (text.empty() && mj.verdict == Verdict::Inaccuracy) return "";
    if (text.empty()) text = "no one term says why: the loss lies in the line the search sees" + lineCited(j, i, bEnd, me) + ".";
    text += " Better was " + better;
    if (claimed) text += ", keeping the material";
    return head + text + ".";
}

}  // namespace brennik
