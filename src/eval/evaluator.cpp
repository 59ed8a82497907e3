// The evaluator's stand-in root readings, and the one evaluator of the
// process.
#include "eval/evaluator.h"

namespace brennik {

const RootReadings Evaluator::NoRootReadings;

constinit Evaluator mainSearch;

}  // namespace brennik
