// The program's version, set once in the build (CMakeLists.txt) and shown
// by the tool, the UCI identification and the annotator's PGN tag.
#pragma once

#ifndef BRENNIK_VERSION
#define BRENNIK_VERSION "0.0.0"
#endif

namespace brennik {
inline constexpr const char* BrennikVersion = BRENNIK_VERSION;
}
