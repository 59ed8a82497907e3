// Attack maps and the terms judged against them. Until these terms are
// written the maps stay empty and attacked material costs nothing.
#include "eval/attackmaps.h"

#include <cstring>

namespace brennik {

AttackMaps attackMaps;

void resetAttackMaps() { std::memset(attackMaps.AttackMap, 0, sizeof attackMaps.AttackMap); }

void buildAttackMap(int) {}

int16_t looseValue(int, int, int) { return 0; }

int16_t pinPenalty(int, int) { return 0; }

void dynamicPawnTerms(int) {}

void endgamePawnTerms(int) {}

}  // namespace brennik
