// POSIX implementation of the platform layer: poll() on descriptor 0 and the
// monotonic clock.
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "platform/platform.h"

namespace brennik {

uint32_t tickCount() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint32_t(uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u);
}

bool inputWaiting() {
    pollfd fd{0, POLLIN, 0};
    int r = poll(&fd, 1, 0);
    return r > 0 && (fd.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

long readInput(char* buffer, size_t n) {
    for (;;) {
        ssize_t r = read(0, buffer, n);
        if (r < 0 && errno == EINTR) continue;
        return long(r);
    }
}

}  // namespace brennik
