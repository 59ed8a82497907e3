// Reading brennik.ini: lines are identified by their position alone, the
// value part starts at an "=" within the first 61 characters, and any fault
// sends the caller to the default file.
#include "shell/config.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace brennik {

EngineOptions engineOptions;

// The evaluation reads its switches from here.
[[maybe_unused]] const bool settingsLinked = (evalLinks.settings = &engineOptions, true);

namespace {

constexpr int LineRoom = 256;  // 255 characters and the terminator
constexpr int EqualsWithin = 61;

// The text from the "=" on, or null when the line has none early enough.
const char* valuePart(const char* line) {
    const char* eq = std::strchr(line, '=');
    if (!eq || eq - line >= EqualsWithin) return nullptr;
    return eq;
}

bool contains(const char* text, const char* word) { return std::strstr(text, word) != nullptr; }

// ON/OFF lines with "ON" looked for first; false for neither.
bool onOff(const char* value, uint8_t& flag) {
    if (contains(value, "ON")) {
        flag = 1;
        return true;
    }
    if (contains(value, "OFF")) {
        flag = 0;
        return true;
    }
    return false;
}

const char* const DefaultLines[] = {
    "HASHSIZE [2 - 384 MB]=16",
    "SELECTIVITY [0..4]=1",
    "COMBINATION [ON or OFF]=OFF",
    "CHESS KNOWLEDGE [ON or OFF]=ON",
    "-----------------------------",
    "BOOK [ON or OFF]=ON",
    "LEARNING [ON or OFF]=ON",
    "LOG-FILE [ON or OFF]=OFF",
    "-----------------------------",
    "** SELECTIVITY: ",
    "   (=0): less selectivity (more 'brute-force')",
    "   (=1): normal selectivity (default)",
    "   (=2): more selectivity",
    "   (=3): high selectivity",
    "   (=4): very high selectivity (dangerous, results in tactical blunders)",
    "** COMBINATION: ",
    "   (=OFF): default   (=ON): more tactics (weaker game playing)",
    "** BOOK: ",
    "   (=ON):  'BRBOOK.DAT' and 'BRBOOK.IND' needed",
};

bool readLines(FILE* f, int32_t& hashMegabytes) {
    char line[LineRoom];
    for (int n = 1; n <= 8; ++n) {
        if (!std::fgets(line, LineRoom, f)) return false;
        if (n == 5) continue;  // the separator line
        const char* value = valuePart(line);
        if (!value) return false;
        switch (n) {
            case 1: {
                long m = std::atol(value + 1);
                if (m < 2 || m > 384) return false;
                hashMegabytes = int32_t(m);
                break;
            }
            case 2:
                if (contains(value, "CA")) engineOptions.optionCA = 1;
                if (contains(value, "RI")) engineOptions.optionRI = 1;
                for (const char* c = value + 1; *c; ++c)
                    if (*c >= '0' && *c <= '9') {
                        if (*c <= '4') engineOptions.selectivityLevel = uint8_t(*c - '0');
                        break;
                    }
                break;
            case 3:
                if (contains(value, "ON"))
                    engineOptions.optionBits |= OptionCombination;
                else if (!contains(value, "OFF"))
                    return false;
                break;
            case 4:
                // Unlike the other switches, OFF is looked for first here.
                if (contains(value, "OFF"))
                    engineOptions.optionBits |= OptionKnowledgeOff;
                else if (!contains(value, "ON"))
                    return false;
                break;
            case 6:
                if (!onOff(value, engineOptions.bookEnabled)) return false;
                break;
            case 7:
                if (!onOff(value, engineOptions.learningEnabled)) return false;
                break;
            case 8:
                if (!onOff(value, engineOptions.logEnabled)) return false;
                break;
        }
    }
    return true;
}

}  // namespace

bool readConfiguration(const char* path, int32_t& hashMegabytes) {
    FILE* f = std::fopen(path, "r");
    if (!f) return false;
    bool ok = readLines(f, hashMegabytes);
    std::fclose(f);
    return ok;
}

bool writeDefaultConfiguration(const char* path) {
    FILE* f = std::fopen(path, "w");
    if (!f) return false;
    for (const char* line : DefaultLines) {
        std::fputs(line, f);
        std::fputc('\n', f);
    }
    return std::fclose(f) == 0;
}

}  // namespace brennik
