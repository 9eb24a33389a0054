// The base of everything that lives on a level: players' heroes, summoned
// allies and monsters. This is the part the world model relies on; the
// creature subsystem fills in the rest of the family.
#pragma once

#include <cstdint>

#include "creatures/perk_id.h"
#include "creatures/trait_id.h"
#include "game/game_object.h"
#include "graphics/game_view.h"

namespace vorrak::Creatures {

// The creature families; a monster has a base type and an optional subtype.
namespace CreatureType {
enum Enum : uint8_t {
    NONE = 0, HUMANOID, DRAGON, UNDEAD, ANIMAL, PLANT, DEMON, MAGICAL, SPIRIT, SPIDER, WATER, GOBLINOID,
    BAT, CELESTIAL, RODENT, GOLEM, FIRE
};
}  // namespace CreatureType

// Creatures are what the light map and the level view read through ViewedCreature;
// the defaults below stand until the creature subsystem fills them in.
class Creature : public GameObject, public vorrak::graphics::ViewedCreature {
public:
    using GameObject::GameObject;

    uint8_t getType() const override { return GameObject::getType(); }
    Position2D<short> const& getPosition() const override { return GameObject::getPosition(); }
    uint16_t getLevelId() const override { return GameObject::getLevelId(); }
    void render(Renderer& renderer, int x, int y, int width, int height, vorrak::graphics::Colour const& light,
                uint8_t alpha) override = 0;
    int16_t getAttribute(uint8_t) const override { return 0; }
    uint8_t getTraitLevel(uint8_t trait) const override { return getTraitLevel(TraitID::Enum(trait)); }
    bool hasSpellEffect(uint16_t) const override { return false; }
    bool isInvisible() const override { return false; }
    bool canSeeInvisible() const override { return false; }
    bool isCreatureType(uint8_t) const override { return false; }
    std::vector<std::shared_ptr<Item>> getEquippedItems() const override { return {}; }
    std::vector<vorrak::graphics::EffectLight> getSpellEffectLights() const override { return {}; }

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
