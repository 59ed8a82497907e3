// SVG 1.1 with nothing but rectangles, lines, a path, circles and text in
// plain attributes, so that browsers and librsvg alike draw it the same.
#include "analysis/evalcurve.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "board/score.h"

namespace brennik {

namespace {

// The plot is 900 - 56 - 24 = 820 wide and 440 - 78 - 52 = 310 high, so it covers x 56..876 and y
// 78..388. SVG's y grows downwards, so Top is the edge where White has won. Titles and the side
// figures use the margin above, the axis and the key the one below.
constexpr int Width = 900, Height = 440;
constexpr int Left = 56, Right = 24, Top = 78, Bottom = 52;
constexpr int PlotWidth = Width - Left - Right, PlotHeight = Height - Top - Bottom;

// The marks' colours, as analysis boards have them.
constexpr const char* InaccuracyColour = "#56b4e9";
constexpr const char* MistakeColour = "#e69f00";
constexpr const char* BlunderColour = "#df5353";

std::string number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

// Height on the plot of White's winning chances (-1..1), White's upwards.
double yOf(double chances) { return Top + PlotHeight / 2.0 * (1.0 - chances); }

// An even score lands on 78 + 155 = 233 and a pawn up for White on about 204.8. Scores short of
// mate are clamped at ten pawns, which gives chances of about 0.951, so they stay some 7.6 px off
// the edge; the edge itself belongs to mates.
double yOfScore(int whiteScore) { return yOf(winningChances(whiteScore)); }

// y is the baseline of the text. Escaping happens here, so callers pass raw text; escaping it
// beforehand would show "&amp;amp;" as literal characters. The anchor and the colour go in
// unescaped and must be plain attribute values.
std::string textAt(double x, double y, int size, const char* anchor, const char* colour, const std::string& text) {
    return "<text x=\"" + number(x) + "\" y=\"" + number(y) + "\" font-size=\"" + std::to_string(size) +
           "\" text-anchor=\"" + anchor + "\" fill=\"" + colour + "\">" + xmlText(text) + "</text>\n";
}

std::string line(double x1, double y1, double x2, double y2, const char* colour, double width = 1) {
    return "<line x1=\"" + number(x1) + "\" y1=\"" + number(y1) + "\" x2=\"" + number(x2) + "\" y2=\"" + number(y2) +
           "\" stroke=\"" + colour + "\" stroke-width=\"" + number(width) + "\"/>\n";
}

// A title becomes a child element, which browsers show as a tooltip; without one the element
// closes itself.
std::string circle(double x, double y, double r, const char* colour, const std::string& title = "") {
    std::string c = "<circle cx=\"" + number(x) + "\" cy=\"" + number(y) + "\" r=\"" + number(r) + "\" fill=\"" + colour +
                    "\" stroke=\"#222222\" stroke-width=\"1\"";
    return title.empty() ? c + "/>\n" : c + "><title>" + xmlText(title) + "</title></circle>\n";
}

// A label on a pale box, so that it reads over either side's area.
std::string label(double x, double y, const std::string& text, const char* colour) {
    // The width is an estimate, 6.6 px a byte at size 11 and 3 px of padding at each end: "#5"
    // gets 19.2 px. The box runs from 11 above the baseline to 4 below it.
    const double w = 6.6 * double(text.size()) + 6;
    return "<rect x=\"" + number(x - w / 2) + "\" y=\"" + number(y - 11) + "\" width=\"" + number(w) +
           "\" height=\"15\" rx=\"3\" fill=\"#ffffff\" fill-opacity=\"0.85\" stroke=\"" + colour +
           "\" stroke-width=\"1\"/>\n" + textAt(x, y, 11, "middle", "#111111", text);
}

std::string sideText(const char* side, const SideSummary& s, JudgeRule rule) {
    std::string text = std::string(side) + ": ";
    if (rule == JudgeRule::WinningChances)
        text += "accuracy " + std::to_string(int(std::lround(s.accuracy()))) + " %";
    else
        text += "average loss " + std::to_string(s.averageLoss()) + " cp";
    return text + ", " + std::to_string(s.inaccuracies) + " ?!, " + std::to_string(s.mistakes) + " ?, " +
           std::to_string(s.blunders) + " ??";
}

// Length of one UTF-8 sequence starting at s[i] that is valid, else 0.
size_t utf8Length(const std::string& s, size_t i) {
    // Plain char may be signed, so bytes are compared and shifted as unsigned values.
    const auto b = [&](size_t k) { return uint8_t(s[k]); };
    const uint8_t c = b(i);
    // The leading bits give the length: 0xC3 >> 5 is 6, two bytes; 0xE2 >> 4 is 14, three bytes. A
    // continuation byte such as 0x80 matches none and gives 0.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    // This has to come before the loop, which reads the n - 1 bytes that follow.
    if (n == 0 || i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k)
        if ((b(i + k) >> 6) != 2) return 0;
    if (n == 2 && c < 0xC2) return 0;                                   // overlong
    if (n == 3 && c == 0xE0 && b(i + 1) < 0xA0) return 0;               // overlong
    if (n == 3 && c == 0xED && b(i + 1) >= 0xA0) return 0;              // surrogates
    // Below 0xF0 0x90 the sequence is overlong, from 0xF4 0x90 on it lies beyond U+10FFFF.
    if (n == 4 && (c > 0xF4 || (c == 0xF0 && b(i + 1) < 0x90) || (c == 0xF4 && b(i + 1) >= 0x90))) return 0;
    return n;
}

// Reduces a name to ASCII letters, digits, hyphens and single underscores. A run of other bytes
// becomes one underscore, and none is left at either end: "Team A (2)" gives "Team_A_2".
std::string nameFor(const std::string& name) {
    std::string out;
    for (char c : name) {
        if (out.size() >= 32) break;
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
        if (plain)
            out += c;
        else if (!out.empty() && out.back() != '_')
            out += '_';
    }
    while (!out.empty() && out.back() == '_') out.pop_back();
    // A name with nothing usable in it, such as "?", ends up here.
    return out.empty() ? "unknown" : out;
}

}  // namespace

std::string xmlText(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const size_t n = utf8Length(text, i);
        const uint8_t c = uint8_t(text[i]);
        // A bad byte costs one "?" and only that byte is skipped, so reading picks up again at the
        // next one: 0xFC before "l" gives "?l". A control character or DEL goes the same way.
        if (n == 0 || (n == 1 && c < 0x20 && c != '\t') || c == 0x7F) {
            out += '?';
            ++i;
            continue;
        }
        // A tab (from a tag value) is a space in a one-line title; the
        // picture keeps no control character.
        if (c == '\t')
            out += ' ';
        else if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '"')
            out += "&quot;";
        else
            out.append(text, i, n);
        // A sequence of several bytes is copied and passed over as a whole, so its later bytes are
        // not tested on their own.
        i += n;
    }
    return out;
}

