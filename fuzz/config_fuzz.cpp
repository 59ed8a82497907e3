// Fuzz target: the configuration file and the command-line arguments. The
// first byte gives the number of arguments (0 to 3), each of the following
// lines one argument, and the rest of the input is brennik.ini. The engine
// starts with it and plays one move ("go") when it gets that far. A valid
// file is never written; an invalid one is replaced by exactly the default
// file; the settings read are only the ones the file can say.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "board/position.h"
#include "fuzz_engine.h"
#include "shell/config.h"
#include "shell/startup.h"

namespace {

using namespace brennik;

// The default file, as the engine writes it when it has written one.
std::string defaultFile;

bool validConfiguration(const std::string& text, int32_t& megabytes) {
    fuzz::writeFile("probe.ini", text);
    engineOptions = EngineOptions{};
    bool valid = readConfiguration("probe.ini", megabytes);
    fuzz::removeFile("probe.ini");
    return valid;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::prepareProcess();
    fuzz::require(writeDefaultConfiguration("default.ini"), "the default file can be written");
    defaultFile = fuzz::readFile("default.ini");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::vector<std::string> args;
    size_t at = 0;
    for (int n = data[0] % 4; n > 0; --n) {
        size_t end = bytes.find('\n', at);
        if (end == std::string::npos) end = bytes.size();
        // An argument vector holds C strings: an argument ends at a zero byte.
        args.push_back(bytes.substr(at, end - at).c_str());
        at = end < bytes.size() ? end + 1 : end;
    }
    const std::string configuration = bytes.substr(at);

    int32_t megabytes = 0;
    const bool valid = validConfiguration(configuration, megabytes);
    fuzz::writeFile("brennik.ini", configuration);
    static const uint8_t Go[] = {'g', 'o', '\n'};
    fuzz::setInput(Go, sizeof Go);
    const int status = fuzz::runEngine(args);

    fuzz::require(status == 0 || status == 1, "exit status 0, or 1 for a rejected number");
    fuzz::require(status == 0 || args.size() == 2, "only two numbers are checked");
    const std::string after = fuzz::readFile("brennik.ini");
    if (status == 0 && !valid)
        fuzz::require(after == defaultFile, "an invalid file is replaced by the default file");
    else
        fuzz::require(after == configuration, "a valid file is never written");
    if (status == 0 && valid) {
        const EngineOptions& o = engineOptions;
        fuzz::require((o.optionBits & ~0x41u) == 0, "only the knowledge and combination bits");
        fuzz::require(o.optionCA <= 1 && o.optionRI <= 1 && o.bookEnabled <= 1 && o.learningEnabled <= 1 &&
                          o.logEnabled <= 1,
                      "switches are 0 or 1");
        fuzz::require(megabytes >= 2 && megabytes <= 384 && startup.hashMegabytes <= megabytes &&
                          startup.hashMegabytes >= 0,
                      "the table budget within HASHSIZE");
        fuzz::checkEngineState();
    }
    fuzz::removeFile("brennik.ini");
    fuzz::removeFile("BRN_LOG.001");
    fuzz::removeFile("BRENNIK.LRN");
    return 0;
}
