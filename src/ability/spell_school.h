// The spell schools: the school decides a spell's colour, the trait that opens
// it, and the name and icon shown for it. A one-byte value class.
#pragma once

#include <cstdint>
#include <string>

#include "creatures/trait_id.h"
#include "engine/enum_names.h"
#include "graphics/colour.h"

class Texture;

namespace vorrak::ability {

class SpellSchool {
public:
    enum Enum : uint8_t {
        BASIC_MAGIC, AIR_MAGIC, EARTH_MAGIC, FIRE_MAGIC, WATER_MAGIC, ILLUSION, STAR_MAGIC,
        WHITE_MAGIC, BLACK_MAGIC, DRUID_MAGIC, TIME_MAGIC, WARLOCK, HIGH_MAGIC, SPELLSONGS,
        WITCHCRAFT, DIVINE_MAGIC, CURSE, COMBAT_STYLE, SPECIAL,
    };
    static constexpr uint8_t COUNT = 19;

    constexpr SpellSchool(Enum schoolValue) : value(schoolValue) {}

    constexpr Enum getValue() const { return value; }
    constexpr bool operator==(SpellSchool const&) const = default;
    constexpr bool operator==(Enum other) const { return value == other; }

    // The school's colour; a value that is no school gives white.
    graphics::Colour getColour() const;
    // The trait a character needs for the school's spells; NR_OF_PLAYER_TRAITS
    // for the schools that no trait opens.
    TraitID::Enum getRequiredTrait() const;
    // The translated text of "[SPELL_SCHOOL_{}]"; looked up on every call.
    std::string const& getName() const;
    // The texture of "spells/SPELL_SCHOOL_{}.png"; looked up on every call.
    Texture* getIcon() const;
    // The enumerator name, as keys and file names use it.
    std::string_view getEnumName() const;

private:
    Enum value;
};
static_assert(sizeof(SpellSchool) == 1);

inline constexpr EnumNames<SpellSchool::COUNT> spellSchoolNames{
    "BASIC_MAGIC, AIR_MAGIC, EARTH_MAGIC, FIRE_MAGIC, WATER_MAGIC, ILLUSION, STAR_MAGIC, "
    "WHITE_MAGIC, BLACK_MAGIC, DRUID_MAGIC, TIME_MAGIC, WARLOCK, HIGH_MAGIC, SPELLSONGS, "
    "WITCHCRAFT, DIVINE_MAGIC, CURSE, COMBAT_STYLE, SPECIAL"};
static_assert(spellSchoolNames.valid());
static_assert(spellSchoolNames[SpellSchool::SPECIAL] == "SPECIAL");

}  // namespace vorrak::ability
