// The kinds of damage. The numbers are stored with effects and items, so they
// never change.
#pragma once

#include <cstdint>
#include <string>

class Texture;

struct DamageType {
    enum Enum : uint8_t { PHYSICAL = 0, MAGIC, FIRE, POISON, LIGHTNING, COLD, TRUE, COUNT };

    // The sprite of the floating damage number of a kind; the physical one for
    // any value outside the table.
    static Texture* getParticleTexture(uint8_t type);
    // The key of a kind's shown name ("[DAMAGE_TYPE_FIRE]"); the physical one for
    // any value outside the table.
    static char const* getNameKey(uint8_t type);
    // The translated name of a kind.
    static std::string const& getName(uint8_t type);
};
