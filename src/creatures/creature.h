// The base of everything that lives on a level: players' heroes, summoned
// allies and monsters. This is the part the world model relies on; the
// creature subsystem fills in the rest of the family.
#pragma once

#include <cstdint>

#include "creatures/perk_id.h"
#include "game/game_object.h"

#if __has_include("creatures/trait_id.h")
#include "creatures/trait_id.h"
#else
// Until the trait table lands: the one trait the level reads.
struct TraitID {
    enum Enum : uint8_t { MONSTER_LEADER = 159 };
};
#endif

namespace vorrak::Creatures {

// The creature families; a monster has a base type and an optional subtype.
namespace CreatureType {
enum Enum : uint8_t {
    NONE = 0, HUMANOID, DRAGON, UNDEAD, ANIMAL, PLANT, DEMON, MAGICAL, SPIRIT, SPIDER, WATER, GOBLINOID,
    BAT, CELESTIAL, RODENT, GOLEM, FIRE
};
}  // namespace CreatureType

class Creature : public GameObject {
public:
    using GameObject::GameObject;

    // Alive while the hit points are above 0.
    virtual bool isAlive() const { return hitPoints > 0; }
    // 1 for monsters, 0 for playable characters and charmed monsters.
    virtual uint8_t isHostile() const { return hostile; }
    // The trait's level, 0 without it.
    virtual uint8_t getTraitLevel(TraitID::Enum) const { return 0; }
    // A player's learned lore perk; false for creatures without perks.
    virtual bool hasPerk(PerkID::Enum) const { return false; }

protected:
    uint8_t hostile = 0;
    int16_t hitPoints = 0;
};

}  // namespace vorrak::Creatures
