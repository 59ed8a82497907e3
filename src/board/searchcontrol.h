// The state a running search shares with the input poller above it: the
// clock of the search and the stop flags, which a second search running
// beside the first would share too. The node counter and the poll mark are
// each search's own (board/board.h). The search reads and writes this
// record, the poller in the shell sets the stop flags and the clock.
#pragma once

#include <atomic>
#include <cstdint>

namespace brennik {

struct SearchControl {
    uint8_t stopRequested = 0;
    // The helpers of a search on several threads read it to stop with the
    // main search; only the main search and its poller write it.
    std::atomic<uint8_t> searchAborted = 0;
    uint8_t pondering = 0;
    int32_t elapsed = 0;      // centiseconds since searchStart
    int32_t searchStart = 0;  // centiseconds

    SearchControl() = default;
    // Copies are taken and restored (the tests) while no helper runs.
    SearchControl(const SearchControl& o) { *this = o; }
    SearchControl& operator=(const SearchControl& o) {
        stopRequested = o.stopRequested;
        searchAborted = o.searchAborted.load();
        pondering = o.pondering;
        elapsed = o.elapsed;
        searchStart = o.searchStart;
        return *this;
    }
};

extern SearchControl control;

}  // namespace brennik
