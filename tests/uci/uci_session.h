// A UCI conversation with the running engine, as a UCI GUI holds it: the
// first line "uci", then commands, waiting for "readyok" and "bestmove".
#pragma once

#include <regex>
#include <string>
#include <vector>

#include "shell/engine_process.h"
#include "shell/play_session.h"

namespace brennik::test {

// One "info ... score ..." line taken apart.
struct InfoLine {
    int depth = 0;
    int seldepth = 0;
    std::string score;  // "cp 31" or "mate -2"
    long time = -1;
    long long nodes = -1;
    int hashfull = -1;
    std::string pv;
};

inline std::vector<InfoLine> infoLines(const std::string& text) {
    std::vector<InfoLine> lines;
    const std::regex re(
        R"((^|\n)info depth (\d+) seldepth (\d+) score ((?:cp|mate) -?\d+)(?: (?:upper|lower)bound)? time (\d+) nodes (\d+) nps \d+ hashfull (\d+)(?: pv ([^\n]*))?)");
    for (std::sregex_iterator it(text.begin(), text.end(), re), end; it != end; ++it) {
        InfoLine l;
        l.depth = std::stoi((*it)[2]);
        l.seldepth = std::stoi((*it)[3]);
        l.score = (*it)[4];
        l.time = std::stol((*it)[5]);
        l.nodes = std::stoll((*it)[6]);
        l.hashfull = std::stoi((*it)[7]);
        l.pv = (*it)[8];
        lines.push_back(l);
    }
    return lines;
}

class UciSession : public PlaySession {
public:
    explicit UciSession(const std::filesystem::path& dir) : PlaySession(dir) {
        send("uci\n");
        identified = sees("uciok\n", 30);
    }

    // Sends lines and waits for the engine to have read them all.
    bool ready(const std::string& lines = "") {
        send(lines + "isready\n");
        return sees("(^|\n)readyok\n", 30);
    }

    // The output up to and including the next "bestmove" line; the move in
    // `best`, the ponder move in `ponder`. Empty when none came in time.
    std::string untilBestMove(double seconds = 60) {
        std::smatch m = waitFor(R"((^|\n)bestmove (\S+)(?: ponder (\S+))?\n)", seconds);
        if (m.empty()) {
            best = ponder = "";
            return "";
        }
        best = m.str(2);
        ponder = m.str(3);
        return m.prefix().str() + m.str(0);
    }

    // Sends the position and "go" and answers the output up to "bestmove".
    std::string search(const std::string& position, const std::string& go, double seconds = 120) {
        send(position + "\n" + go + "\n");
        return untilBestMove(seconds);
    }

    // Ends the conversation; answers the exit status.
    int quit() {
        send("quit\n");
        return finish();
    }

    bool identified = false;
    std::string best, ponder;
};

}  // namespace brennik::test
