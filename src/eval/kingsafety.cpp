// King safety. Until it is written kings are judged safe.
#include "eval/kingsafety.h"

namespace brennik {

KingSafetyState kingSafetyState;

const int16_t KingEndgameSquare[2][64] = {};

int16_t kingSafety(int) { return 0; }

void lazyKingDanger() {}

}  // namespace brennik
