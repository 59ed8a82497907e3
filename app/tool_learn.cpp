// brennik-tool learn: lists a learning file, the header's slot count and
// then every whole record, with notes on what the engine would ignore or
// correct when it loads the file.
#include <cstdio>

#include "app/tool.h"
#include "game/learning.h"

using namespace brennik;

namespace {

// Coordinate text of a moveKey; promotions are stored without their piece.
void moveText(uint16_t key, char* text) {
    if (key > 4095) {
        std::snprintf(text, 8, "?");
        return;
    }
    const int from = key >> 6, to = key & 63;
    text[0] = char('a' + from % 8);
    text[1] = char('1' + from / 8);
    text[2] = char('a' + to % 8);
    text[3] = char('1' + to / 8);
    text[4] = '\0';
}

}  // namespace

int runLearn(int argc, char** argv) {
    const char* name = argc > 2 ? argv[2] : "BRENNIK.LRN";
    FILE* f = std::fopen(name, "rb");
    if (!f) {
        std::fprintf(stderr, "brennik-tool: cannot open the learning file \"%s\"\n", name);
        return 2;
    }
    unsigned char bytes[LearnSlotBytes];
    size_t got = std::fread(bytes, 1, sizeof bytes, f);
    if (got < sizeof bytes) {
        std::printf("note: %zu bytes, no whole header; the engine starts such a file again empty\n", got);
        std::fclose(f);
        return 0;
    }
    const uint32_t slotCount = readLittle32(bytes);
    std::printf("slotCount %u\n", slotCount);
    std::printf("slot lock key side depth score move\n");
    uint32_t slot = 1;
    for (; (got = std::fread(bytes, 1, sizeof bytes, f)) == sizeof bytes; ++slot) {
        const LearnedRecord r = decodeRecord(bytes);
        char move[8];
        moveText(r.move, move);
        std::printf("%u %u %u %s %d %d %s\n", slot, r.lock, r.key, r.side == White ? "white" : "black", r.depth,
                    r.score, move);
    }
    std::fclose(f);
    if (got > 0) std::printf("note: %zu bytes after slot %u are no whole slot and are ignored\n", got, slot - 1);
    if (slotCount == 0)
        std::printf("note: a slot count of 0; the next new record goes to slot 1\n");
    else if (slotCount <= LearnSlotLimit && slotCount > slot)
        std::printf("note: the header counts %u slots but the file holds %u whole ones; the next new record goes to slot %u\n",
                    slotCount, slot, slot);
    return 0;
}
