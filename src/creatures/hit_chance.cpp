// The hit-chance curve of melee and ranged attacks.
#include "creatures/hit_chance.h"

#include <algorithm>
#include <cmath>

namespace vorrak::Creatures {

// A hit chance of 100 against a dodge of 60 gives a lead of 1, hence about 75.
float hitChanceCurve(int hit, int dodge) {
    float const lead = static_cast<float>(hit - dodge) * 0.025f;
    float const angle = std::atan(lead);
    return static_cast<float>((angle * 0.6366197723675814 + 1.0) * 50.0);
}

int boundHitChance(float chance, int cap, int floor) {
    // Negated so that a NaN also yields the floor instead of reaching the cast.
    if (!(chance >= static_cast<float>(floor))) return floor;
    return static_cast<int>(std::min(static_cast<float>(cap), chance));
}

}  // namespace vorrak::Creatures
