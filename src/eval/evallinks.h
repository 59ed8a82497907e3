// What the evaluation reads from the layers above it: the engine's side, the
// iteration and the root move's ordering bonus (kept by the driver of each
// search, and reached through the evaluator's rootReadings, eval/
// evaluator.h), and the settings of the knowledge switch and the two style
// switches (kept by the shell's configuration, the same for every search,
// and reached through evalLinks, which the shell points at its own record
// when it is linked in). Until then both read zeros, which is what those
// records hold before any search.
#pragma once

#include <cstdint>

namespace brennik {

// optionBits
constexpr uint16_t OptionKnowledgeOff = 0x01;  // CHESS KNOWLEDGE = OFF
constexpr uint16_t OptionCombination = 0x40;   // COMBINATION = ON

// The part of the driver's state that the evaluation reads.
struct RootReadings {
    int iterationDepth = 0;
    int engineSide = 0;
    // Only entry 1 is used: the ordering bonus of the root move being
    // searched, which the evaluation credits to the engine's side.
    int16_t rootMoveBonus[49] = {};
};

// The part of the configuration that the evaluation reads.
struct EvalSettings {
    uint16_t optionBits = 0;
    uint8_t optionCA = 0;
    uint8_t optionRI = 0;
};

struct EvalLinks {
    const EvalSettings* settings;
};

extern EvalLinks evalLinks;

}  // namespace brennik
