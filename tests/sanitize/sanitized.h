// Whether the tests run under AddressSanitizer: a few tests need what it
// cannot give (a small address-space limit, for one).
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define BRENNIK_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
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
