// What the light map, the particles and the level view read of the running game
// and its creatures: the running game's light map and particle engine and its
// turn list. Creatures and items are read as they are (creatures/creature.h,
// items/item.h). Nothing here changes the game.
//
// Threads: the light map's rebuild and the level view read these on the main
// thread inside the frame, under the frame lock (the game-state lock), which game
// logic holds whenever it changes creatures, items or the turn list; so the reads
// need no lock of their own. The turn list is handed out as a copy.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/position.h"
#include "graphics/colour.h"

class Renderer;
class LightMap;
class ParticleEngine;
namespace vorrak::Creatures {
class Creature;
}

namespace vorrak::graphics {

// Values of the creatures', spells' and items' own enumerations that the views ask
// about (SpellID, TraitID, AttributeID, CreatureType, ItemID, ItemType, MonsterID).
namespace ids {
inline constexpr uint16_t SPELL_SENSE_EARTH = 31;
inline constexpr uint16_t SPELL_SENSE_WATER = 68;
inline constexpr uint16_t SPELL_BLIND = 73;
inline constexpr uint16_t SPELL_AURORA = 92;
inline constexpr uint16_t SPELL_TRUE_SIGHT = 94;
inline constexpr uint16_t SPELL_FIND_EXIT = 145;
inline constexpr uint16_t SPELL_BLOOD_SENSE = 262;
inline constexpr uint16_t SPELL_STATUS_REVEALED = 354;

inline constexpr uint8_t TRAIT_NIGHT_VISION = 29;
inline constexpr uint8_t TRAIT_TREASURE_HUNTER = 30;
inline constexpr uint8_t TRAIT_SENSE_EARTH = 53;
inline constexpr uint8_t TRAIT_SPELUNKER = 54;
inline constexpr uint8_t TRAIT_SENSE_MONSTERS = 55;
inline constexpr uint8_t TRAIT_GHOST_HUNTER = 61;
inline constexpr uint8_t TRAIT_CRYSTAL_MAGE = 67;
inline constexpr uint8_t TRAIT_ACOLYTE = 89;
inline constexpr uint8_t TRAIT_HERBALISM = 110;

inline constexpr uint8_t ATTRIBUTE_PERCEPTION = 3;
inline constexpr uint8_t ATTRIBUTE_LIGHT_LEVEL = 25;

inline constexpr uint8_t CREATURE_TYPE_HUMANOID = 1;
inline constexpr uint8_t CREATURE_TYPE_SPIRIT = 8;

inline constexpr uint16_t ITEM_CRYSTAL_BLUE = 30;

inline constexpr uint16_t MONSTER_MIMIC = 129;
inline constexpr uint16_t MONSTER_MIMIC_ELDER = 130;
inline constexpr uint16_t MONSTER_MIMIC_ANCIENT = 131;

// GameObject kinds.
inline constexpr uint8_t OBJECT_MONSTER = 0;
inline constexpr uint8_t OBJECT_ITEM = 1;
inline constexpr uint8_t OBJECT_PLAYER = 2;
inline constexpr uint8_t OBJECT_SUMMONED = 3;
}  // namespace ids

// The running game as the views read it (SaveGame): it owns the light map and the
// particle engine. The game that becomes current registers itself.
class RunningGameView {
public:
    virtual ~RunningGameView() = default;
    // The running game, null before one is started or loaded.
    static RunningGameView* getCurrent();
    static void setCurrent(RunningGameView* game);

    virtual ParticleEngine& getParticleEngine() = 0;
    virtual LightMap& getLightMap() = 0;
    virtual void invalidateLightMap() = 0;
    // A copy of the turn list (players and summoned creatures in turn order).
    virtual std::vector<std::shared_ptr<vorrak::Creatures::Creature>> getPlayableCharacters() const = 0;
};

}  // namespace vorrak::graphics
