// Fuzz target: a whole protocol session. The input is what a GUI writes to
// the engine's standard input; the engine starts in a directory with a valid
// configuration (log on, so every logged line is formatted too) and runs its
// real command loop, edit mode, user-move entry, searches and the input
// handling while thinking until "quit" or the end of the input.
#include <cstddef>
#include <cstdint>

#include "fuzz_engine.h"

namespace {

const char* const Configuration =
    "HASHSIZE [2 - 384 MB]=2\n"
    "SELECTIVITY [0..4]=1\n"
    "COMBINATION [ON or OFF]=OFF\n"
    "CHESS KNOWLEDGE [ON or OFF]=ON\n"
    "-----------------------------\n"
    "BOOK [ON or OFF]=OFF\n"
    "LEARNING [ON or OFF]=OFF\n"
    "LOG-FILE [ON or OFF]=ON\n";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    brennik::fuzz::prepareProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace brennik::fuzz;
    writeFile("brennik.ini", Configuration);
    setInput(data, size);
    int status = runEngine({});
    require(status == 0, "a protocol session ends with status 0");
    checkEngineState();
    require(readFile("brennik.ini") == Configuration, "the configuration file is never written");
    removeFile("BRN_LOG.001");
    return 0;
}
