// Resetting the per-ply search records at the start of a search.
#include "search/searchstate.h"

#include "eval/evaluator.h"
#include "search/searchobject.h"

namespace brennik {

void Search::clearSearchState() {
    for (int p = 0; p < PlyRecords; ++p) {
        searchState.nodeFlags[p] = 0;
        searchState.extensionCount[p] = 0;
        searchState.captureMark[p] = -1;
        searchState.checkCount[p] = 0;
        materialBalance[p] = 0;
        searchState.nullCount[p] = 0;
        searchState.threatPly[p] = 0;
        searchState.recaptureExtended[p] = 0;
    }
}

}  // namespace brennik
