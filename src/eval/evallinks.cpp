// The evaluation's links upward, first to records of its own that read as
// before any search.
#include "eval/evallinks.h"

#include "board/position.h"

namespace brennik {

namespace {

const RootReadings noRoot;
const EvalSettings noSettings;
int16_t noBalance[MaxPly + 2];

}  // namespace

EvalLinks evalLinks{&noRoot, &noSettings, noBalance};

}  // namespace brennik
