// UTF-8 to code page 437 for the engine's German messages.
#include "platform/codepage.h"

#include <cstdint>

namespace brennik {

namespace {

struct Letter {
    uint8_t second;  // the byte after 0xC3 in UTF-8
    uint8_t cp437;
};

// The letters of German: Ä Ö Ü ß ä ö ü.
constexpr Letter GermanLetters[] = {
    {0x84, 0x8E}, {0x96, 0x99}, {0x9C, 0x9A}, {0x9F, 0xE1}, {0xA4, 0x84}, {0xB6, 0x94}, {0xBC, 0x81},
};

}  // namespace

void toCodePage437(const char* utf8, char* out, size_t n) {
    if (n == 0) return;
    size_t o = 0;
    const auto* p = reinterpret_cast<const uint8_t*>(utf8);
    while (*p && o + 1 < n) {
        if (*p < 0x80) {
            out[o++] = char(*p++);
            continue;
        }
        char c = '?';
        if (*p == 0xC3 && p[1]) {
            for (const Letter& l : GermanLetters)
                if (l.second == p[1]) c = char(l.cp437);
        }
        out[o++] = c;
        // Skip the continuation bytes of this character.
        ++p;
        while ((*p & 0xC0) == 0x80) ++p;
    }
    out[o] = '\0';
}

}  // namespace brennik
