// The evaluator's stand-in root readings.
#include "eval/evaluator.h"

namespace brennik {

const RootReadings Evaluator::NoRootReadings;

}  // namespace brennik
