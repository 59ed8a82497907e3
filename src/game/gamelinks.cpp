// The game services' links upward, first to stand-ins: no book, no
// learning, no announcement.
#include "game/gamelinks.h"

namespace brennik {

namespace {

const uint8_t Off = 0;
uint8_t learningOff = 0;
FILE* const NoFile = nullptr;
const uint32_t NoRecords = 0;
const int16_t FromStart = 1;

void noAnnouncement(Search&, int, int) {}
void noBestMove(Search&, int, const Move&, bool, bool) {}

}  // namespace

GameLinks gameLinks{
    .bookEnabled = &Off,
    .bookIndex = &NoFile,
    .bookData = &NoFile,
    .bookIndexCount = &NoRecords,
    .fromStartPosition = &FromStart,
    .learningEnabled = &learningOff,
    .learningFile = &NoFile,
    .announceMove = noAnnouncement,
    .uciBestMove = noBestMove,
};

}  // namespace brennik
