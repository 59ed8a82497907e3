// The endgame tables' folders as the session's setting (shell/tablebases.h).
#include "shell/tablebases.h"

#include "search/tablebase.h"

namespace brennik {

namespace {

std::string currentPath = "<empty>";

}  // namespace

const std::string& tablebasePath() { return currentPath; }

void setTablebasePath(const std::string& paths, void (*say)(const std::string& line)) {
    std::string p = paths;
    while (!p.empty() && (p.back() == ' ' || p.back() == '\r' || p.back() == '\n')) p.pop_back();
    while (!p.empty() && p.front() == ' ') p.erase(0, 1);
    if (p.empty()) p = "<empty>";
    currentPath = p;
    const TablebaseLoad load = loadTablebases(p == "<empty>" ? std::string() : p);
    for (const std::string& problem : load.problems) say("Syzygy: " + problem);
    if (load.tables > 0)
        say("Syzygy: " + std::to_string(load.tables) + " tables of up to " + std::to_string(load.pieces) +
            " pieces loaded");
}

}  // namespace brennik
