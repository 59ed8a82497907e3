// The state a running search shares with the input poller above it: the
// node counter, the poll mark, the clock of the search and the stop flags.
// It sits at the bottom because the legal generator counts the candidates
// it tries as nodes; the search reads and writes it, the poller in the
// shell sets the stop flags and the clock.
#pragma once

#include <cstdint>

namespace brennik {

struct SearchControl {
    uint8_t stopRequested = 0;
    uint8_t searchAborted = 0;
    uint8_t pondering = 0;
    uint32_t nodeCount = 0;
    uint32_t nextPoll = 0;
    int32_t elapsed = 0;      // centiseconds since searchStart
    int32_t searchStart = 0;  // centiseconds
};

extern SearchControl control;

}  // namespace brennik
