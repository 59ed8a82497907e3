// The UCI face's endgame-table options: SyzygyPath, SyzygyProbeDepth,
// Syzygy50MoveRule and SyzygyProbeLimit, offered only when the build has
// the tables. A value out of range or no boolean is answered with "info
// string" and changes nothing.
#include <cstdlib>
#include <cstring>
#include <string>

#include "search/tablebase.h"
#include "shell/tablebases.h"
#include "uci/face.h"

namespace brennik {

namespace {

// Has the shape setTablebasePath takes for its messages. The text goes in as an argument to "%s",
// so a percent sign in a path is printed as it is.
void sayInfo(const std::string& line) { uciSay("info string %s", line.c_str()); }

// The text after " value " of a setoption line, as the GUI sent it.
std::string valueText(const char* line) {
    // Searches the raw line, not the tokens, so a path with blanks inside stays whole. The first
    // match counts: a later " value " belongs to the text.
    const char* at = std::strstr(line, " value ");
    if (!at) return "";
    std::string v = at + 7;
    while (!v.empty() && (v.back() == ' ' || v.back() == '\r' || v.back() == '\n')) v.pop_back();
    while (!v.empty() && v.front() == ' ') v.erase(0, 1);
    return v;
}

bool wholeNumber(const std::string& text, int lo, int hi, int& out) {
    // Nine digits at most keep the number within int for atoi; signs and inner blanks are refused
    // too.
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    // Written even when out of range, so callers must test the answer before they use it.
    out = std::atoi(text.c_str());
    return out >= lo && out <= hi;
}

}  // namespace

// The defaults shown are the current settings. The ranges are repeated in uciTablebaseSetOption
// and must change together.
void uciTablebaseOptions() {
    if (!tablebasesBuiltIn()) return;
    const TablebaseSettings& s = tablebaseSettings;
    uciSay("option name SyzygyPath type string default %s", tablebasePath().c_str());
    uciSay("option name SyzygyProbeDepth type spin default %d min 1 max 100", s.probeDepth);
    uciSay("option name Syzygy50MoveRule type check default %s", s.rule50 ? "true" : "false");
    uciSay("option name SyzygyProbeLimit type spin default %d min 0 max 7", s.probeLimit);
}

// Answers whether the name is one of these options, not whether the value was taken: a refused
// value still gives true, which keeps uciSetOption from adding "unknown option".
bool uciTablebaseSetOption(const char* name, const char* line) {
    if (!tablebasesBuiltIn()) return false;
    auto same = [&](const char* option) { return sameWord(name, option); };
    const std::string value = valueText(line);
    int v = 0;
    if (same("SyzygyPath")) {
        setTablebasePath(value, sayInfo);
    } else if (same("SyzygyProbeDepth") || same("SyzygyProbeLimit")) {
        const bool depth = same("SyzygyProbeDepth");
        // Depth 0 is refused, while limit 0 is accepted.
        const int lo = depth ? 1 : 0, hi = depth ? 100 : 7;
        if (!wholeNumber(value, lo, hi, v)) {
            uciSay("info string setoption: %s takes a whole number from %d to %d, not %s", depth ? "SyzygyProbeDepth" : "SyzygyProbeLimit",
                   lo, hi, value.c_str());
        } else if (depth) {
            tablebaseSettings.probeDepth = v;
        } else {
            tablebaseSettings.probeLimit = v;
        }
    } else if (same("Syzygy50MoveRule")) {
        if (sameWord(value.c_str(), "true") || sameWord(value.c_str(), "false"))
            tablebaseSettings.rule50 = sameWord(value.c_str(), "true");
        else
            uciSay("info string setoption: Syzygy50MoveRule takes true or false, not %s", value.c_str());
    } else {
        return false;
    }
    return true;
}

}  // namespace brennik
