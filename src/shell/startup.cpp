// Start-up and shutdown of the engine.
#include "shell/startup.h"

#include "board/setup.h"

namespace brennik {

int engineMain(int, char**) {
    buildBoardTables();
    setStartPosition();
    return 0;
}

}  // namespace brennik
