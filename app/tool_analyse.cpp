// brennik-tool analyse: games in PGN annotated with the engine's judgement
// of every move, and optionally a picture of each game's evaluation. The
// games are read first; then each is judged in a worker process of its own
// (the engine's state belongs to its process) and written back in the
// order of the input.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/annotation.h"
#include "analysis/evalcurve.h"
#include "analysis/gamejudge.h"
#include "analysis/timeleft.h"
#include "app/tool.h"
#include "game/pgnreader.h"
#include "platform/platform.h"
#include "search/helpers.h"
#include "search/tablebase.h"
#include "shell/tablebases.h"
#include "version.h"

using namespace brennik;

namespace {

// About a second per position on the development machine (see the README).
constexpr int DefaultAnalysisDepth = 7;
constexpr int MaxAnalysisDepth = 40;
constexpr int MaxJobs = 64;

struct Options {
    JudgeSettings judge;
    int jobs = 0;     // 0: one per processor
    int threads = 1;  // search threads of each job
    bool strip = false;
    JudgeRule rule = JudgeRule::WinningChances;
    std::string out, svgDir;
    std::string syzygy;  // folders of endgame tables, empty for none
    std::vector<std::string> files;
};

struct GameReport {
    std::string pgn, svg, messages;
};

Options options;
std::vector<PgnGame> games;

int analyseUsage() {
    std::fprintf(stderr,
                 "usage: brennik-tool analyse [--depth D | --time SECONDS] [--jobs N] [--threads N] [--out FILE.pgn]\n"
                 "                            [--svg DIR] [--strip] [--rule chances|centipawns] [--no-explain]\n"
                 "                            [--syzygy FOLDERS]\n"
                 "                            FILE.pgn...\n");
    return 2;
}

bool readNumber(const char* option, const char* text, long low, long high, int& value) {
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || errno || v < low || v > high) {
        std::fprintf(stderr, "brennik-tool: bad %s \"%s\" (%ld..%ld)\n", option, text, low, high);
        return false;
    }
    value = int(v);
    return true;
}

// Answers 0 when the options are good, else the exit status.
int readOptions(int argc, char** argv) {
    bool depthGiven = false, timeGiven = false;
    options.judge.depth = DefaultAnalysisDepth;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--strip") {
            options.strip = true;
        } else if (a == "--no-explain") {
            options.judge.explain = false;
        } else if (a == "--depth" || a == "--time" || a == "--jobs" || a == "--threads" || a == "--out" || a == "--svg" || a == "--rule" ||
                   a == "--syzygy") {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "brennik-tool: %s needs a value\n", a.c_str());
                return analyseUsage();
            }
            const char* v = argv[++i];
            bool ok = true;
            if (a == "--depth")
                ok = readNumber("--depth", v, 1, MaxAnalysisDepth, options.judge.depth), depthGiven = true;
            else if (a == "--time")
                ok = readNumber("--time", v, 1, 3600, options.judge.seconds), timeGiven = true;
            else if (a == "--jobs")
                ok = readNumber("--jobs", v, 1, MaxJobs, options.jobs);
            else if (a == "--threads")
                ok = readNumber("--threads", v, 1, MaxThreads, options.threads);
            else if (a == "--out")
                options.out = v;
            else if (a == "--syzygy")
                options.syzygy = v;
            else if (a == "--rule") {
                const std::string rule = v;
                ok = rule == "chances" || rule == "centipawns";
                if (!ok) std::fprintf(stderr, "brennik-tool: bad --rule \"%s\" (chances or centipawns)\n", v);
                options.rule = rule == "centipawns" ? JudgeRule::Centipawns : JudgeRule::WinningChances;
                options.judge.rule = options.rule;
            }
            else
                options.svgDir = v;
            if (!ok) return 2;
        } else if (a.size() > 1 && a[0] == '-') {
            std::fprintf(stderr, "brennik-tool: unknown option \"%s\"\n", a.c_str());
            return analyseUsage();
        } else {
            options.files.push_back(a);
        }
    }
    if (depthGiven && timeGiven) {
        std::fprintf(stderr, "brennik-tool: --depth and --time exclude each other\n");
        return analyseUsage();
    }
    if (options.files.empty()) {
        std::fprintf(stderr, "brennik-tool: no PGN file given\n");
        return analyseUsage();
    }
    if (options.jobs == 0) options.jobs = std::min(processorCount(), MaxJobs);
    if (options.syzygy.empty())
        if (const char* env = std::getenv("BRENNIK_TOOL_SYZYGY")) options.syzygy = env;
    // Each job (a worker process, or this one) starts its threads at its
    // first search, after the workers are made: a copied process keeps none
    // of its parent's threads.
    setSearchThreads(options.threads);
    return 0;
}

