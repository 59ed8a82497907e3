// Debug check that every incrementally kept field of the position equals
// what a full rebuild computes. Compiled out of release builds.
#pragma once

#include <string>

namespace brennik {

// Empty when the position is consistent, otherwise what differs.
std::string positionFaults();

// Aborts with the faults and the caller's place when the position is not
// consistent.
void checkPosition(const char* where);

}  // namespace brennik

#ifdef BRENNIK_CHECKS
#define BRENNIK_CHECK_POSITION(where) ::brennik::checkPosition(where)
#else
#define BRENNIK_CHECK_POSITION(where) ((void)0)
#endif
