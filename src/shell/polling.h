// The input poller that a running search calls: it looks at waiting input,
// sets the stop flags of the search-interrupt state (board/searchcontrol.h)
// and keeps lines for the command loop.
#pragma once

#include <cstdint>

#include "board/searchcontrol.h"

namespace brennik {

class Search;

// Looks at waiting input during a search and sets the next poll mark.
void pollInput(Search& search, int mode);

// The opponent played the predicted move: the ponder search becomes the
// engine's own search on its clock.
void ponderHit();

// Puts text back at the front of CBuf as a line of its own, to be read
// again after the search; dropped when CBuf has no room.
void readAgainFirst(const char* text);

}  // namespace brennik