bool readGames() {
    for (const std::string& name : options.files) {
        FILE* f = std::fopen(name.c_str(), "rb");
        if (!f) {
            std::fprintf(stderr, "brennik-tool: cannot read \"%s\": %s\n", name.c_str(), std::strerror(errno));
            return false;
        }
        PgnReader reader(f);
        PgnGame game;
        const size_t before = games.size();
        // Text with neither tags nor moves (a stray comment, words) is no game.
        while (reader.next(game))
            if (!game.tags.empty() || !game.moves.empty()) games.push_back(game);
        const bool failed = reader.failed();
        std::fclose(f);
        if (failed) {
            std::fprintf(stderr, "brennik-tool: error reading \"%s\"\n", name.c_str());
            return false;
        }
        // An empty file, or one of anything but games, was most likely not
        // the file meant.
        if (games.size() == before) {
            std::fprintf(stderr, "brennik-tool: \"%s\" holds no game\n", name.c_str());
            return false;
        }
    }
    return true;
}

GameReport analyseOne(size_t index, void (*progress)()) {
    const PgnGame& game = games[index];
    const GameJudgement j = judgeGame(game, options.judge, progress);
    AnnotateOptions a;
    a.strip = options.strip;
    a.rule = options.rule;
    a.explain = options.judge.explain;
    a.annotator = std::string("Brennik ") + BrennikVersion;
    const AnnotatedGame annotated = annotateGame(game, j, a);
    GameReport r;
    r.pgn = annotated.pgn;
    if (!options.svgDir.empty()) r.svg = evalCurveSvg(game, j, options.rule);
    const std::string who =
        "game " + std::to_string(index + 1) + " (" + playerName(game, "White") + " - " + playerName(game, "Black") + ")";
    if (!j.stop.empty()) r.messages += "brennik-tool: " + who + ": analysis stopped: " + j.stop + "\n";
    r.messages += who + ": " + annotated.summary + "\n";
    return r;
}

// ---- Weighing the positions for the time left ----

// Before the games are judged, each is judged a few plies shallower and its
// positions are weighed by that search's nodes (see TimeLeft): the time at
// full depth follows those far better than a game's first positions
// foretell the rest. Each game starts from emptied tables, so the
// annotations are those of a run without it. With a time per position
// each takes that time: nothing to weigh.
bool weighing() { return options.judge.seconds == 0 && options.judge.depth > TimeLeft::WeighPlies; }

std::vector<uint32_t> weighGame(size_t index) {
    JudgeSettings shallow = options.judge;
    shallow.depth -= TimeLeft::WeighPlies;
    shallow.explain = false;
    shallow.secondLook = false;
    const GameJudgement j = judgeGame(games[index], shallow);
    std::vector<uint32_t> nodes;
    for (const PositionJudgement& p : j.positions) nodes.push_back(p.nodes);
    return nodes;
}

// ---- Progress on a terminal ----

struct Progress {
    bool shown = false;
    size_t gamesDone = 0, gamesWeighed = 0;
    uint64_t positionsDone = 0, positionsTotal = 0;
    uint32_t start = 0, lastDrawn = 0;
    bool drawn = false;
    int parallel = 1;           // searches running at the same time
    TimeLeft timeLeft{{}};
} progress;

void clearProgress() {
    if (!progress.drawn) return;
    std::fprintf(stderr, "\r%79s\r", "");
    progress.drawn = false;
}

