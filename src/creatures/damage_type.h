// The kinds of damage. The numbers are stored with effects and items, so they
// never change.
#pragma once

#include <cstdint>

class Texture;

struct DamageType {
    enum Enum : uint8_t { PHYSICAL = 0, MAGIC, FIRE, POISON, LIGHTNING, COLD, TRUE, COUNT };

    // The sprite of the floating damage number of a kind; the physical one for
    // any value outside the table.
    static Texture* getParticleTexture(uint8_t type);
};
