// German texts are kept once, in UTF-8, and printed in the console's
// encoding. A Windows console reads code page 437; this is the conversion,
// free of Windows headers so that it is built and tested everywhere.
#pragma once

#include <cstddef>

namespace brennik {

// Copies the UTF-8 text into out (n bytes, always ended by a zero byte) with
// the German letters as their code page 437 bytes (ä 0x84, ü 0x81, ...).
// Any other multibyte character becomes '?'; a text too long is cut.
void toCodePage437(const char* utf8, char* out, size_t n);

}  // namespace brennik
