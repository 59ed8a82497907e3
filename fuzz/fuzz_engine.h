// What the fuzz targets share: the engine run in process with its input from
// memory and a clock that races, a working directory of its own, the
// process-wide records set back between runs, and the checks of what must
// hold after every input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace brennik::fuzz {

// Searches in a fuzzing run stop after this iteration, whatever "sd" says,
// so that one input takes milliseconds.
constexpr uint8_t DepthLimit = 3;

// Standard input of the next run; the clock starts again at zero.
void setInput(const uint8_t* data, size_t size);

// Once per process: the engine's output to /dev/null (unless
// BRENNIK_FUZZ_OUTPUT is set) and a fresh temporary working directory.
void prepareProcess();

// The records a fresh process starts with: flags, clocks, search state, the
// board and its history.
void resetEngineState();

// The whole program as started with args (without the program name);
// answers its exit status. Files it leaves are the caller's to inspect.
int runEngine(const std::vector<std::string>& args);

void writeFile(const char* name, const std::string& text);
std::string readFile(const char* name);  // empty when missing
void removeFile(const char* name);
// Files in the working directory.
long workingFiles();

// Once per process for the targets that need the board but not the whole
// program: the board tables, the rating table and a fresh set of records.
void prepareBoardProcess();

// BRbook.ind and BRbook.dat of the working directory opened as start-up
// opens them, with the book on; and closed again.
void openBookFiles();
void closeBookFiles();

// Reports the broken rule with its input and aborts, so that the fuzzer
// keeps the input as a crash.
void require(bool holds, const char* rule);

// The board and the input buffer after a run: the position rebuilds to
// exactly what make and unmake kept, one king a side, the history inside
// its table, CBuf terminated within its room.
void checkEngineState();

}  // namespace brennik::fuzz
