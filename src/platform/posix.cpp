// POSIX implementation of the platform layer: poll() on descriptor 0, the
// monotonic clock, sigaction, /dev/null for silenced output, and Linux's
// transparent huge pages for the big tables.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/platform.h"

namespace brennik {

uint32_t tickCount() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint32_t(uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u);
}

bool inputWaiting() {
    pollfd fd{0, POLLIN, 0};
    int r = poll(&fd, 1, 0);
    return r > 0 && (fd.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

long readInput(char* buffer, size_t n) {
    for (;;) {
        ssize_t r = read(0, buffer, n);
        if (r < 0 && errno == EINTR) continue;
        return long(r);
    }
}

namespace {

void ignoreTermination(int) {}

int savedOutput = -1;

}  // namespace

void installSignalHandlers() {
    signal(SIGINT, SIG_IGN);
    // SA_RESETHAND makes the handler one-shot: it reverts to the default on
    // its first call, so a second termination signal ends the process.
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = ignoreTermination;
    sa.sa_flags = SA_RESETHAND;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
}

void muteOutput() {
    std::fflush(stdout);
    savedOutput = dup(1);
    int devNull = open("/dev/null", O_WRONLY);
    if (devNull >= 0) {
        dup2(devNull, 1);
        close(devNull);
    }
}

void restoreOutput() {
    std::fflush(stdout);
    if (savedOutput < 0) return;
    dup2(savedOutput, 1);
    close(savedOutput);
    savedOutput = -1;
}

// Terminals here read UTF-8, the form the texts are kept in.
const char* consoleText(const char* utf8) { return utf8; }

void adviseLargePages(void* memory, size_t bytes) {
#ifdef MADV_HUGEPAGE
    // madvise wants whole pages: the part of the block that covers them.
    const long page = sysconf(_SC_PAGESIZE);
    if (page <= 0) return;
    const uintptr_t mask = uintptr_t(page) - 1;
    const uintptr_t first = (reinterpret_cast<uintptr_t>(memory) + mask) & ~mask;
    const uintptr_t end = (reinterpret_cast<uintptr_t>(memory) + bytes) & ~mask;
    if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#else
    (void)memory;
    (void)bytes;
#endif
}

}  // namespace brennik
