// The ids of other subsystems that the item tables name: attributes, spells and
// sound effects (engine/sound_ids.h names each sound). The item code reaches them only through these names, so the
// tables read the same whichever header owns each enumeration.
#pragma once

#include <cstdint>

#include "ability/spell_id.h"
#include "creatures/attribute_id.h"
#include "engine/resource_manager.h"
#include "engine/sound_ids.h"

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

}  // namespace vorrak::items
