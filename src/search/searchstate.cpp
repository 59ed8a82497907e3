// Instances of the per-ply search records and the time limits.
#include "search/searchstate.h"

#include "eval/evaluator.h"

namespace brennik {

SearchState searchState;

TimeLimits timeLimits;

void clearSearchState() {
    for (int p = 0; p < PlyRecords; ++p) {
        searchState.nodeFlags[p] = 0;
        searchState.extensionCount[p] = 0;
        searchState.captureMark[p] = -1;
        searchState.checkCount[p] = 0;
        mainSearch.materialBalance[p] = 0;
        searchState.nullCount[p] = 0;
        searchState.threatPly[p] = 0;
        searchState.recaptureExtended[p] = 0;
    }
}

}  // namespace brennik