void drawProgress() {
    if (!progress.shown) return;
    const uint32_t now = tickCount();
    if (progress.drawn && now - progress.lastDrawn < 250) return;
    progress.lastDrawn = now;
    // Until the first judgement, or all games are weighed.
    if (weighing() && progress.gamesWeighed < games.size() && progress.positionsDone == 0) {
        std::fprintf(stderr, "\rweighing the positions for the time left: %zu/%zu games  ", progress.gamesWeighed,
                     games.size());
        progress.drawn = true;
        return;
    }
    const double seconds = (now - progress.start) / 1000.0;
    const double rate = seconds > 0 ? progress.positionsDone / seconds : 0.0;
    const double secondsLeft = progress.timeLeft.secondsLeft(progress.parallel);
    const long eta = secondsLeft > 0 ? long(secondsLeft + 0.5) : 0;
    std::fprintf(stderr, "\r%zu/%zu games, %llu/%llu positions, %.1f positions/s, %ld:%02ld left  ", progress.gamesDone,
                 games.size(), (unsigned long long)progress.positionsDone, (unsigned long long)progress.positionsTotal,
                 rate, eta / 60, eta % 60);
    progress.drawn = true;
}

void positionDone(size_t game) {
    ++progress.positionsDone;
    progress.timeLeft.measured(game, tickCount());
    drawProgress();
}

void gameWeighed(size_t game, const std::vector<uint32_t>& nodes) {
    ++progress.gamesWeighed;
    progress.timeLeft.weighed(game, TimeLeft::positionWeights(nodes));
    drawProgress();
}

size_t aloneGame = 0;  // the game judged in this process, without workers

void positionDoneAlone() { positionDone(aloneGame); }

// ---- Writing the reports in the input's order ----

struct Output {
    FILE* pgn = stdout;
    std::vector<GameReport> reports;
    std::vector<char> ready;
    size_t next = 0;
    int status = 0;
    bool broken = false;  // the PGN output cannot be written: no use going on
} output;

void writeReport(size_t index, const GameReport& r) {
    clearProgress();
    if (output.broken) return;
    errno = 0;
    if (std::fwrite(r.pgn.data(), 1, r.pgn.size(), output.pgn) != r.pgn.size() || std::fflush(output.pgn) != 0) {
        // A reader that stopped reading (a pager quit, head) is no error to
        // report: the tool ends quietly.
        if (!outputClosed(errno)) std::fprintf(stderr, "brennik-tool: cannot write the annotated games\n");
        output.broken = true;
        output.status = 1;
        return;
    }
    if (!options.svgDir.empty()) {
        const std::filesystem::path path = std::filesystem::path(options.svgDir) / curveFileName(int(index + 1), games[index]);
        FILE* f = std::fopen(path.string().c_str(), "w");
        const bool ok = f && std::fwrite(r.svg.data(), 1, r.svg.size(), f) == r.svg.size();
        if (f && std::fclose(f) != 0) output.status = 1;
        if (!ok) {
            std::fprintf(stderr, "brennik-tool: cannot write \"%s\"\n", path.string().c_str());
            output.status = 1;
        }
    }
    std::fputs(r.messages.c_str(), stderr);
    drawProgress();
}

void finished(size_t index, GameReport&& r) {
    ++progress.gamesDone;
    progress.timeLeft.finished(index);
    output.reports[index] = std::move(r);
    output.ready[index] = 1;
    while (output.next < games.size() && output.ready[output.next]) {
        writeReport(output.next, output.reports[output.next]);
        output.reports[output.next] = GameReport{};
        ++output.next;
    }
}

// ---- Workers ----

int workerReplies = -1;

// A parent that no longer listens has ended or given up: no use going on.
void positionDoneInWorker() {
    if (!writeAll(workerReplies, "P\n", 2)) std::_Exit(1);
}

