// Instances of the protocol flags and of the search-interrupt state.
#include "shell/polling.h"
#include "shell/protocol.h"

namespace brennik {

ProtocolFlags protocol;
SearchControl control;

}  // namespace brennik
