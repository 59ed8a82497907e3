// Windows implementation of the platform layer: the console or pipe behind
// standard input, GetTickCount, the C runtime's signals and descriptors, and
// the system's threads, critical sections and condition variables.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "platform/codepage.h"
#include "platform/inputrules.h"
#include "platform/platform.h"

namespace brennik {

uint32_t tickCount() { return GetTickCount(); }

uint64_t processorMilliseconds() {
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0;
    const uint64_t k = uint64_t(kernel.dwHighDateTime) << 32 | kernel.dwLowDateTime;
    const uint64_t u = uint64_t(user.dwHighDateTime) << 32 | user.dwLowDateTime;
    return (k + u) / 10000u;  // 100-nanosecond units
}

uint64_t microsecondCount() {
    LARGE_INTEGER frequency, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&now);
    const uint64_t f = uint64_t(frequency.QuadPart);
    const uint64_t t = uint64_t(now.QuadPart);
    return t / f * 1000000u + t % f * 1000000u / f;
}

namespace {

// What stands behind standard input, learnt on first use and kept for the run.
struct StandardInput {
    HANDLE handle = nullptr;
    bool console = false;
    bool known = false;
};

StandardInput standardInput;

void learnStandardInput() {
    StandardInput& in = standardInput;
    in.handle = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    if (GetConsoleMode(in.handle, &mode)) {
        in.console = true;
        SetConsoleMode(in.handle, engineConsoleMode(mode));
        FlushConsoleInputBuffer(in.handle);
    }
    in.known = true;
}

}  // namespace

bool inputWaiting() {
    StandardInput& in = standardInput;
    if (!in.known) learnStandardInput();
    if (in.console) {
        DWORD events = 0;
        BOOL counted = GetNumberOfConsoleInputEvents(in.handle, &events);
        return consoleInputWaiting(counted != 0, events);
    }
    DWORD available = 0;
    BOOL peeked = PeekNamedPipe(in.handle, nullptr, 0, nullptr, &available, nullptr);
    return pipeInputWaiting(peeked != 0, available);
}

long readInput(char* buffer, size_t n) {
    // Binary mode: the runtime neither drops the CR of a CR LF (the reader
    // does that) nor takes a Ctrl-Z byte for the end of input, and the bytes
    // read are the ones a pipe peek counted.
    static const bool binary = (_setmode(0, _O_BINARY), true);
    (void)binary;
    if (n > size_t(INT_MAX)) n = size_t(INT_MAX);
    return long(_read(0, buffer, unsigned(n)));
}

namespace {

// The C runtime resets a handler to the default before calling it, so this
// one absorbs the first termination signal only.
void ignoreTermination(int) {}

int savedOutput = -1;

}  // namespace

void installSignalHandlers() {
    std::signal(SIGINT, SIG_IGN);
    std::signal(SIGTERM, ignoreTermination);
}

void muteOutput() {
    std::fflush(stdout);
    savedOutput = _dup(1);
    int nul = _open("NUL", _O_WRONLY);
    if (nul >= 0) {
        _dup2(nul, 1);
        _close(nul);
    }
}

void restoreOutput() {
    std::fflush(stdout);
    if (savedOutput < 0) return;
    _dup2(savedOutput, 1);
    _close(savedOutput);
    savedOutput = -1;
}

void ignoreInput() {
    int nul = _open("NUL", _O_RDONLY | _O_BINARY);
    if (nul >= 0) {
        _dup2(nul, 0);
        _close(nul);
    }
    SetStdHandle(STD_INPUT_HANDLE, reinterpret_cast<HANDLE>(_get_osfhandle(0)));
    standardInput.known = false;
}

bool errorIsTerminal() { return _isatty(2) != 0; }

int muteErrorOutput() {
    std::fflush(stderr);
    const int saved = _dup(2);
    const int none = _open("NUL", _O_WRONLY);
    if (saved < 0 || none < 0 || _dup2(none, 2) < 0) {
        if (none >= 0) _close(none);
        if (saved >= 0) _close(saved);
        return -1;
    }
    _close(none);
    return saved;
}

