// The quiescence search at the horizon of the alpha-beta search.
#pragma once

#include <cstdint>

namespace brennik {

}  // namespace brennik
