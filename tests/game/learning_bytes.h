// Bytes of learning files as tests write them by hand: little-endian
// numbers and a header with its slot count.
#pragma once

#include <cstdint>
#include <string>

namespace brennik::test {

inline std::string little(uint32_t v, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += char(uint8_t(v >> (8 * i)));
    return s;
}

inline std::string learnHeader(uint32_t slotCount) { return little(slotCount, 4) + std::string(12, '\0'); }

}  // namespace brennik::test
