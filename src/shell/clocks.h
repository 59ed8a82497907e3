// The clock record's instance and the time-control commands "level",
// "st", "sd", "time" and "otim".
#pragma once

#include <cstdint>

#include "search/timecontrol.h"

namespace brennik {

extern TimeControl timeControl;

// Recomputes both sides' clocks from the settings.
void resetClocks();
void levelCommand(const char* moves, const char* base, const char* increment);
// The increment of "level" read to the centisecond ("0.1", "2.25"), as a
// GUI of the second protocol generation may give it.
void levelIncrementCentiseconds(const char* increment);
// keepBase: leave baseSeconds as it was.
void stCommand(const char* seconds, bool keepBase = false);
void sdCommand(const char* depth);
void timeCommand(const char* centis, int side);
void otimCommand(const char* centis, int side);

}  // namespace brennik
