// How the Windows side decides that standard input is waiting, from what the
// console and pipe calls report. Kept free of Windows headers so that the
// rules are built and tested on every system.
#pragma once

#include <cstdint>

namespace brennik {

// The console mode the engine reads in: the caller's mode without window
// resize and mouse events, which are no input for a line reader.
uint32_t engineConsoleMode(uint32_t mode);

// A pipe: waiting when bytes are there to read, and also when the peek
// failed, so that the read that follows meets the pipe's state (data, or end
// of input when the other side is gone) instead of the search never
// learning of it. A redirected file cannot be peeked and never blocks.
bool pipeInputWaiting(bool peeked, uint32_t bytesAvailable);

// A console: waiting only with more than one pending event; a single one is
// the key release left over after the line that was read last.
bool consoleInputWaiting(bool counted, uint32_t pendingEvents);

}  // namespace brennik
