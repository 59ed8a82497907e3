// The hash words come from a fixed additive sequence, not a random source,
// so that every run and every book or learning file agrees on them.
#include "board/hashwords.h"

namespace brennik {

HashWordPair HashWords[2][7][64];

void buildHashWords() {
    uint32_t x = 1103515247u;
    for (int c = 0; c < 2; ++c)
        for (int k = 1; k <= 6; ++k)
            for (int s = 0; s < 64; ++s) {
                x += x >> 11;
                HashWords[c][k][s].key = x;
                x += x >> 11;
                HashWords[c][k][s].lock = x;
            }
}

}  // namespace brennik
