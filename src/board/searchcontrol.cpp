// The one instance of the search-interrupt state.
#include "board/searchcontrol.h"

namespace brennik {

SearchControl control;

}  // namespace brennik
