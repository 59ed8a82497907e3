// The quiescence search at the horizon of the alpha-beta search.
// Its functions are members of the search object (search/searchobject.h).
#pragma once

#include <cstdint>

namespace brennik {

}  // namespace brennik
