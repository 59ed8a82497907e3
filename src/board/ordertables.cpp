// The instances of the killer and history tables.
#include "board/ordertables.h"

namespace brennik {

KillerTable killers;
int16_t HistoryTable[2][4096];

}  // namespace brennik
