// Sanitizer settings of the test run: no recovery, and every report written
// to one folder that the last test of the run inspects, so that a report
// from an engine process started by a protocol test fails the run as well
// as one from the test program itself. Empty in builds without sanitizers.
#include "sanitize/sanitized.h"

#if defined(BRENNIK_SANITIZED) && defined(BRENNIK_SANITIZER_REPORTS)
#include <cstdlib>

namespace {

// allocator_may_return_null: the engine lowers its table sizes when an
// allocation fails, so a failed allocation must come back as null.
constexpr const char* AddressOptions =
    "halt_on_error=1:detect_leaks=1:allocator_may_return_null=1:strict_string_checks=1:"
    "check_initialization_order=1:log_path=" BRENNIK_SANITIZER_REPORTS "/asan";
constexpr const char* UndefinedOptions =
    "halt_on_error=1:print_stacktrace=1:log_path=" BRENNIK_SANITIZER_REPORTS "/ubsan";

// The engine and tool processes the tests start inherit these.
const bool exported = [] {
    setenv("ASAN_OPTIONS", AddressOptions, 1);
    setenv("UBSAN_OPTIONS", UndefinedOptions, 1);
    return true;
}();

}  // namespace

extern "C" const char* __asan_default_options() { return AddressOptions; }
extern "C" const char* __ubsan_default_options() { return UndefinedOptions; }
#endif
