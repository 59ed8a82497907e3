// Input polling during a search. Not built yet: a search that polls simply
// goes on.
#include "shell/polling.h"

namespace brennik {

void pollInput(int) {}

}  // namespace brennik
