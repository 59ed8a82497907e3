// The few operating-system services the engine needs: a millisecond clock
// and non-blocking knowledge of waiting input. One implementation per
// platform sits beside this header.
#pragma once

#include <cstddef>
#include <cstdint>

namespace brennik {

// Milliseconds from an arbitrary fixed point, never going backwards.
uint32_t tickCount();

// True when standard input has bytes (or end of file) waiting, so that the
// next read does not block. Works for pipes and terminals alike.
bool inputWaiting();

// Blocking read of up to n bytes from standard input; 0 at end of input,
// negative on an error.
long readInput(char* buffer, size_t n);

}  // namespace brennik