// A worker: game numbers in, one "P" line per position and then the report
// ("R index pgn svg messages" with the three lengths, then the bytes) out;
// or "W" and a game number in, and the game's weights out.
int workerBody(int requests, int replies) {
    workerReplies = replies;
    std::string in;
    char buffer[256];
    for (;;) {
        size_t end;
        while ((end = in.find('\n')) == std::string::npos) {
            const long n = readSome(requests, buffer, sizeof buffer);
            if (n <= 0) return 0;
            in.append(buffer, size_t(n));
        }
        const bool weigh = in[0] == 'W';
        const long index = std::strtol(in.c_str() + (weigh ? 1 : 0), nullptr, 10);
        in.erase(0, end + 1);
        if (index < 0 || size_t(index) >= games.size()) return 1;
        if (weigh) {
            // "W index count nodes...": the weighing search's nodes of each position.
            const std::vector<uint32_t> nodes = weighGame(size_t(index));
            std::string line = "W " + std::to_string(index) + " " + std::to_string(nodes.size());
            for (uint32_t n : nodes) line += " " + std::to_string(n);
            line += "\n";
            if (!writeAll(replies, line.data(), line.size())) return 1;
            continue;
        }
        const GameReport r = analyseOne(size_t(index), positionDoneInWorker);
        const std::string head = "R " + std::to_string(index) + " " + std::to_string(r.pgn.size()) + " " +
                                 std::to_string(r.svg.size()) + " " + std::to_string(r.messages.size()) + "\n";
        if (!writeAll(replies, head.data(), head.size()) || !writeAll(replies, r.pgn.data(), r.pgn.size()) ||
            !writeAll(replies, r.svg.data(), r.svg.size()) || !writeAll(replies, r.messages.data(), r.messages.size()))
            return 1;
    }
}

struct WorkerState {
    Worker w;
    std::string in;
    long game = -1;  // the game it has, -1 for none
};

size_t nextWeighed = 0;  // the next game to weigh

void giveGame(WorkerState& ws, size_t& next) {
    ws.game = -1;
    if (output.broken) next = games.size();
    if (weighing() && nextWeighed < games.size() && next < games.size()) {
        const std::string line = "W" + std::to_string(nextWeighed++) + "\n";
        if (!writeAll(ws.w.requests, line.data(), line.size())) endWorker(ws.w);
        return;
    }
    if (next >= games.size()) {
        endWorker(ws.w);
        return;
    }
    const std::string line = std::to_string(next) + "\n";
    if (!writeAll(ws.w.requests, line.data(), line.size())) {
        endWorker(ws.w);
        return;
    }
    progress.timeLeft.started(next, tickCount());
    ws.game = long(next++);
}

// Takes the complete messages off the front of the worker's input.
void readMessages(WorkerState& ws, size_t& next) {
    for (;;) {
        if (ws.in.compare(0, 2, "P\n") == 0) {
            ws.in.erase(0, 2);
            if (ws.game >= 0) positionDone(size_t(ws.game));
            continue;
        }
        const size_t end = ws.in.find('\n');
        if (!ws.in.empty() && ws.in[0] == 'W' && end != std::string::npos) {
            std::istringstream line(ws.in.substr(1, end - 1));
            ws.in.erase(0, end + 1);
            size_t index = 0, count = 0;
            std::vector<uint32_t> nodes;
            uint32_t n = 0;
            if (line >> index >> count)
                while (nodes.size() < count && line >> n) nodes.push_back(n);
            if (nodes.size() == count && index < games.size()) gameWeighed(index, nodes);
            giveGame(ws, next);
            continue;
        }
        if (ws.in.empty() || ws.in[0] != 'R' || end == std::string::npos) return;
        unsigned long index = 0, sizes[3] = {0, 0, 0};
        if (std::sscanf(ws.in.c_str(), "R %lu %lu %lu %lu", &index, &sizes[0], &sizes[1], &sizes[2]) != 4) return;
        const size_t need = end + 1 + sizes[0] + sizes[1] + sizes[2];
        if (ws.in.size() < need) return;
        GameReport r;
        size_t at = end + 1;
        r.pgn = ws.in.substr(at, sizes[0]);
        r.svg = ws.in.substr(at += sizes[0], sizes[1]);
        r.messages = ws.in.substr(at += sizes[1], sizes[2]);
        ws.in.erase(0, need);
        if (index < games.size()) finished(index, std::move(r));
        giveGame(ws, next);
    }
}

