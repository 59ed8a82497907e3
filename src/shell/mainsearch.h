// The session's search object: the one search the command loops, the UCI
// face, the annotator and the tool run, whose position is the game's. The
// shell owns it; the layers below get it passed (the search works on
// itself, the game services on the search that asks).
#pragma once

#include "search/searchobject.h"

namespace brennik {

extern Search mainSearch;

}  // namespace brennik
