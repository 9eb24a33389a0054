// The combat stances a player can take. The numbers are stored in the player's
// record; 0 is no stance.
#pragma once

#include <cstdint>

struct CombatStance {
    enum Enum : uint8_t {
        NONE = 0, OFFENSIVE, DEFENSIVE, BLADE_FLURRY, HIDDEN_BLADE, COUNTERSTRIKE, DEFENSIVE_STANCE,
        VITAL_STRIKE, LUNGE, RECKLESS_ATTACK, SHIELDBREAKER, SAVAGE_STRIKE, CRUSHING_BLOW, DIRTY_BLOW,
        GO_FOR_THE_EYES,
        COUNT
    };
};
static_assert(CombatStance::GO_FOR_THE_EYES == 14 && CombatStance::COUNT == 15);
