// A conversation with the running engine, line by line, as a GUI holds it:
// send a line, wait until the output shows what the next step needs, send
// the next. Every wait has a deadline, so a hang fails the test.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <regex>
#include <string>
#include <vector>

#include "shell/engine_process.h"

namespace brennik::test {

class PlaySession {
public:
    PlaySession(const std::filesystem::path& dir, const std::vector<std::string>& args = {}) {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            int devNull = open("/dev/null", O_WRONLY);
            if (devNull >= 0) dup2(devNull, 2);
            for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);
            if (chdir(dir.c_str()) != 0) _exit(127);
            execProgram(BRENNIK_ENGINE_PATH, args);
        }
        close(in[0]);
        close(out[1]);
        signal(SIGPIPE, SIG_IGN);
        toEngine_ = in[1];
        fromEngine_ = out[0];
    }
    ~PlaySession() {
        closeInput();
        if (pid_ > 0 && !reaped_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (fromEngine_ >= 0) close(fromEngine_);
    }
    PlaySession(const PlaySession&) = delete;
    PlaySession& operator=(const PlaySession&) = delete;

    void send(const std::string& lines) {
        if (toEngine_ < 0) return;
        size_t done = 0;
        while (done < lines.size()) {
            ssize_t w = write(toEngine_, lines.data() + done, lines.size() - done);
            if (w <= 0) break;
            done += size_t(w);
        }
    }
    void closeInput() {
        if (toEngine_ >= 0) close(toEngine_);
        toEngine_ = -1;
    }

    // Waits until the output from `from` on matches the pattern; answers the
    // match (empty when the deadline passed or the engine ended first) and
    // moves `from` past it.
    std::smatch waitFor(const std::string& pattern, double seconds = 60) {
        std::regex re(pattern);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(long(seconds * 1000));
        for (;;) {
            std::smatch m;
            text_ = out_.substr(from_);
            if (std::regex_search(text_, m, re)) {
                from_ += size_t(m.position(0) + m.length(0));
                return m;
            }
            if (!readSome(deadline)) return std::smatch{};
        }
    }
    bool sees(const std::string& pattern, double seconds = 60) { return !waitFor(pattern, seconds).empty(); }

    // Waits for the engine to end; answers its exit status, or -1 when it
    // had to be killed at the deadline.
    int finish(double seconds = 60) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(long(seconds * 1000));
        while (readSome(deadline)) {
        }
        for (;;) {
            int st = 0;
            pid_t r = waitpid(pid_, &st, WNOHANG);
            if (r == pid_) {
                reaped_ = true;
                return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
            }
            if (std::chrono::steady_clock::now() > deadline) return -1;
            usleep(10000);
        }
    }

    const std::string& output() const { return out_; }
    // Output not yet passed by a wait.
    std::string rest() const { return out_.substr(from_); }

private:
    // Reads what is there, waiting until the deadline. False at the end of
    // the output or at the deadline.
    bool readSome(std::chrono::steady_clock::time_point deadline) {
        if (fromEngine_ < 0 || outEnded_) return false;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd fd{fromEngine_, POLLIN, 0};
        if (poll(&fd, 1, int(left.count())) <= 0) return false;
        char buf[4096];
        ssize_t r = read(fromEngine_, buf, sizeof buf);
        if (r <= 0) {
            outEnded_ = true;
            return false;
        }
        out_.append(buf, size_t(r));
        return true;
    }

    pid_t pid_ = -1;
    int toEngine_ = -1, fromEngine_ = -1;
    bool reaped_ = false, outEnded_ = false;
    std::string out_, text_;
    size_t from_ = 0;
};

}  // namespace brennik::test
