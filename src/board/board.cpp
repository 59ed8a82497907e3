// The one board object of the process.
#include "board/board.h"

namespace brennik {

Board mainSearch;

}  // namespace brennik
