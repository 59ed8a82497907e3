// POSIX implementation of the platform layer: poll() on descriptor 0, the
// monotonic clock, sigaction, /dev/null for silenced output, and Linux's
// transparent huge pages for the big tables. Its threads are in
// posixthreads.cpp.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <sys/mman.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "platform/platform.h"

namespace brennik {

uint32_t tickCount() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint32_t(uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u);
}

uint64_t microsecondCount() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000000u + uint64_t(ts.tv_nsec) / 1000u;
}

uint64_t processorMilliseconds() {
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u;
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

void ignoreInput() {
    int devNull = open("/dev/null", O_RDONLY);
    if (devNull >= 0) {
        dup2(devNull, 0);
        close(devNull);
    }
}

bool errorIsTerminal() { return isatty(2) == 1; }

int muteErrorOutput() {
    std::fflush(stderr);
    const int saved = dup(2);
    const int none = open("/dev/null", O_WRONLY);
    if (saved < 0 || none < 0 || dup2(none, 2) < 0) {
        if (none >= 0) close(none);
        if (saved >= 0) close(saved);
        return -1;
    }
    close(none);
    return saved;
}

void unmuteErrorOutput(int saved) {
    if (saved < 0) return;
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
}

int processorCount() {
    long n = sysconf(_SC_NPROCESSORS_ONLN);
    return n >= 1 ? int(n) : 1;
}

bool startWorker(int (*body)(int requests, int replies), Worker& w) {
    int down[2], up[2];
    if (pipe(down) != 0) return false;
    if (pipe(up) != 0) {
        close(down[0]);
        close(down[1]);
        return false;
    }
    std::fflush(nullptr);  // nothing buffered is written twice
    // A worker that died must not take the parent with it when the parent
    // writes its next request: the write fails instead.
    signal(SIGPIPE, SIG_IGN);
    const pid_t parent = getpid();
    pid_t pid = fork();
    if (pid < 0) {
        for (int fd : {down[0], down[1], up[0], up[1]}) close(fd);
        return false;
    }
    if (pid == 0) {
#ifdef __linux__
        // However the tool ends, a kill included, its workers end with it
        // instead of searching on for nobody; the parent may already have
        // gone before this line.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(1);
#endif
        (void)parent;
        close(down[1]);
        close(up[0]);
        // The parent's ends of earlier workers' pipes are not this worker's:
        // holding them open would keep those workers from seeing the end.
        for (int fd = 3; fd < 1024; ++fd)
            if (fd != down[0] && fd != up[1]) close(fd);
        int status = body(down[0], up[1]);
        std::fflush(nullptr);
        _exit(status);
    }
    close(down[0]);
    close(up[1]);
    w.process = pid;
    w.requests = down[1];
    w.replies = up[0];
    return true;
}

bool writeAll(int fd, const char* data, size_t n) {
    while (n > 0) {
        ssize_t r = write(fd, data, n);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        data += r;
        n -= size_t(r);
    }
    return true;
}

long readSome(int fd, char* buffer, size_t n) {
    for (;;) {
        ssize_t r = read(fd, buffer, n);
        if (r < 0 && errno == EINTR) continue;
        return long(r);
    }
}

int awaitReply(const Worker* workers, int count) {
    pollfd fds[64];
    if (count < 1 || count > 64) return -1;
    for (int i = 0; i < count; ++i) fds[i] = pollfd{workers[i].replies, POLLIN, 0};
    for (;;) {
        int r = poll(fds, nfds_t(count), -1);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return -1;
        for (int i = 0; i < count; ++i)
            if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) return i;
    }
}

void stopWorker(Worker& w) {
    if (w.process >= 0) kill(pid_t(w.process), SIGKILL);
    endWorker(w);
}

void keepOnBrokenOutput() {
    signal(SIGPIPE, SIG_IGN);
    // A standard stream that was closed would be the next descriptor a
    // pipe or file gets, and the games would be written into it. Held by
    // /dev/null opened for reading, writes to it fail as to a closed one.
    for (int fd = 0; fd <= 2; ++fd)
        if (fcntl(fd, F_GETFD) < 0 && errno == EBADF) {
            const int held = open("/dev/null", O_RDONLY);
            if (held >= 0 && held != fd) {
                dup2(held, fd);
                close(held);
            }
        }
}

bool outputClosed(int error) { return error == EPIPE || error == EBADF; }

int endWorker(Worker& w) {
    if (w.requests >= 0) close(w.requests);
    if (w.replies >= 0) close(w.replies);
    w.requests = w.replies = -1;
    if (w.process < 0) return -1;
    int status = 0;
    pid_t r;
    while ((r = waitpid(pid_t(w.process), &status, 0)) < 0 && errno == EINTR) {
    }
    w.process = -1;
    if (r < 0 || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// Terminals here read UTF-8, the form the texts are kept in.
const char* consoleText(const char* utf8) { return utf8; }

// Transparent huge pages back only the 2 MB pages a block covers whole:
// the table is mapped from such a boundary, or a third of a 16 MB budget
// stayed in small pages. Its end is left where the table ends, in small
// pages, so that no more memory is used than asked for. The address
// sanitizer keeps the heap, whose overruns it can see.
uint64_t physicalMemoryBytes() {
    const long pages = sysconf(_SC_PHYS_PAGES), page = sysconf(_SC_PAGESIZE);
    return pages > 0 && page > 0 ? uint64_t(pages) * uint64_t(page) : 0;
}

#if defined(MADV_HUGEPAGE) && defined(MAP_ANONYMOUS) && !defined(__SANITIZE_ADDRESS__)
namespace {

constexpr size_t HugePage = size_t(2) << 20;

size_t wholePages(size_t bytes) {
    const long page = sysconf(_SC_PAGESIZE);
    const size_t mask = page > 0 ? size_t(page) - 1 : 4095;
    return (bytes + mask) & ~mask;
}

}  // namespace

void* allocateLargeTable(size_t bytes) {
    if (bytes == 0 || bytes > SIZE_MAX / 2) return nullptr;
    const size_t size = wholePages(bytes), mapped = size + HugePage;
    void* raw = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    // Mapped with a large page to spare, then what lies before the first
    // boundary and after the table is given back.
    const uintptr_t start = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t first = (start + HugePage - 1) & ~uintptr_t(HugePage - 1);
    if (first > start) munmap(raw, first - start);
    const uintptr_t end = first + size, mappedEnd = start + mapped;
    if (mappedEnd > end) munmap(reinterpret_cast<void*>(end), mappedEnd - end);
    void* table = reinterpret_cast<void*>(first);
    madvise(table, size, MADV_HUGEPAGE);
    return table;
}

void releaseLargeTable(void* memory, size_t bytes) {
    if (memory) munmap(memory, wholePages(bytes));
}
#else
void* allocateLargeTable(size_t bytes) { return bytes ? std::malloc(bytes) : nullptr; }

void releaseLargeTable(void* memory, size_t) { std::free(memory); }
#endif

}  // namespace brennik
