// SVG 1.1 with nothing but rectangles, lines, a path, circles and text in
// plain attributes, so that browsers and librsvg alike draw it the same.
#include "analysis/evalcurve.h"

#include <algorithm>
#include <cstdio>

#include "board/score.h"

namespace brennik {

namespace {

constexpr int Width = 900, Height = 420;
constexpr int Left = 56, Right = 20, Top = 58, Bottom = 52;
constexpr int PlotWidth = Width - Left - Right, PlotHeight = Height - Top - Bottom;

std::string number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

// Pawns for White, clamped; mates at the clamp.
double curveValue(int whiteScore) {
    const double limit = CurveClampPawns;
    if (whiteScore > MateBound) return limit;
    if (whiteScore < -MateBound) return -limit;
    return std::clamp(whiteScore / 100.0, -limit, limit);
}

double yOf(double pawns) { return Top + PlotHeight / 2.0 - pawns * (PlotHeight / 2.0) / CurveClampPawns; }

// Length of one UTF-8 sequence starting at s[i] that is valid, else 0.
size_t utf8Length(const std::string& s, size_t i) {
    const auto b = [&](size_t k) { return uint8_t(s[k]); };
    const uint8_t c = b(i);
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k)
        if ((b(i + k) >> 6) != 2) return 0;
    if (n == 2 && c < 0xC2) return 0;                                   // overlong
    if (n == 3 && c == 0xE0 && b(i + 1) < 0xA0) return 0;               // overlong
    if (n == 3 && c == 0xED && b(i + 1) >= 0xA0) return 0;              // surrogates
    if (n == 4 && (c > 0xF4 || (c == 0xF0 && b(i + 1) < 0x90) || (c == 0xF4 && b(i + 1) >= 0x90))) return 0;
    return n;
}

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
    return out.empty() ? "unknown" : out;
}

}  // namespace

std::string xmlText(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const size_t n = utf8Length(text, i);
        const uint8_t c = uint8_t(text[i]);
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
        i += n;
    }
    return out;
}

std::string curveFileName(int n, const PgnGame& game) {
    char num[16];
    std::snprintf(num, sizeof num, "%03d", n);
    return std::string(num) + "-" + nameFor(game.tag("White")) + "-" + nameFor(game.tag("Black")) + ".svg";
}

