// The engine's configuration: the settings read from brennik.ini at start-up
// and the default file written when that file is missing or broken.
#pragma once

#include <cstdint>

#include "eval/evallinks.h"

namespace brennik {

// optionBits, optionCA and optionRI (with the optionBits values): the part
// the evaluation reads (eval/evallinks.h).
struct EngineOptions : EvalSettings {
    uint8_t bookEnabled = 0;
    uint8_t learningEnabled = 0;
    uint8_t logEnabled = 0;
    // The SELECTIVITY digit 0..4 (1 when the line has none). Only the GUIs
    // see it, as an option's value: the search reads the letters alone.
    uint8_t selectivityLevel = 1;
};

extern EngineOptions engineOptions;

constexpr const char* ConfigFileName = "brennik.ini";

// Reads the configuration file into engineOptions. Answers false when the
// file is missing, ends early or holds an invalid line; hashMegabytes gets
// the HASHSIZE value of a valid file.
bool readConfiguration(const char* path, int32_t& hashMegabytes);

// Writes the default file; false when it cannot be created.
bool writeDefaultConfiguration(const char* path);

}  // namespace brennik
