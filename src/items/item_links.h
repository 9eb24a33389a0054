// The ids of other subsystems that the item tables name: attributes, spells and
// sound effects, with the numbers their own tables give them. Only this header
// spells them out, so pointing it at the owners' headers changes nothing else.
#pragma once

#include <cstdint>

#include "engine/resource_manager.h"

namespace vorrak::items {

// The creature attributes an item bonus can raise (9 names no attribute).
enum class AttributeID : uint8_t {
    ATTACK = 0, STRENGTH = 1, DEXTERITY = 2, PERCEPTION = 3, LUCK = 4, SPELL_POWER = 5,
    MAX_HEALTH = 6, MAX_ENERGY = 7, MAX_MANA = 8,
    MELEE_DAMAGE_BONUS = 10, MELEE_HIT_CHANCE = 11, MELEE_CRITICAL_CHANCE = 12,
    RANGED_DAMAGE_BONUS = 13, RANGED_HIT_CHANCE = 14, RANGED_CRITICAL_CHANCE = 15,
    DODGE_CHANCE = 16, BLOCK_CHANCE = 17, ARMOUR = 18,
    FIRE_RESISTANCE = 19, COLD_RESISTANCE = 20, POISON_RESISTANCE = 21, LIGHTNING_RESISTANCE = 22,
    PHYSICAL_RESISTANCE = 23, MAGIC_RESISTANCE = 24, LIGHT_LEVEL = 25, MAGIC_ARMOUR = 26,
    ARMOUR_REGENERATION = 27, FIND_TRAPS = 28, FIND_SECRETS = 29, AMBUSH_REDUCTION = 30,
    THEFT_RESISTANCE = 31, ENCUMBERANCE = 32, SNEAK_CHANCE = 33, PICK_POCKETS = 34,
    SPELL_CAST_CHANCE = 35, GOLD_FIND = 36, NUMBER_OF_ATTACKS = 37, MAX_CARRY_WEIGHT = 38,
    LORE_GAIN = 39,
};
inline constexpr int NUMBER_OF_ATTRIBUTES = 40;

// One attribute bonus: the attribute's number and the amount.
struct AttributeModifier {
    uint8_t attribute = 0;
    int16_t value = 0;
    constexpr bool operator==(AttributeModifier const&) const = default;
};

// The spells and abilities that item kinds carry as their effect.
enum class SpellID : uint16_t {
    REMOVE_TRAP = 7, FEATHER_FALL = 17, HURRICANE = 26, BREAK_BOULDER = 29, UNEARTH_TREASURE = 40,
    LUCK = 88, STAR_SIGHT = 96, OPEN_LOCK = 110,
    SHOOT_ARROW = 223, ARROW_POISON = 224, ARROW_PIERCING = 225, ARROW_FLAME = 226, ARROW_SHOCK = 227,
    ARROW_FROST = 228, ARROW_GOLDEN = 229, ARROW_ARCANE = 230, BULLET_MUNDANE = 231, BULLET_STEEL = 232,
    BULLET_EXPLOSIVE = 233, BULLET_HOLY = 234, BULLET_RUNE = 235,
    GREATER_OPEN_LOCK = 237, HEALING_HERBS = 238, MANA_CRYSTAL = 241, FISHING = 242, ZOMBIFY = 248,
    REFILL_LAMP = 251, PETRIFY = 279, INTOXICATE = 299, HEARTSTONE = 300, EYE_OF_UDJAT = 301,
};
// One past the last spell: "no spell".
inline constexpr uint16_t NUMBER_OF_SPELLS = 359;

// A sound effect's number in the sound table.
using SoundID = ::SoundID;

// The sound effects of the item kinds, by their files under "sounds".
namespace sound {
inline constexpr SoundID BITE = 2;                // "bite.wav"
inline constexpr SoundID GENIE = 30;              // "genie.ogg"
inline constexpr SoundID GULP = 34;               // "gulp.wav"
inline constexpr SoundID PAGE_FLIP = 48;          // "page_flip2.ogg"
inline constexpr SoundID ARROWS = 146;            // "items/arrows.ogg"
inline constexpr SoundID BELT = 147;              // "items/belt.ogg"
inline constexpr SoundID BOTTLE = 148;            // "items/bottle.ogg"
inline constexpr SoundID CLOTH = 149;             // "items/cloth.ogg"
inline constexpr SoundID CLOTH2 = 150;            // "items/cloth2.ogg"
inline constexpr SoundID CLOTH_LIGHT = 151;       // "items/cloth_light.ogg"
inline constexpr SoundID COINS_LARGE = 152;       // "items/coins_large.ogg"
inline constexpr SoundID COINS_MEDIUM = 153;      // "items/coins_medium.ogg"
inline constexpr SoundID COINS_SMALL = 154;       // "items/coins_small.ogg"
inline constexpr SoundID LEATHER_ARMOUR = 155;    // "items/leather_armour.ogg"
inline constexpr SoundID METAL_HEAVY = 156;       // "items/metal_heavy.ogg"
inline constexpr SoundID METAL_MEDIUM = 157;      // "items/metal_medium.ogg"
inline constexpr SoundID METAL_LIGHT = 158;       // "items/metal_light.ogg"
inline constexpr SoundID PEBBLE = 159;            // "items/pebble.ogg"
inline constexpr SoundID POTION = 160;            // "items/potion.ogg"
inline constexpr SoundID RING = 161;              // "items/ring.ogg"
inline constexpr SoundID WOOD = 162;              // "items/wood.ogg"
}  // namespace sound

}  // namespace vorrak::items
