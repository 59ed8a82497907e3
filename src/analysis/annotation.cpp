// Turning a judged game into annotated PGN. The move played is judged by the
// score of the position it led to against the score of the engine's own
// move in the position before, both from the same kind of search.
#include "analysis/annotation.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "analysis/explanation.h"
#include "board/movegen.h"
#include "board/score.h"
#include "game/pgnwriter.h"

namespace brennik {

namespace {

int sideAt(const GameJudgement& j, size_t i) { return j.firstSide ^ int(i & 1); }

bool sameMove(const Move& a, const Move& b) {
    return a.from == b.from && a.to == b.to && (a.flags & FlagPromoKind) == (b.flags & FlagPromoKind);
}

const char* nagOf(Verdict v) {
    switch (v) {
        case Verdict::Inaccuracy: return "$6";
        case Verdict::Mistake: return "$2";
        case Verdict::Blunder: return "$4";
        default: return nullptr;
    }
}

// An input comment without the evaluations it may carry: the new ones
// replace them. Empty when nothing else was in it.
std::string withoutEvaluation(const std::string& comment) {
    std::string text = comment.substr(1, comment.size() - 2);
    for (size_t at; (at = text.find("[%eval")) != std::string::npos;) {
        const size_t end = text.find(']', at);
        text.erase(at, end == std::string::npos ? std::string::npos : end + 1 - at);
    }
    if (text.find_first_not_of(' ') == std::string::npos) return "";
    return "{" + text + "}";
}

bool moveQualityNag(const std::string& nag) { return nag.size() == 2 && nag[1] >= '1' && nag[1] <= '6'; }

std::string evalComment(int whiteScore) { return "{[%eval " + evalText(whiteScore) + "]}"; }

bool isMate(int score) { return std::abs(score) > MateBound; }

// The mark by winning chances, best and played seen by the mover. Mates
// have rules of their own, as players count them: a mate given away or one
// allowed is a blunder, less when the position stays won or lost by more
// than seven or ten pawns on the curve's scale; a slower mate, or a mate against the mover that
// was coming anyway, is no mistake.
Verdict chancesVerdict(int best, int played) {
    if (best > MateBound && played <= MateBound) {
        played = curveScore(played);
        return played > 999 ? Verdict::Inaccuracy : played > 700 ? Verdict::Mistake : Verdict::Blunder;
    }
    if (played < -MateBound && best >= -MateBound) {
        best = curveScore(best);
        return best < -999 ? Verdict::Inaccuracy : best < -700 ? Verdict::Mistake : Verdict::Blunder;
    }
    if (isMate(best) || isMate(played)) return Verdict::Good;
    const double lost = winningChances(best) - winningChances(played);
    return lost >= BlunderChances      ? Verdict::Blunder
           : lost >= MistakeChances    ? Verdict::Mistake
           : lost >= InaccuracyChances ? Verdict::Inaccuracy
                                       : Verdict::Good;
}

}  // namespace

int curveScore(int score) {
    if (isMate(score)) return score;
    const int magnitude = std::abs(score);
    if (magnitude <= CurveScaleFrom) return score;
    const int scaled = CurveScaleFrom + (magnitude - CurveScaleFrom) / 2;
    return score < 0 ? -scaled : scaled;
}

double winningChances(int score) {
    if (isMate(score)) return score > 0 ? 1.0 : -1.0;
    const int cp = std::clamp(curveScore(score), -ChancesClamp, ChancesClamp);
    return 2.0 / (1.0 + std::exp(-0.00368208 * cp)) - 1.0;
}

double moveAccuracy(double chancesBefore, double chancesAfter) {
    // In per cent of the game, as lichess's accuracy curve takes them; one
    // point is given for the uncertainty of any analysis.
    const double drop = 50.0 * (chancesBefore - chancesAfter);
    if (drop <= 0) return 100.0;
    const double a = 103.1668100711649 * std::exp(-0.04354415386753951 * drop) - 3.166924740191411 + 1.0;
    return std::clamp(a, 0.0, 100.0);
}

double SideSummary::accuracy() const {
    if (moves == 0) return 100.0;
    return (accuracySum / moves + moves / inverseSum) / 2.0;
}

const SecondLook* secondLook(const GameJudgement& j, size_t i) {
    return i < j.second.size() && j.second[i].done ? &j.second[i] : nullptr;
}

const PositionJudgement& judgedBefore(const GameJudgement& j, size_t i) {
    const SecondLook* look = secondLook(j, i);
    return look ? look->before : j.positions[i];
}

int scoreAfterMove(const GameJudgement& j, size_t i) {
    const SecondLook* look = secondLook(j, i);
    return look ? look->after.score : j.positions[i + 1].score;
}

int whiteScoreAfterBest(const GameJudgement& j, size_t i) {
    const int mover = judgedBefore(j, i).score;
    const int s = sideAt(j, i) == White ? mover : -mover;
    return isMate(s) ? (s > 0 ? s + 1 : s - 1) : s;
}

int whiteScoreAfterMove(const GameJudgement& j, size_t i) {
    const int s = scoreAfterMove(j, i);  // for the side to move after it
    return sideAt(j, i) == White ? -s : s;
}

int whiteScore(const GameJudgement& j, size_t i) {
    const int s = j.positions[i].score;
    return sideAt(j, i) == White ? s : -s;
}

MoveJudgement judgeMove(const GameJudgement& j, size_t i, JudgeRule rule) {
    MoveJudgement mj;
    if (i + 1 >= j.positions.size() || i >= j.played.size()) return mj;
    const PositionJudgement& before = judgedBefore(j, i);
    if (before.terminal || before.bestSan.empty()) return mj;
    mj.judged = true;
    if (sameMove(before.best, j.played[i])) return mj;
    const int played = -scoreAfterMove(j, i);  // for the mover
    mj.loss = std::max(0, before.score - played);
    const double chancesBefore = winningChances(before.score), chancesAfter = winningChances(played);
    mj.chancesLost = std::max(0.0, chancesBefore - chancesAfter);
    mj.accuracy = moveAccuracy(chancesBefore, chancesAfter);
    if (rule == JudgeRule::WinningChances) {
        mj.verdict = chancesVerdict(before.score, played);
        return mj;
    }
    mj.verdict = mj.loss >= BlunderLoss   ? Verdict::Blunder
                 : mj.loss >= MistakeLoss ? Verdict::Mistake
                 : mj.loss >= InaccuracyLoss ? Verdict::Inaccuracy
                                             : Verdict::Good;
    return mj;
}

std::string evalText(int whiteScore) {
    const int magnitude = std::abs(whiteScore);
    if (magnitude > MateBound) {
        const int moves = (MateScore - magnitude) / 2;
        if (moves <= 0) return "#0";
        return std::string(whiteScore > 0 ? "#" : "#-") + std::to_string(moves);
    }
    std::string text = whiteScore < 0 ? "-" : "";
    text += std::to_string(magnitude / 100) + ".";
    text += char('0' + magnitude % 100 / 10);
    text += char('0' + magnitude % 10);
    return text;
}

void summarise(const GameJudgement& j, JudgeRule rule, SideSummary sides[2]) {
    for (size_t i = 0; i < j.played.size(); ++i) {
        const MoveJudgement mj = judgeMove(j, i, rule);
        if (!mj.judged) continue;
        SideSummary& s = sides[sideAt(j, i)];
        ++s.moves;
        s.lossSum += std::min(mj.loss, LossCap);
        s.accuracySum += mj.accuracy;
        s.inverseSum += 1.0 / std::max(mj.accuracy, 1.0);
        s.inaccuracies += mj.verdict == Verdict::Inaccuracy;
        s.mistakes += mj.verdict == Verdict::Mistake;
        s.blunders += mj.verdict == Verdict::Blunder;
    }
}

std::string summaryText(const SideSummary sides[2], JudgeRule rule) {
    std::string text;
    for (int c = 0; c < 2; ++c) {
        const SideSummary& s = sides[c];
        text += c == White ? "White: " : "; Black: ";
        if (rule == JudgeRule::WinningChances)
            text += "accuracy " + std::to_string(int(std::lround(s.accuracy()))) + " %";
        else
            text += "average centipawn loss " + std::to_string(s.averageLoss());
        text += ", inaccuracies " +
                std::to_string(s.inaccuracies) + ", mistakes " + std::to_string(s.mistakes) + ", blunders " +
                std::to_string(s.blunders);
    }
    return text;
}

std::string playerName(const PgnGame& game, const char* tag) {
    const std::string name = game.tag(tag);
    return name.find_first_not_of(' ') == std::string::npos ? "?" : name;
}

std::string resultOf(const PgnGame& game) {
    const std::string& r = game.result();
    return (r == "1-0" || r == "0-1" || r == "1/2-1/2" || r == "*") ? r : "*";
}

AnnotatedGame annotateGame(const PgnGame& game, const GameJudgement& j, const AnnotateOptions& options) {
    AnnotatedGame a;
    const std::string result = resultOf(game);

    // Tags: the seven of every game first, in their order, then the
    // others as they came, then the annotator.
    static const char* const Roster[] = {"Event", "Site", "Date", "Round", "White", "Black", "Result"};
    static const char* const Unknown[] = {"?", "?", "????.??.??", "?", "?", "?", ""};
    std::string tags;
    for (int k = 0; k < 7; ++k) {
        bool present = false;
        for (const PgnTag& t : game.tags) present = present || t.name == Roster[k];
        const std::string value = k == 6 ? result : present ? game.tag(Roster[k]) : Unknown[k];
        tags += pgnTagLine(Roster[k], value);
    }
    std::vector<std::string> written(std::begin(Roster), std::end(Roster));
    written.push_back("Annotator");
    bool setUpTag = false;
    for (const PgnTag& t : game.tags) {
        if (!isPgnSymbol(t.name) || std::find(written.begin(), written.end(), t.name) != written.end()) continue;
        written.push_back(t.name);
        setUpTag = setUpTag || t.name == "SetUp";
        tags += pgnTagLine(t.name, t.value);
    }
    if (!setUpTag && !game.tag("FEN").empty()) tags += pgnTagLine("SetUp", "1");
    tags += pgnTagLine("Annotator", options.annotator);

    PgnLines lines;
    // The input's comments and variations at place k; true when any.
    auto inputNotes = [&](size_t k) {
        if (options.strip || k >= game.notes.size()) return false;
        bool any = false;
        for (const std::string& n : game.notes[k]) {
            if (n[0] == '$') continue;
            const std::string text = n[0] == '{' ? withoutEvaluation(n) : n;
            if (text.empty()) continue;
            lines.add(text);
            any = true;
        }
        return any;
    };
    inputNotes(0);
    bool numberNeeded = true;
    for (size_t i = 0; i < j.played.size(); ++i) {
        const int side = sideAt(j, i);
        lines.addWhole(side == White || numberNeeded ? moveNumberText(j, i) + " " + j.playedSan[i] : j.playedSan[i]);
        const MoveJudgement mj = judgeMove(j, i, options.rule);
        const char* nag = nagOf(mj.verdict);
        if (nag) lines.add(nag);
        // The engine's judgement replaces the input's marks of the move's
        // quality ($1 to $6); other glyphs stay.
        if (!options.strip && i + 1 < game.notes.size())
            for (const std::string& n : game.notes[i + 1])
                if (n[0] == '$' && !(nag && moveQualityNag(n))) lines.add(n);
        numberNeeded = false;
        if (i + 1 < j.positions.size()) {
            // A move judged twice shows the deeper score its mark rests on.
            lines.add(evalComment(secondLook(j, i) && nag ? whiteScoreAfterMove(j, i) : whiteScore(j, i + 1)));
            numberNeeded = true;
        }
        if (nag && options.explain) {
            const std::string words = explanation(j, i, mj);
            if (!words.empty()) lines.add("{" + words + "}");
        }
        if (nag) {
            lines.add("(" + moveNumberText(j, i) + " " + judgedBefore(j, i).bestSan + " " +
                      evalComment(whiteScoreAfterBest(j, i)) + ")");
            numberNeeded = true;
        }
        numberNeeded = inputNotes(i + 1) || numberNeeded;
    }
    summarise(j, options.rule, a.sides);
    if (!j.stop.empty()) lines.add("{Analysis stopped: " + j.stop + "}");
    a.summary = summaryText(a.sides, options.rule);
    lines.add("{" + options.annotator + ": " + a.summary + "}");
    lines.add(result);
    a.pgn = tags + "\n" + lines.finish() + "\n";
    return a;
}

}  // namespace brennik