std::string evalCurveSvg(const PgnGame& game, const GameJudgement& j) {
    const size_t points = j.positions.size();  // positions 0..plies
    const size_t plies = points > 0 ? points - 1 : 0;
    const double step = plies > 0 ? double(PlotWidth) / double(plies) : 0.0;
    auto xOf = [&](size_t ply) { return Left + step * double(ply); };

    std::string svg;
    svg += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" + std::to_string(Width) +
           "\" height=\"" + std::to_string(Height) + "\" viewBox=\"0 0 " + std::to_string(Width) + " " +
           std::to_string(Height) + "\" font-family=\"DejaVu Sans, Verdana, Arial, sans-serif\">\n";
    const std::string white = game.tag("White").empty() ? "?" : game.tag("White");
    const std::string black = game.tag("Black").empty() ? "?" : game.tag("Black");
    const std::string title = white + " \u2013 " + black + "  " + resultOf(game);
    std::string event = game.tag("Event");
    if (!game.tag("Date").empty() && game.tag("Date") != "????.??.??") event += (event.empty() ? "" : ", ") + game.tag("Date");
    svg += "<title>" + xmlText(title) + "</title>\n";
    svg += "<rect x=\"0\" y=\"0\" width=\"" + std::to_string(Width) + "\" height=\"" + std::to_string(Height) +
           "\" fill=\"#ffffff\"/>\n";
    svg += "<text x=\"" + std::to_string(Width / 2) + "\" y=\"24\" font-size=\"18\" text-anchor=\"middle\" fill=\"#111111\">" +
           xmlText(title) + "</text>\n";
    svg += "<text x=\"" + std::to_string(Width / 2) + "\" y=\"44\" font-size=\"13\" text-anchor=\"middle\" fill=\"#555555\">" +
           xmlText(event) + "</text>\n";

    // The plot: Black's half shaded, White's half light, lines every 2.5 pawns.
    const double zero = yOf(0);
    svg += "<rect x=\"" + std::to_string(Left) + "\" y=\"" + std::to_string(Top) + "\" width=\"" +
           std::to_string(PlotWidth) + "\" height=\"" + std::to_string(PlotHeight) +
           "\" fill=\"#f7f7f2\" stroke=\"#888888\" stroke-width=\"1\"/>\n";
    for (int p = -CurveClampPawns; p <= CurveClampPawns; p += 5) {
        const double y = yOf(p);
        svg += "<line x1=\"" + std::to_string(Left) + "\" y1=\"" + number(y) + "\" x2=\"" + std::to_string(Left + PlotWidth) +
               "\" y2=\"" + number(y) + "\" stroke=\"" + (p == 0 ? "#444444" : "#d0d0d0") + "\" stroke-width=\"1\"/>\n";
        svg += "<text x=\"" + std::to_string(Left - 6) + "\" y=\"" + number(y + 4) +
               "\" font-size=\"11\" text-anchor=\"end\" fill=\"#333333\">" + (p > 0 ? "+" : "") + std::to_string(p) +
               "</text>\n";
    }

    // Move numbers along the axis, about fifteen of them at most.
    const int moves = int((plies + 1) / 2);
    int every = 1;
    while (moves / every > 15) every = every == 1 ? 2 : every == 2 ? 5 : every * 2;
    for (size_t ply = 0; ply < points; ++ply) {
        // The position after White's move of each numbered move.
        const size_t half = ply + (j.firstSide == Black ? 1 : 0);
        if (ply == 0 || half % 2 == 0) continue;
        const int n = j.firstMoveNumber + int(half / 2);
        if (n % every != 0 && n != j.firstMoveNumber) continue;
        const double x = xOf(ply);
        svg += "<line x1=\"" + number(x) + "\" y1=\"" + std::to_string(Top + PlotHeight) + "\" x2=\"" + number(x) +
               "\" y2=\"" + std::to_string(Top + PlotHeight + 5) + "\" stroke=\"#444444\" stroke-width=\"1\"/>\n";
        svg += "<text x=\"" + number(x) + "\" y=\"" + std::to_string(Top + PlotHeight + 18) +
               "\" font-size=\"11\" text-anchor=\"middle\" fill=\"#333333\">" + std::to_string(n) + "</text>\n";
    }
    svg += "<text x=\"" + std::to_string(Left + PlotWidth / 2) + "\" y=\"" + std::to_string(Height - 10) +
           "\" font-size=\"12\" text-anchor=\"middle\" fill=\"#333333\">move</text>\n";

    if (points > 0) {
        // White's advantage as an area over the zero line, and the curve.
        std::string line;
        for (size_t ply = 0; ply < points; ++ply)
            line += (ply == 0 ? "M" : " L") + number(xOf(ply)) + " " + number(yOf(curveValue(whiteScore(j, ply))));
        const std::string area = line + " L" + number(xOf(plies)) + " " + number(zero) + " L" + number(xOf(0)) + " " +
                                 number(zero) + " Z";
        svg += "<path d=\"" + area + "\" fill=\"#8aa6c1\" fill-opacity=\"0.35\" stroke=\"none\"/>\n";
        svg += "<path d=\"" + line + "\" fill=\"none\" stroke=\"#1f3b57\" stroke-width=\"2\" stroke-linejoin=\"round\"/>\n";

        // The mistakes and blunders, on the position the move led to.
        for (size_t i = 0; i + 1 < points && i < j.played.size(); ++i) {
            const Verdict v = judgeMove(j, i).verdict;
            if (v != Verdict::Mistake && v != Verdict::Blunder) continue;
            const bool blunder = v == Verdict::Blunder;
            svg += "<circle cx=\"" + number(xOf(i + 1)) + "\" cy=\"" + number(yOf(curveValue(whiteScore(j, i + 1)))) +
                   "\" r=\"" + (blunder ? "6" : "5") + "\" fill=\"" + (blunder ? "#d62728" : "#ff9f1c") +
                   "\" stroke=\"#222222\" stroke-width=\"1\"><title>" +
                   xmlText(moveNumberText(j, i) + " " + j.playedSan[i] + (blunder ? "??" : "?")) +
                   "</title></circle>\n";
        }
    }

    // The key.
    const int ky = Top - 10;
    svg += "<circle cx=\"" + std::to_string(Width - 190) + "\" cy=\"" + std::to_string(ky) +
           "\" r=\"5\" fill=\"#ff9f1c\" stroke=\"#222222\" stroke-width=\"1\"/>\n";
    svg += "<text x=\"" + std::to_string(Width - 180) + "\" y=\"" + std::to_string(ky + 4) +
           "\" font-size=\"11\" fill=\"#333333\">mistake</text>\n";
    svg += "<circle cx=\"" + std::to_string(Width - 120) + "\" cy=\"" + std::to_string(ky) +
           "\" r=\"6\" fill=\"#d62728\" stroke=\"#222222\" stroke-width=\"1\"/>\n";
    svg += "<text x=\"" + std::to_string(Width - 110) + "\" y=\"" + std::to_string(ky + 4) +
           "\" font-size=\"11\" fill=\"#333333\">blunder</text>\n";
    svg += "<text x=\"" + std::to_string(Left) + "\" y=\"" + std::to_string(ky + 4) +
           "\" font-size=\"11\" fill=\"#333333\">pawns for White</text>\n";
    svg += "</svg>\n";
    return svg;
}

}  // namespace brennik
