// Process-wide protocol flags set by the command loop and read everywhere.
#pragma once

#include <cstdint>

namespace brennik {

struct ProtocolFlags {
    uint8_t quitRequested = 0;
    uint8_t analyzeMode = 0;
    uint8_t forceMode = 0;
    uint8_t ponderEnabled = 1;
    uint8_t fritzMode = 0;     // "fritz": mate scores, promotion letters, pondering, clearing
    uint16_t ponderMove = 0;   // moveKey of the predicted reply, 0 for none
    uint8_t ponderHit = 0;
    // The run speaks UCI: its first non-empty line was "uci". The driver,
    // the game end, the output and the input polling answer in UCI's terms
    // where this is set; nothing else looks at it.
    uint8_t uciMode = 0;
    uint8_t firstLineRead = 0;  // the protocol has been chosen
    // xboard's protocol generation: 2 once the GUI has sent "protover 2" (or
    // higher) and had the engine's feature lines. Until then every word of
    // the second generation stays unknown, as a first-generation GUI expects.
    uint8_t xboardVersion = 1;
};

extern ProtocolFlags protocol;

}  // namespace brennik
