// The command loop: one cycle opens with an optional ponder or analysis
// search and then handles lines from standard input until it ends.
#pragma once

#include <cstdint>

namespace brennik {

void commandCycle();

// moveKey of a move token as the "ponder" command and the input handling
// during a search read it: origin * 64 + destination for a coordinate move,
// 1026 or 1030 for the castling forms. -1 when the text names no squares.
int moveKeyFromText(const char* token);

}  // namespace brennik
