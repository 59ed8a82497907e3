// Move ordering: the updates of the killers and history behind the
// generators' scores (the tables themselves: board/ordertables.h) and the
// best-first selection step every search uses.
// Its functions are members of the search object (search/searchobject.h).
#pragma once

#include <cstdint>

#include "board/ordertables.h"
#include "board/position.h"

namespace brennik {

}  // namespace brennik
