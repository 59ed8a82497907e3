// The clock record: the time control the interface set and both sides'
// clocks. The shell keeps the one instance (shell/clocks.h) and its
// commands set it; the time allocation plans from it and counts the
// engine's moves of a period down in it, reaching it through searchLinks.
#pragma once

#include <cstdint>

namespace brennik {

// timeControlMode values.
constexpr uint8_t SuddenDeath = 1;
constexpr uint8_t OneMovePerPeriod = 2;
constexpr uint8_t FixedTimePerMove = 3;
constexpr uint8_t FixedDepth = 4;
constexpr uint8_t Conventional = 5;

struct TimeControl {
    uint8_t timeControlMode = FixedTimePerMove;
    int16_t movesPerControl = 1;
    int32_t baseMinutes = 0;
    int32_t baseSeconds = 5;
    int32_t Bedienerzeit = 0;     // increment per move, seconds
    // The increment's centiseconds below the whole second: a UCI clock, given
    // in milliseconds, and a "level" under xboard's second protocol
    // generation have them; the first generation's whole seconds leave it 0.
    int32_t incrementFraction = 0;
    int32_t TimeC[2] = {5, 5};    // time left in the period, centiseconds
    int16_t movesToGo[2] = {0, 0};
    int32_t engineClock = 0;      // last "time", centiseconds
    int32_t opponentClock = 0;    // last "otim", centiseconds
    int32_t clockInUse = 1;       // 1 against a clock, 0 for fixed depth
};

}  // namespace brennik
