// Move-selection driver. Not yet built: the command loop's calls land here.
#include "search/driver.h"

namespace brennik {

DriverState driver;

void selectMove(int, int) {}

}  // namespace brennik
