// The instance of the session's search object.
#include "shell/mainsearch.h"

namespace brennik {

constinit Search mainSearch;

}  // namespace brennik
