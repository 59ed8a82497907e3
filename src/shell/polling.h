// State shared between a running search and the input poller: the node
// counter, the poll mark, the clock of the search and the stop flags.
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

// Looks at waiting input during a search and sets the next poll mark.
void pollInput(int mode);

// The opponent played the predicted move: the ponder search becomes the
// engine's own search on its clock.
void ponderHit();

// Puts text back at the front of CBuf as a line of its own, to be read
// again after the search; dropped when CBuf has no room.
void readAgainFirst(const char* text);

}  // namespace brennik
