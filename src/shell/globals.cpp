// The instance of the protocol flags, and the move texts' link to its
// "fritz" switch.
#include "shell/protocol.h"

#include "board/notation.h"

namespace brennik {

ProtocolFlags protocol;

// The move texts take their promotion letters from the "fritz" flag.
[[maybe_unused]] const bool fritzLinked = (fritzLettersSwitch = &protocol.fritzMode, true);

}  // namespace brennik
