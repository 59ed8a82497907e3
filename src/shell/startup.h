// Program start-up, configuration and shutdown.
#pragma once

namespace brennik {

// The whole engine run: returns the process exit status.
int engineMain(int argc, char** argv);

}  // namespace brennik
