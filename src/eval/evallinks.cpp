// The evaluation's link upward, first to settings of its own that read as
// before any configuration.
#include "eval/evallinks.h"

namespace brennik {

namespace {

const EvalSettings noSettings;

}  // namespace

EvalLinks evalLinks{&noSettings};

}  // namespace brennik
