// The state a running search shares with the input poller above it: the
// clock of the search and the stop flags, which a second search running
// beside the first would share too. The node counter and the poll mark are
// each search's own (board/board.h). The search reads and writes this
// record, the poller in the shell sets the stop flags and the clock.
#pragma once

#include <cstdint>

namespace brennik {

struct SearchControl {
    uint8_t stopRequested = 0;
    uint8_t searchAborted = 0;
    uint8_t pondering = 0;
    int32_t elapsed = 0;      // centiseconds since searchStart
    int32_t searchStart = 0;  // centiseconds
};

extern SearchControl control;

}  // namespace brennik
