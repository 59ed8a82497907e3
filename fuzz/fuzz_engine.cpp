// The fuzzing stand-in for the platform layer and the shared run of the
// engine. Input comes from memory in pieces of varying length (so lines
// arrive whole, split or several at once), the end of input is reported as
// a pipe reports it, and each clock reading moves time on by 50 ms, so that
// timed searches end after a few root moves. Each reading and each read also
// holds the iteration limit at DepthLimit: a "sd" in the input cannot start a
// long search.
#include "board/board.h"
#include "fuzz_engine.h"
#include "shell/mainsearch.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "board/invariants.h"
#include "board/movegen.h"
#include "board/position.h"
#include "board/setup.h"
#include "game/book.h"
#include "platform/platform.h"
#include "search/driver.h"
#include "search/hashtable.h"
#include "search/helpers.h"
#include "search/ordering.h"
#include "search/searchstate.h"
#include "search/timealloc.h"
#include "shell/clocks.h"
#include "shell/config.h"
#include "shell/input.h"
#include "shell/output.h"
#include "shell/polling.h"
#include "shell/protocol.h"
#include "shell/startup.h"
#include "shell/usermove.h"

namespace brennik {

namespace {

const uint8_t* inputData = nullptr;
size_t inputSize = 0;
size_t inputAt = 0;
uint32_t clockMs = 0;

void holdDepth() {
    if (mainSearch.driver.maxDepth > fuzz::DepthLimit) mainSearch.driver.maxDepth = fuzz::DepthLimit;
}

}  // namespace

uint32_t tickCount() {
    holdDepth();
    clockMs += 50;
    return clockMs;
}

// The same racing clock, read without advancing it: the UCI face reports
// times by it, and a run stays reproducible.
uint64_t microsecondCount() { return uint64_t(clockMs) * 1000u; }

// "nps 0" counts processor time: the same racing clock, so that a run stays
// reproducible.
uint64_t processorMilliseconds() { return tickCount(); }

// Everything is there from the start: bytes, or the end of input.
bool inputWaiting() {
    holdDepth();
    return true;
}

long readInput(char* buffer, size_t n) {
    holdDepth();
    if (inputAt >= inputSize) return 0;
    // A piece length taken from the data itself keeps a run reproducible.
    size_t piece = 1 + (size_t(inputData[inputAt]) * 31 + inputAt) % 97;
    if (piece > n) piece = n;
    if (piece > inputSize - inputAt) piece = inputSize - inputAt;
    std::memcpy(buffer, inputData + inputAt, piece);
    inputAt += piece;
    return long(piece);
}

// The fuzzed process keeps the signals it was started with.
void installSignalHandlers() {}

const char* consoleText(const char* utf8) { return utf8; }

// Only the tool silences its output; nothing fuzzed here does.
void muteOutput() {}
void restoreOutput() {}

// The annotator runs in process here: no workers, no terminal.
void ignoreInput() {}
bool errorIsTerminal() { return false; }
int muteErrorOutput() { return -1; }
void unmuteErrorOutput(int) {}
int processorCount() { return 1; }
bool startWorker(int (*)(int, int), Worker&) { return false; }
bool writeAll(int, const char*, size_t) { return false; }
long readSome(int, char*, size_t) { return -1; }
int awaitReply(const Worker*, int) { return -1; }
int endWorker(Worker&) { return -1; }
void* allocateLargeTable(size_t bytes) { return bytes ? std::malloc(bytes) : nullptr; }
void releaseLargeTable(void* memory, size_t) { std::free(memory); }
// A machine of 512 MB: a "memory" or "Hash" is cut to three quarters of it,
// 384 MB, so that an input never has the fuzzer allocate gigabytes.
uint64_t physicalMemoryBytes() { return uint64_t(512) << 20; }

namespace fuzz {

void setInput(const uint8_t* data, size_t size) {
    inputData = data;
    inputSize = size;
    inputAt = 0;
    clockMs = 0;
}

void prepareProcess() {
    if (!std::getenv("BRENNIK_FUZZ_OUTPUT")) std::freopen("/dev/null", "w", stdout);
    std::string templ = (std::filesystem::temp_directory_path() / "brennik-fuzz-XXXXXX").string();
    std::vector<char> dir(templ.begin(), templ.end());
    dir.push_back('\0');
    require(mkdtemp(dir.data()) != nullptr && chdir(dir.data()) == 0, "a working directory of its own");
}

void resetEngineState() {
    // The search number only grows, as in one long process: input handling
    // tells searches apart by it.
    const uint32_t searchNumber = mainSearch.driver.searchNumber;
    mainSearch.driver = DriverState{};
    mainSearch.driver.searchNumber = searchNumber;
    protocol = ProtocolFlags{};
    control = SearchControl{};
    mainSearch.nodeCount = mainSearch.nextPoll = 0;
    // BRENNIK_FUZZ_THREADS=n searches on n threads (1 when unset or bad).
    static const int threads = [] {
        const char* n = std::getenv("BRENNIK_FUZZ_THREADS");
        return n ? std::atoi(n) : 1;
    }();
    setSearchThreads(threads);
    timeControl = TimeControl{};
    mainSearch.timeLimits = TimeLimits{};
    mainSearch.timeAlloc = TimeAllocation{};
    engineOptions = EngineOptions{};
    startup = StartupState{};
    gameStatus = GameStatus{};
    thinking = ThinkingOutput{};
    mainSearch.searchState = SearchState{};
    mainSearch.killers = KillerTable{};
    mainSearch.pvLine = PrincipalVariation{};
    mainSearch.hashMove = 0;
    std::memset(mainSearch.HistoryTable, 0, sizeof mainSearch.HistoryTable);
    mainSearch.pos = Position{};
    mainSearch.moveTree = MoveTree{};
    std::memset(mainSearch.gameHistory, 0, sizeof mainSearch.gameHistory);
}

int runEngine(const std::vector<std::string>& args) {
    std::vector<std::string> words{"brennik"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    resetEngineState();
    return engineMain(int(words.size()), argv.data());
}

void writeFile(const char* name, const std::string& text) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out << text;
}

std::string readFile(const char* name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void removeFile(const char* name) { std::remove(name); }

long workingFiles() {
    return long(std::distance(std::filesystem::directory_iterator("."), std::filesystem::directory_iterator()));
}

void prepareBoardProcess() {
    prepareProcess();
    resetEngineState();
    buildBoardTables();
    fillRatingTable();
}

void openBookFiles() {
    startup.bookIndex = std::fopen("BRbook.ind", "rb");
    startup.bookData = std::fopen("BRbook.dat", "rb");
    require(startup.bookIndex && startup.bookData, "the book files open");
    std::fseek(startup.bookIndex, 0, SEEK_END);
    startup.bookIndexCount = uint32_t(std::ftell(startup.bookIndex) / BookIndexRecordSize);
    engineOptions.bookEnabled = 1;
}

void closeBookFiles() {
    std::fclose(startup.bookIndex);
    std::fclose(startup.bookData);
    startup.bookIndex = startup.bookData = nullptr;
    startup.bookIndexCount = 0;
}

void require(bool holds, const char* rule) {
    if (holds) return;
    std::fprintf(stderr, "broken: %s\n", rule);
    std::abort();
}

void checkEngineState() {
    std::string faults = mainSearch.positionFaults();
    if (!faults.empty()) std::fprintf(stderr, "position: %s\n", faults.c_str());
    require(faults.empty(), "the position rebuilds to what make and unmake kept");
    for (int c = 0; c < 2; ++c) {
        int k = mainSearch.pos.pieceList[c][0];
        require(k >= 0 && k < 64 && mainSearch.pos.piece[k] == King && mainSearch.pos.color[k] == c,
                "one king a side, first in its list");
    }
    require(mainSearch.pos.sideToMove == White || mainSearch.pos.sideToMove == Black, "a side to move");
    require(mainSearch.pos.gameCount >= 0 && mainSearch.pos.gameCount <= MaxGamePlies, "the game inside its history");
    require(input.length < CBufSize && input.CBuf[input.length] == '\0', "CBuf terminated within its room");
}

}  // namespace fuzz
}  // namespace brennik
