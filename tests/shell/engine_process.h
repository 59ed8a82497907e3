// Runs the built engine as a GUI would: a fresh working directory, lines on
// standard input, everything it prints collected, a time limit after which
// it is killed (so a hang fails the test instead of blocking the run).
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace brennik::test {

// A temporary directory removed again with its contents.
class TempDir {
public:
    TempDir() {
        std::string templ = (std::filesystem::temp_directory_path() / "brennik-XXXXXX").string();
        std::vector<char> buf(templ.begin(), templ.end());
        buf.push_back('\0');
        if (mkdtemp(buf.data())) path_ = buf.data();
    }
    ~TempDir() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

    bool exists(const std::string& name) const { return std::filesystem::exists(path_ / name); }
    std::string read(const std::string& name) const {
        std::ifstream in(path_ / name, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void write(const std::string& name, const std::string& text) const {
        std::ofstream out(path_ / name, std::ios::binary);
        out << text;
    }

private:
    std::filesystem::path path_;
};

// In a forked child: replaces the process with program and its arguments;
// exits with 127 when that fails.
[[noreturn]] inline void execProgram(const std::string& program, const std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
}

struct EngineRun {
    std::string out;      // standard output
    std::string err;      // standard error
    int status = -1;      // exit status, or -1 when it did not exit normally
    bool timedOut = false;
};

// Starts program in dir with args, writes input to its standard input and
// closes it (unless keepInputOpen), and collects the output until the
// process ends or timeoutSeconds pass. addressSpaceLimit (bytes, 0 for none)
// makes large allocations fail.
inline EngineRun runProgram(const std::string& program, const std::filesystem::path& dir,
                            const std::vector<std::string>& args, const std::string& input,
                            double timeoutSeconds = 30, bool keepInputOpen = false,
                            size_t addressSpaceLimit = 0) {
    EngineRun run;
    int in[2], out[2], err[2];
    if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) return run;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
        if (chdir(dir.c_str()) != 0) _exit(127);
        if (addressSpaceLimit) {
            rlimit lim{addressSpaceLimit, addressSpaceLimit};
            setrlimit(RLIMIT_AS, &lim);
        }
        execProgram(program, args);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    signal(SIGPIPE, SIG_IGN);
    fcntl(in[1], F_SETFL, O_NONBLOCK);

    size_t written = 0;
    int inFd = in[1];
    if (input.empty() && !keepInputOpen) {
        close(inFd);
        inFd = -1;
    }
    bool outOpen = true, errOpen = true;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(long(timeoutSeconds * 1000));
    char buf[4096];
    while (outOpen || errOpen) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            run.timedOut = true;
            kill(pid, SIGKILL);
            break;
        }
        pollfd fds[3];
        int n = 0;
        int outIdx = -1, errIdx = -1, inIdx = -1;
        if (outOpen) fds[outIdx = n++] = {out[0], POLLIN, 0};
        if (errOpen) fds[errIdx = n++] = {err[0], POLLIN, 0};
        if (inFd >= 0 && written < input.size()) fds[inIdx = n++] = {inFd, POLLOUT, 0};
        if (poll(fds, nfds_t(n), int(left.count())) < 0) continue;
        if (inIdx >= 0 && fds[inIdx].revents) {
            ssize_t w = write(inFd, input.data() + written, input.size() - written);
            if (w > 0) written += size_t(w);
            if (w < 0 && errno != EAGAIN) written = input.size();
            if (written >= input.size() && !keepInputOpen) {
                close(inFd);
                inFd = -1;
            }
        }
        if (outIdx >= 0 && fds[outIdx].revents) {
            ssize_t r = read(out[0], buf, sizeof buf);
            if (r > 0) run.out.append(buf, size_t(r));
            else outOpen = false;
        }
        if (errIdx >= 0 && fds[errIdx].revents) {
            ssize_t r = read(err[0], buf, sizeof buf);
            if (r > 0) run.err.append(buf, size_t(r));
            else errOpen = false;
        }
    }
    if (inFd >= 0) close(inFd);
    close(out[0]);
    close(err[0]);
    int st = 0;
    waitpid(pid, &st, 0);
    if (!run.timedOut && WIFEXITED(st)) run.status = WEXITSTATUS(st);
    return run;
}

// The engine under test.
inline EngineRun runEngine(const std::filesystem::path& dir, const std::string& input,
                           const std::vector<std::string>& args = {}, double timeoutSeconds = 30) {
    return runProgram(BRENNIK_ENGINE_PATH, dir, args, input, timeoutSeconds);
}

// The default configuration with some lines replaced (1-based line number).
inline std::string configWith(std::vector<std::pair<int, std::string>> changes) {
    std::vector<std::string> lines = {
        "HASHSIZE [2 - 384 MB]=2",       "SELECTIVITY [0..4]=1",
        "COMBINATION [ON or OFF]=OFF",   "CHESS KNOWLEDGE [ON or OFF]=ON",
        "-----------------------------", "BOOK [ON or OFF]=ON",
        "LEARNING [ON or OFF]=ON",       "LOG-FILE [ON or OFF]=OFF",
    };
    for (auto& [n, text] : changes) lines[size_t(n - 1)] = text;
    std::string s;
    for (auto& l : lines) s += l + "\n";
    return s;
}

// A folder the engine runs in as a GUI starts it: brennik.ini with learning
// off (a test's games teach the next nothing) and the given lines changed.
struct EngineFolder {
    TempDir dir;
    explicit EngineFolder(std::vector<std::pair<int, std::string>> config = {}) {
        config.insert(config.begin(), {7, "LEARNING [ON or OFF]=OFF"});
        dir.write("brennik.ini", configWith(config));
    }
    EngineRun run(const std::string& input, const std::vector<std::string>& args = {}, double seconds = 120) const {
        return runEngine(dir.path(), input, args, seconds);
    }
};

// A folder for a game with the book: learning off, the book built by the
// tool from the given PGN texts. Answers the tool's run.
inline EngineRun prepareBookFolder(const TempDir& dir, const std::vector<const char*>& pgnTexts) {
    dir.write("brennik.ini", configWith({{7, "LEARNING [ON or OFF]=OFF"}}));
    std::vector<std::string> args = {"book", "build"};
    for (size_t i = 0; i < pgnTexts.size(); ++i) {
        args.push_back("games" + std::to_string(i) + ".pgn");
        dir.write(args.back(), pgnTexts[i]);
    }
    return runProgram(BRENNIK_TOOL_PATH, dir.path(), args, "");
}

// Splits output into lines (without their line feeds).
inline std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

}  // namespace brennik::test
