// The ids of other subsystems that the item tables name: attributes, spells and
// sound effects. The item code reaches them only through these names, so the
// tables read the same whichever header owns each enumeration.
#pragma once

#include <cstdint>

#include "ability/spell_id.h"
#include "creatures/attribute_id.h"
#include "engine/resource_manager.h"

namespace vorrak::items {

// The creature attributes an item bonus can raise (9 names no attribute).
using AttributeID = ::AttributeID::Enum;
inline constexpr int NUMBER_OF_ATTRIBUTES = ::AttributeID::COUNT;

// One attribute bonus: the attribute's number and the amount.
struct AttributeModifier {
    uint8_t attribute = 0;
    int16_t value = 0;
    constexpr bool operator==(AttributeModifier const&) const = default;
};

// The spells and abilities that item kinds carry as their effect.
using SpellID = vorrak::ability::SpellID::Enum;
// One past the last spell: "no spell".
inline constexpr uint16_t NUMBER_OF_SPELLS = vorrak::ability::SpellID::COUNT;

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
