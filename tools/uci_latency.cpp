// Measures how quickly the engine answers a UCI GUI while it searches: the
// time from "isready" to "readyok" during an infinite search, and from
// "stop" to "bestmove". Prints the median and the worst of each. A helper
// for the performance report, not a test: the times depend on the machine.
//
//   g++ -std=c++20 -O2 -o /tmp/uci_latency tools/uci_latency.cpp
//   /tmp/uci_latency build/release/brennik [tries] [stops] [threads]
//
// The engine runs in a fresh temporary folder (its first start there
// writes brennik.ini, so it is started twice).
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Engine {
    pid_t pid = -1;
    int to = -1, from = -1;
    std::string pending;

    bool start(const char* program, const char* dir) {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) return false;
        pid = fork();
        if (pid == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            close(in[1]);
            close(out[0]);
            if (chdir(dir) != 0) _exit(127);
            execl(program, program, static_cast<char*>(nullptr));
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        to = in[1];
        from = out[0];
        return pid > 0;
    }
    void send(const std::string& s) {
        if (write(to, s.data(), s.size()) != ssize_t(s.size())) std::perror("write");
    }
    // Reads until a line starting with prefix has arrived; false at a
    // 10 s deadline or the end of output.
    bool waitLine(const std::string& prefix) {
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        for (;;) {
            for (size_t at = 0;;) {
                const size_t lf = pending.find('\n', at);
                if (lf == std::string::npos) {
                    pending.erase(0, at);
                    break;
                }
                if (pending.compare(at, prefix.size(), prefix) == 0) {
                    pending.erase(0, lf + 1);
                    return true;
                }
                at = lf + 1;
            }
            const int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
            if (left <= 0) return false;
            pollfd fd{from, POLLIN, 0};
            if (poll(&fd, 1, left) <= 0) return false;
            char buf[4096];
            const ssize_t n = read(from, buf, sizeof buf);
            if (n <= 0) return false;
            pending.append(buf, size_t(n));
        }
    }
    void end() {
        send("quit\n");
        close(to);
        waitpid(pid, nullptr, 0);
        close(from);
    }
};

int fail(const char* what) {
    std::fprintf(stderr, "uci_latency: no %s from the engine\n", what);
    return 1;
}

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

void report(const char* what, std::vector<double> v) {
    std::sort(v.begin(), v.end());
    std::printf("%s: %zu tries, median %.2f ms, worst %.2f ms\n", what, v.size(), v[v.size() / 2], v.back());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s ENGINE [isready-tries] [stops] [threads]\n", argv[0]);
        return 2;
    }
    const int tries = argc > 2 ? std::atoi(argv[2]) : 100;
    const int stops = argc > 3 ? std::atoi(argv[3]) : 20;
    const int threads = argc > 4 ? std::atoi(argv[4]) : 1;
    signal(SIGPIPE, SIG_IGN);
    // The engine starts in another folder: its path must not be relative.
    char* program = realpath(argv[1], nullptr);
    if (!program) return fail("program at that path");
    char dir[] = "/tmp/uci-latency-XXXXXX";
    if (!mkdtemp(dir)) return 1;
    {
        Engine first;  // writes brennik.ini and ends
        if (!first.start(program, dir)) return 1;
        close(first.to);
        waitpid(first.pid, nullptr, 0);
        close(first.from);
    }
    Engine e;
    if (!e.start(program, dir)) return 1;
    e.send("uci\n");
    if (!e.waitLine("uciok")) return fail("uciok");
    if (threads > 1) e.send("setoption name Threads value " + std::to_string(threads) + "\n");

    std::vector<double> ready, stopped;
    e.send("position startpos moves e2e4 e7e5\ngo infinite\n");
    if (!e.waitLine("info depth")) return fail("info line");
    for (int i = 0; i < tries; ++i) {
        usleep(useconds_t(10000 + std::rand() % 40000));
        const auto t = Clock::now();
        e.send("isready\n");
        if (!e.waitLine("readyok")) return fail("readyok");
        ready.push_back(msSince(t));
    }
    e.send("stop\n");
    if (!e.waitLine("bestmove")) return fail("bestmove");
    for (int i = 0; i < stops; ++i) {
        e.send("position startpos moves d2d4 d7d5\ngo infinite\n");
        if (!e.waitLine("info depth")) return fail("info line");
        usleep(useconds_t(200000 + std::rand() % 600000));
        const auto t = Clock::now();
        e.send("stop\n");
        if (!e.waitLine("bestmove")) return fail("bestmove");
        stopped.push_back(msSince(t));
    }
    e.end();
    report("isready -> readyok during a search", ready);
    report("stop -> bestmove", stopped);
    std::system((std::string("rm -rf ") + dir).c_str());
    return 0;
}
