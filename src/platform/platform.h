// The few operating-system services the engine needs: a millisecond clock,
// non-blocking knowledge of waiting input, the blocking read of standard
// input, the process's signals, a way to silence standard output, the
// worker processes of the game annotator, and threads with a lock and a
// condition. One
// implementation per operating system sits beside this header, and the build
// compiles the one for its target.
#pragma once

#include <cstddef>
#include <cstdint>

namespace brennik {

// Milliseconds from an arbitrary fixed point, never going backwards (short
// of the 32-bit wrap after 49 days).
uint32_t tickCount();

// Microseconds from an arbitrary fixed point, never going backwards: for
// reports of how long something took, finer than the tick count.
uint64_t microsecondCount();

// Milliseconds of processor time the process has used, all its threads
// together (xboard's "nps 0" counts time so).
uint64_t processorMilliseconds();

// True when standard input has bytes (or end of file) waiting, so that the
// next read does not block. Works for pipes and terminals alike.
bool inputWaiting();

// Blocking read of up to n bytes from standard input, byte for byte (a CR
// before a line feed arrives as it was sent); 0 at end of input, negative on
// an error.
long readInput(char* buffer, size_t n);

// Interrupts (Ctrl-C) are ignored; the first termination signal is absorbed
// and a second one ends the process.
void installSignalHandlers();

// A German text (UTF-8) as the console shows it: unchanged where consoles
// read UTF-8, converted into a buffer of its own elsewhere (valid until the
// next call). The texts are the engine's own short messages.
const char* consoleText(const char* utf8);

// Standard output goes nowhere from muteOutput() until restoreOutput(); both
// flush what was printed before. Not nested.
void muteOutput();
void restoreOutput();

// Standard input reads as empty from here on, so that nothing typed or piped
// reaches the searches of a tool that takes no commands.
void ignoreInput();

// Whether standard error goes to a terminal (a person is watching).
bool errorIsTerminal();

// Sends the standard error stream to nowhere until unmuteErrorOutput takes
// the value back: a library's own complaints on it would reach a GUI that
// reads the engine's two streams as one. Returns -1 when it could not.
int muteErrorOutput();
void unmuteErrorOutput(int saved);

// The processors the system offers, at least 1.
int processorCount();

// A worker: a copy of this process, made when it is started, that reads
// requests and writes replies through two pipes. Where processes cannot be
// copied (Windows) no worker starts and the caller works alone.
struct Worker {
    intptr_t process = -1;
    int requests = -1;  // the parent writes here
    int replies = -1;   // and reads here
};

// Starts a worker that runs body(requestDescriptor, replyDescriptor) and
// ends with its answer as exit status. False when none can be started.
// Where the system can, a worker is ended when its parent ends.
bool startWorker(int (*body)(int requests, int replies), Worker& w);
// Writes all n bytes to a descriptor; false on an error.
bool writeAll(int fd, const char* data, size_t n);
// Reads what is there, up to n bytes, waiting for at least one; 0 at the
// end, negative on an error.
long readSome(int fd, char* buffer, size_t n);
// Waits until one of the workers' reply pipes can be read (or has ended)
// and answers its index; -1 on an error.
int awaitReply(const Worker* workers, int count);
// Closes the worker's requests, waits for it to end and answers its exit
// status (-1 when it did not end normally).
int endWorker(Worker& w);
// Ends the worker at once, whatever it is doing, and waits for it.
void stopWorker(Worker& w);

// For a tool whose output may be a pipe that closes early (a pager, head):
// a write to it fails instead of killing the process, and a standard
// stream that was never open cannot be taken by the next file opened.
void keepOnBrokenOutput();
// Whether errno value error says that the output was closed by its reader
// (rather than full or failing).
bool outputClosed(int error);

// Memory for a large table probed at random, nullptr when there is none.
// Where the system offers large pages, the block starts on a large-page
// boundary and is asked to be backed by them throughout, so that a probe
// seldom misses the address translation as well as the cache. Its contents
// are undefined; release it with the same size.
void* allocateLargeTable(size_t bytes);
void releaseLargeTable(void* memory, size_t bytes);

// The machine's physical memory in bytes; 0 when the system does not say.
uint64_t physicalMemoryBytes();

// Threads of this process, for searches that run side by side. A thread
// runs body(argument) until it returns; startThread is false when the
// system could not start one. The Thread record must stay in place until
// joinThread, which waits for the end.
struct Thread {
    intptr_t handle = 0;
    void (*body)(void*) = nullptr;
    void* argument = nullptr;
};
bool startThread(Thread& t, void (*body)(void*), void* argument);
void joinThread(Thread& t);

// A lock, and a condition to wait on under it, in storage of their own so
// that no system header reaches the layers above. Neither is copied.
class Mutex {
public:
    Mutex();
    ~Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;
    void lock();
    void unlock();

private:
    friend class Condition;
    alignas(16) unsigned char store[64];
};

class Condition {
public:
    Condition();
    ~Condition();
    Condition(const Condition&) = delete;
    Condition& operator=(const Condition&) = delete;
    // Releases m (held by the caller), waits for a notification and takes m
    // again. A wait may also end without one: callers test their condition
    // in a loop.
    void wait(Mutex& m);
    void notifyAll();

private:
    alignas(16) unsigned char store[64];
};

// Holds a mutex for a scope.
class LockHeld {
public:
    explicit LockHeld(Mutex& m) : mutex(m) { mutex.lock(); }
    ~LockHeld() { mutex.unlock(); }
    LockHeld(const LockHeld&) = delete;
    LockHeld& operator=(const LockHeld&) = delete;

private:
    Mutex& mutex;
};

}  // namespace brennik
