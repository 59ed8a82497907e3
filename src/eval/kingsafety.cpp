// King safety. Until it is written kings are judged safe.
#include "eval/kingsafety.h"

namespace brennik {

KingSafetyState kingSafetyState;

int16_t kingSafety(int) { return 0; }

void lazyKingDanger() {}

}  // namespace brennik