// Judges the games from next on in worker processes; answers where it
// stopped (all games, unless no worker could be started or all were lost).
size_t runWorkers(size_t next) {
    std::vector<WorkerState> workers;
    const size_t wanted = std::min<size_t>(size_t(options.jobs), games.size() - next);
    for (size_t k = 0; k < wanted; ++k) {
        WorkerState ws;
        if (!startWorker(workerBody, ws.w)) break;
        workers.push_back(ws);
    }
    progress.parallel = int(workers.size());
    for (WorkerState& ws : workers) giveGame(ws, next);
    std::vector<Worker> live(workers.size());
    for (;;) {
        for (size_t k = 0; k < workers.size(); ++k) live[k] = workers[k].w;
        bool any = false;
        for (const WorkerState& ws : workers) any = any || ws.w.replies >= 0;
        if (!any) break;
        const int k = awaitReply(live.data(), int(live.size()));
        if (k < 0) break;
        WorkerState& ws = workers[size_t(k)];
        char buffer[65536];
        const long n = readSome(ws.w.replies, buffer, sizeof buffer);
        if (n > 0) {
            ws.in.append(buffer, size_t(n));
            readMessages(ws, next);
            if (output.broken) break;
            continue;
        }
        if (ws.game >= 0) {
            std::fprintf(stderr, "brennik-tool: the worker analysing game %ld ended unexpectedly\n", ws.game + 1);
            output.status = 1;
            finished(size_t(ws.game), GameReport{});  // nothing to write for it
        }
        ws.game = -1;
        endWorker(ws.w);
    }
    // A worker still busy with a game is not waited for: its game is no
    // longer wanted (the output is gone, or waiting failed).
    for (WorkerState& ws : workers)
        if (ws.game >= 0)
            stopWorker(ws.w);
        else if (ws.w.process >= 0)
            endWorker(ws.w);
    return output.broken ? games.size() : next;
}

}  // namespace

int runAnalyse(int argc, char** argv) {
    keepOnBrokenOutput();
    if (int status = readOptions(argc, argv)) return status;
    if (!readGames()) return 2;
    if (!options.svgDir.empty()) {
        std::error_code e;
        std::filesystem::create_directories(options.svgDir, e);
        if (!std::filesystem::is_directory(options.svgDir, e)) {
            std::fprintf(stderr, "brennik-tool: cannot make the folder \"%s\"\n", options.svgDir.c_str());
            return 2;
        }
    }
    if (!options.out.empty()) {
        output.pgn = std::fopen(options.out.c_str(), "w");
        if (!output.pgn) {
            std::fprintf(stderr, "brennik-tool: cannot write \"%s\": %s\n", options.out.c_str(), std::strerror(errno));
            return 2;
        }
    }
    if (!prepareJudging()) {
        std::fprintf(stderr, "brennik-tool: out of memory\n");
        return 2;
    }
    // Positions within the tables are judged by them: the root keeps only
    // the moves of the best result and scores it as the tables do, so that
    // a move from a win to a draw loses the whole score.
    if (!options.syzygy.empty()) {
        if (!tablebasesBuiltIn()) {
            std::fprintf(stderr, "brennik-tool: this build has no Syzygy tables\n");
            return 2;
        }
        setTablebasePath(options.syzygy, [](const std::string& line) {
            if (line.find(" loaded") == std::string::npos) std::fprintf(stderr, "brennik-tool: %s\n", line.c_str());
        });
    }
    output.reports.resize(games.size());
    output.ready.assign(games.size(), 0);
    progress.shown = errorIsTerminal();
    progress.start = tickCount();
    std::vector<size_t> positions;
    for (const PgnGame& g : games) positions.push_back(g.moves.size() + 1);
    for (size_t n : positions) progress.positionsTotal += n;
    progress.timeLeft = TimeLeft(positions);
    drawProgress();

    size_t next = 0;
    if (options.jobs > 1) next = runWorkers(next);
    // Alone: one worker asked for, none to be had, or all lost.
    progress.parallel = 1;
    for (; weighing() && nextWeighed < games.size(); ++nextWeighed) gameWeighed(nextWeighed, weighGame(nextWeighed));
    for (; next < games.size() && !output.broken; ++next) {
        aloneGame = next;
        progress.timeLeft.started(next, tickCount());
        finished(next, analyseOne(next, positionDoneAlone));
    }
    clearProgress();
    if (output.pgn != stdout && std::fclose(output.pgn) != 0) output.status = 1;
    if (output.broken) std::_Exit(output.status);  // nothing more to flush into a closed output
    return output.status;
}