// The number keeps games between the same players apart, and its zeros keep names in game order
// when sorted, up to 999: game 7 starts with "007-".
std::string curveFileName(int n, const PgnGame& game) {
    char num[16];
    std::snprintf(num, sizeof num, "%03d", n);
    return std::string(num) + "-" + nameFor(game.tag("White")) + "-" + nameFor(game.tag("Black")) + ".svg";
}

std::string evalCurveSvg(const PgnGame& game, const GameJudgement& j, JudgeRule rule) {
    const size_t points = j.positions.size();  // positions 0..plies
    // Without positions the count stays 0 instead of wrapping round, and the step below avoids a
    // division by zero. Forty plies are 20.5 px apart.
    const size_t plies = points > 0 ? points - 1 : 0;
    const double step = plies > 0 ? double(PlotWidth) / double(plies) : 0.0;
    auto xOf = [&](size_t ply) { return Left + step * double(ply); };

    std::string svg;
    svg += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" + std::to_string(Width) +
           "\" height=\"" + std::to_string(Height) + "\" viewBox=\"0 0 " + std::to_string(Width) + " " +
           std::to_string(Height) + "\" font-family=\"DejaVu Sans, Verdana, Arial, sans-serif\">\n";
    // The title stays raw, since it is escaped separately at both of its uses.
    const std::string title = playerName(game, "White") + " \u2013 " + playerName(game, "Black") + "  " + resultOf(game);
    std::string event = game.tag("Event");
    if (!game.tag("Date").empty() && game.tag("Date") != "????.??.??") event += (event.empty() ? "" : ", ") + game.tag("Date");
    svg += "<title>" + xmlText(title) + "</title>\n";
    svg += "<rect x=\"0\" y=\"0\" width=\"" + std::to_string(Width) + "\" height=\"" + std::to_string(Height) +
           "\" fill=\"#ffffff\"/>\n";
    svg += textAt(Width / 2.0, 22, 18, "middle", "#111111", title);
    svg += textAt(Width / 2.0, 40, 12, "middle", "#555555", event);
    // summarise adds to what it is given, so the sides start from zero here. It judges by the same
    // rule as the marks below, so the counts agree with the circles drawn.
    SideSummary sides[2];
    summarise(j, rule, sides);
    svg += textAt(Width / 2.0 - 12, 58, 12, "end", "#111111", sideText("White", sides[White], rule));
    svg += textAt(Width / 2.0 + 12, 58, 12, "start", "#111111", sideText("Black", sides[Black], rule));

    // The plot: Black's share of the game dark above the curve, White's
    // light below it.
    svg += "<rect x=\"" + std::to_string(Left) + "\" y=\"" + std::to_string(Top) + "\" width=\"" +
           std::to_string(PlotWidth) + "\" height=\"" + std::to_string(PlotHeight) + "\" fill=\"#4a4a4a\"/>\n";
    // Later elements cover earlier ones: the light area goes over the dark rectangle, then the
    // line over both. Without positions the plot stays dark.
    if (points > 0) {
        std::string curve;
        for (size_t ply = 0; ply < points; ++ply)
            curve += (ply == 0 ? "M" : " L") + number(xOf(ply)) + " " + number(yOfScore(whiteScore(j, ply)));
        const std::string bottom = number(Top + PlotHeight);
        // The area follows the curve, drops to the bottom edge at the last ply, runs back to the
        // first and closes. The stroke reuses the same points, so it lies exactly on the area's
        // border.
        svg += "<path d=\"" + curve + " L" + number(xOf(plies)) + " " + bottom + " L" + number(xOf(0)) + " " + bottom +
               " Z\" fill=\"#f2efe6\" stroke=\"none\"/>\n";
        svg += "<path d=\"" + curve + "\" fill=\"none\" stroke=\"#d48a1e\" stroke-width=\"2\" stroke-linejoin=\"round\"/>\n";
    }
    // The scale: even, and a few pawn counts on the curve of winning
    // chances; the edges are the mates.
    for (int pawns : {-8, -4, -2, -1, 0, 1, 2, 4, 8}) {
        // The steps shrink away from even: +1 is at about 204.8, +2 at 178.4 and +8 at 93.5.
        const double y = yOfScore(pawns * 100);
        svg += line(Left, y, Left + PlotWidth, y, pawns == 0 ? "#9a9a9a" : "#b8b8b8", pawns == 0 ? 1.2 : 0.5);
        svg += textAt(Left - 6, y + 4, 11, "end", "#333333", (pawns > 0 ? "+" : "") + std::to_string(pawns));
    }
    svg += textAt(Left - 6, Top + 4, 11, "end", "#333333", "#");
    svg += textAt(Left - 6, Top + PlotHeight + 4, 11, "end", "#333333", "#");
    svg += "<rect x=\"" + std::to_string(Left) + "\" y=\"" + std::to_string(Top) + "\" width=\"" +
           std::to_string(PlotWidth) + "\" height=\"" + std::to_string(PlotHeight) +
           "\" fill=\"none\" stroke=\"#666666\" stroke-width=\"1\"/>\n";

    // Move numbers along the axis, about fifteen of them at most.
    const int moves = int((plies + 1) / 2);
    // The interval goes 1, 2, 5, 10, 20 and so on. With 80 moves, 5 would still give 16 numbers,
    // so 10 is taken.
    int every = 1;
    while (moves / every > 15) every = every == 1 ? 2 : every == 2 ? 5 : every * 2;
    for (size_t ply = 0; ply < points; ++ply) {
        // The position after White's move of each numbered move.
        const size_t half = ply + (j.firstSide == Black ? 1 : 0);
        // An odd half means White has just moved. When Black moves first, ply 1 has half 2 and is
        // passed over, and ply 2 has half 3, the next move number.
        if (ply == 0 || half % 2 == 0) continue;
        const int n = j.firstMoveNumber + int(half / 2);
        // White's first move is numbered even off the interval: a game from move 13 with an
        // interval of 5 shows 13, 15, 20.
        if (n % every != 0 && n != j.firstMoveNumber) continue;
        const double x = xOf(ply);
        svg += line(x, Top + PlotHeight, x, Top + PlotHeight + 5, "#444444");
        svg += textAt(x, Top + PlotHeight + 18, 11, "middle", "#333333", std::to_string(n));
    }
    svg += textAt(Left + PlotWidth / 2.0, Height - 10, 12, "middle", "#333333", "move");

    // Mates at the edge, the count at the start of each run of them (not
    // where it would cover the label before it).
    double lastLabel[2] = {-1000.0, -1000.0};
    for (size_t ply = 0; ply < points; ++ply) {
        const int s = whiteScore(j, ply);
        if (std::abs(s) <= MateBound) continue;
        const bool white = s > 0;
        const double x = xOf(ply), y = white ? Top + 3 : Top + PlotHeight - 3;
        svg += circle(x, y, 3, white ? "#ffffff" : "#111111");
        const int before = ply > 0 ? whiteScore(j, ply - 1) : 0;
        // Only the first position of a run gets the count; a mate for the other side starts a new
        // run.
        if (ply > 0 && std::abs(before) > MateBound && (before > 0) == white) continue;
        // Each edge keeps its own last label, and the starting value of -1000 lets the first one
        // through. A run refused here stays without a count, as its later positions stop at the
        // test above.
        if (x - lastLabel[white] < 44) continue;
        lastLabel[white] = x;
        svg += label(x, white ? Top + 20 : Top + PlotHeight - 12, evalText(s), "#888888");
    }

    // The marked moves on the position each led to, the mistakes and
    // blunders named beside them, away from the nearer edge.
    for (size_t i = 0; i + 1 < points && i < j.played.size(); ++i) {
        // A move that could not be judged comes back as Good and gets no mark.
        const Verdict v = judgeMove(j, i, rule).verdict;
        if (v == Verdict::Good) continue;
        const char* colour = v == Verdict::Blunder ? BlunderColour : v == Verdict::Mistake ? MistakeColour : InaccuracyColour;
        const char* mark = v == Verdict::Blunder ? "??" : v == Verdict::Mistake ? "?" : "?!";
        const std::string move = moveNumberText(j, i) + " " + j.playedSan[i] + mark;
        // Move i leads to position i + 1, so the first move's mark sits at ply 1.
        const double x = xOf(i + 1), y = yOfScore(whiteScore(j, i + 1));
        // The tooltip is the only place where an inaccuracy's move is named.
        svg += circle(x, y, v == Verdict::Inaccuracy ? 4 : 5.5, colour, move);
        if (v == Verdict::Inaccuracy) continue;
        svg += label(x, y < Top + PlotHeight / 2.0 ? y + 22 : y - 12, move, colour);
    }

    // The key, in the corner under the plot.
    double kx = Width - Right - 300;
    for (const auto& [colour, name] : {std::pair{InaccuracyColour, "inaccuracy ?!"}, std::pair{MistakeColour, "mistake ?"},
                                       std::pair{BlunderColour, "blunder ??"}}) {
        svg += circle(kx, Height - 14, 5, colour);
        svg += textAt(kx + 9, Height - 10, 11, "start", "#333333", name);
        // The entries start at x 576, 682 and 788, so a longer name needs a wider step.
        kx += 106;
    }
    svg += "</svg>\n";
    return svg;
}

}  // namespace brennik
