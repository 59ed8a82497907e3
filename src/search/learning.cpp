// Learning file access. Loading and recording are still to come.
#include "search/learning.h"

namespace brennik {

void loadLearning() {}

void writeLearning(int, const Move&, int, int) {}

}  // namespace brennik