void unmuteErrorOutput(int saved) {
    if (saved < 0) return;
    std::fflush(stderr);
    _dup2(saved, 2);
    _close(saved);
}

int processorCount() {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwNumberOfProcessors >= 1 ? int(info.dwNumberOfProcessors) : 1;
}

// Without fork there is no cheap copy of the engine's state: one process
// does all the work.
bool startWorker(int (*)(int, int), Worker&) { return false; }

bool writeAll(int fd, const char* data, size_t n) {
    while (n > 0) {
        int r = _write(fd, data, unsigned(n > 65536 ? 65536 : n));
        if (r <= 0) return false;
        data += r;
        n -= size_t(r);
    }
    return true;
}

long readSome(int fd, char* buffer, size_t n) { return long(_read(fd, buffer, unsigned(n > 65536 ? 65536 : n))); }

int awaitReply(const Worker*, int) { return -1; }

void stopWorker(Worker& w) { endWorker(w); }

void keepOnBrokenOutput() {}

bool outputClosed(int error) { return error == EPIPE || error == EBADF || error == EINVAL; }

int endWorker(Worker& w) {
    w.process = -1;
    return -1;
}

// The console of Windows shows code page 437 unless told otherwise.
const char* consoleText(const char* utf8) {
    static char converted[512];
    toCodePage437(utf8, converted, sizeof converted);
    return converted;
}

// Large pages need a privilege that an engine started by a GUI lacks.
void* allocateLargeTable(size_t bytes) { return bytes ? std::malloc(bytes) : nullptr; }

void releaseLargeTable(void* memory, size_t) { std::free(memory); }

uint64_t physicalMemoryBytes() {
    MEMORYSTATUSEX status;
    status.dwLength = sizeof status;
    return GlobalMemoryStatusEx(&status) ? uint64_t(status.ullTotalPhys) : 0;
}

// ---- threads ----

// The C++ library of the compilers' win32 thread model has no std::thread
// or std::mutex: the system's threads, critical sections and condition
// variables (Vista on) serve.
static_assert(sizeof(CRITICAL_SECTION) <= 64 && alignof(CRITICAL_SECTION) <= 16);
static_assert(sizeof(CONDITION_VARIABLE) <= 64 && alignof(CONDITION_VARIABLE) <= 16);

namespace {

DWORD WINAPI threadStart(LPVOID record) {
    Thread& t = *static_cast<Thread*>(record);
    t.body(t.argument);
    return 0;
}

CRITICAL_SECTION* sectionIn(unsigned char* store) { return reinterpret_cast<CRITICAL_SECTION*>(store); }
CONDITION_VARIABLE* conditionIn(unsigned char* store) { return reinterpret_cast<CONDITION_VARIABLE*>(store); }

}  // namespace

bool startThread(Thread& t, void (*body)(void*), void* argument) {
    t.body = body;
    t.argument = argument;
    HANDLE h = CreateThread(nullptr, 0, threadStart, &t, 0, nullptr);
    if (h == nullptr) return false;
    t.handle = intptr_t(h);
    return true;
}

void joinThread(Thread& t) {
    if (t.handle == 0) return;
    HANDLE h = HANDLE(t.handle);
    WaitForSingleObject(h, INFINITE);
    CloseHandle(h);
    t.handle = 0;
}

Mutex::Mutex() { InitializeCriticalSection(sectionIn(store)); }
Mutex::~Mutex() { DeleteCriticalSection(sectionIn(store)); }
void Mutex::lock() { EnterCriticalSection(sectionIn(store)); }
void Mutex::unlock() { LeaveCriticalSection(sectionIn(store)); }

Condition::Condition() { InitializeConditionVariable(conditionIn(store)); }
Condition::~Condition() {}
void Condition::wait(Mutex& m) { SleepConditionVariableCS(conditionIn(store), sectionIn(m.store), INFINITE); }
void Condition::notifyAll() { WakeAllConditionVariable(conditionIn(store)); }

}  // namespace brennik
