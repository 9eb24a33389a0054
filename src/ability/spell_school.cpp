// The school table: colour and opening trait of each of the nineteen schools.
#include "ability/spell_school.h"

#include <array>

#include <fmt/format.h>

#include "engine/resource_manager.h"

namespace vorrak::ability {

namespace {

using graphics::Colour;
using S = SpellSchool;
using T = TraitID;

struct SchoolRow {
    SpellSchool::Enum school;
    Colour colour;
    TraitID::Enum requiredTrait;
};

// The school numbers and the trait numbers do not run in parallel
// (ILLUSION opens 78, WHITE_MAGIC 77, BLACK_MAGIC 76): this table is the only mapping.
constexpr std::array<SchoolRow, SpellSchool::COUNT> schoolRows{{
    // school          colour             required trait
    {S::BASIC_MAGIC,  {255, 0, 255},     T::NR_OF_PLAYER_TRAITS},
    {S::AIR_MAGIC,    {170, 170, 255},   T::AIR_MAGIC},
    {S::EARTH_MAGIC,  {130, 69, 19},     T::EARTH_MAGIC},
    {S::FIRE_MAGIC,   {255, 0, 0},       T::FIRE_MAGIC},
    {S::WATER_MAGIC,  {150, 150, 255},   T::WATER_MAGIC},
    {S::ILLUSION,     {0, 191, 255},     T::ILLUSION_MAGIC},
    {S::STAR_MAGIC,   {255, 255, 0},     T::STAR_MAGIC},
    {S::WHITE_MAGIC,  {200, 200, 200},   T::WHITE_MAGIC},
    {S::BLACK_MAGIC,  {80, 80, 80},      T::BLACK_MAGIC},
    {S::DRUID_MAGIC,  {50, 200, 50},     T::DRUID_MAGIC},
    {S::TIME_MAGIC,   {255, 20, 147},    T::TIME_MAGIC},
    {S::WARLOCK,      {72, 61, 139},     T::WARLOCK},
    {S::HIGH_MAGIC,   {255, 215, 0},     T::HIGH_MAGIC},
    {S::SPELLSONGS,   {60, 179, 113},    T::SPELLSONGS},
    {S::WITCHCRAFT,   {127, 255, 0},     T::WITCHCRAFT},
    {S::DIVINE_MAGIC, {0, 255, 255},     T::NR_OF_PLAYER_TRAITS},
    {S::CURSE,        {150, 150, 150},   T::NR_OF_PLAYER_TRAITS},
    {S::COMBAT_STYLE, {150, 150, 150},   T::NR_OF_PLAYER_TRAITS},
    {S::SPECIAL,      {150, 150, 150},   T::NR_OF_PLAYER_TRAITS},
}};

constexpr bool rowsInOrder() {
    for (size_t i = 0; i < schoolRows.size(); ++i) {
        if (schoolRows[i].school != i) return false;
    }
    return true;
}
static_assert(rowsInOrder(), "school rows must be in value order, one per school");
static_assert(schoolRows[S::ILLUSION].requiredTrait == 78 && schoolRows[S::SPELLSONGS].requiredTrait == 85);

}  // namespace

Colour SpellSchool::getColour() const {
    return value < COUNT ? schoolRows[value].colour : Colour{255, 255, 255};
}

TraitID::Enum SpellSchool::getRequiredTrait() const {
    return value < COUNT ? schoolRows[value].requiredTrait : TraitID::NR_OF_PLAYER_TRAITS;
}

std::string_view SpellSchool::getEnumName() const {
    return spellSchoolNames[value];
}

std::string const& SpellSchool::getName() const {
    return ResourceManager::getString(StringID(fmt::format("[SPELL_SCHOOL_{}]", getEnumName())));
}

Texture* SpellSchool::getIcon() const {
    return ResourceManager::getTexture(
        ResourceManager::getTextureID(fmt::format("spells/SPELL_SCHOOL_{}.png", getEnumName())));
}

}  // namespace vorrak::ability
