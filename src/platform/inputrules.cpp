// The rules behind the Windows input test (see inputrules.h).
#include "platform/inputrules.h"

namespace brennik {

namespace {

constexpr uint32_t WindowInput = 0x08;
constexpr uint32_t MouseInput = 0x10;

}  // namespace

uint32_t engineConsoleMode(uint32_t mode) { return mode & ~(WindowInput | MouseInput); }

bool pipeInputWaiting(bool peeked, uint32_t bytesAvailable) { return !peeked || bytesAvailable > 0; }

bool consoleInputWaiting(bool counted, uint32_t pendingEvents) { return counted && pendingEvents > 1; }

}  // namespace brennik
