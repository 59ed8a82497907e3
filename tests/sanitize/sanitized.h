// Whether the tests run under AddressSanitizer or ThreadSanitizer: a few
// tests need what they cannot give (a small address-space limit, for one,
// or the speed to keep a clock).
#pragma once

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define BRENNIK_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define BRENNIK_SANITIZED 1
#endif
#endif

namespace brennik::test {

#ifdef BRENNIK_SANITIZED
constexpr bool Sanitized = true;
#else
constexpr bool Sanitized = false;
#endif

}  // namespace brennik::test
