// The school table: colour and opening trait of each of the nineteen schools.
#include "ability/spell_school.h"

#include <array>

#include <fmt/format.h>

#include "engine/resource_manager.h"

namespace vorrak::ability {

namespace {

using graphics::Colour;
using School = SpellSchool;
using T = TraitID;

// One school's row. The school field repeats the row's own index so that rowsInOrder can prove at
// compile time that every value finds its own row; getColour and getRequiredTrait then index the
// table instead of searching it. NR_OF_PLAYER_TRAITS as requiredTrait marks a school that no trait
// opens, such as CURSE.
struct SchoolRow {
    SpellSchool::Enum school;
    Colour colour;
    TraitID::Enum requiredTrait;
};

// The school numbers and the trait numbers do not run in parallel
// (ILLUSION opens 78, WHITE_MAGIC 77, BLACK_MAGIC 76): this table is the only mapping.
constexpr std::array<SchoolRow, SpellSchool::COUNT> schoolRows{{
    // school          colour             required trait
    {School::BASIC_MAGIC,  {255, 0, 255},     T::NR_OF_PLAYER_TRAITS},
    {School::AIR_MAGIC,    {170, 170, 255},   T::AIR_MAGIC},
    {School::EARTH_MAGIC,  {130, 69, 19},     T::EARTH_MAGIC},
    {School::FIRE_MAGIC,   {255, 0, 0},       T::FIRE_MAGIC},
    {School::WATER_MAGIC,  {150, 150, 255},   T::WATER_MAGIC},
    {School::ILLUSION,     {0, 191, 255},     T::ILLUSION_MAGIC},
    {School::STAR_MAGIC,   {255, 255, 0},     T::STAR_MAGIC},
    {School::WHITE_MAGIC,  {200, 200, 200},   T::WHITE_MAGIC},
    {School::BLACK_MAGIC,  {80, 80, 80},      T::BLACK_MAGIC},
    {School::DRUID_MAGIC,  {50, 200, 50},     T::DRUID_MAGIC},
    {School::TIME_MAGIC,   {255, 20, 147},    T::TIME_MAGIC},
    {School::WARLOCK,      {72, 61, 139},     T::WARLOCK},
    {School::HIGH_MAGIC,   {255, 215, 0},     T::HIGH_MAGIC},
    {School::SPELLSONGS,   {60, 179, 113},    T::SPELLSONGS},
    {School::WITCHCRAFT,   {127, 255, 0},     T::WITCHCRAFT},
    {School::DIVINE_MAGIC, {0, 255, 255},     T::NR_OF_PLAYER_TRAITS},
    {School::CURSE,        {150, 150, 150},   T::NR_OF_PLAYER_TRAITS},
    {School::COMBAT_STYLE, {150, 150, 150},   T::NR_OF_PLAYER_TRAITS},
    {School::SPECIAL,      {150, 150, 150},   T::NR_OF_PLAYER_TRAITS},
}};

// The array size is fixed at COUNT, so a surplus row does not compile, while a missing one leaves
// a zero-filled row at the end: without SPECIAL, index 18 would hold school 0, BASIC_MAGIC, and
// the check would fail.
constexpr bool rowsInOrder() {
    for (size_t i = 0; i < schoolRows.size(); ++i) {
        if (schoolRows[i].school != i) return false;
    }
    return true;
}
static_assert(rowsInOrder(), "school rows must be in value order, one per school");

}  // namespace

Colour SpellSchool::getColour() const {
    // WARLOCK has value 11 and reads row 11, {72, 61, 139}; a value of 19 or more never reaches
    // the array.
    return value < COUNT ? schoolRows[value].colour : Colour{255, 255, 255};
}

TraitID::Enum SpellSchool::getRequiredTrait() const {
    // An out-of-range value gives the same answer as a school without a trait, so callers cannot
    // tell the two apart.
    return value < COUNT ? schoolRows[value].requiredTrait : TraitID::NR_OF_PLAYER_TRAITS;
}

std::string_view SpellSchool::getEnumName() const {
    return spellSchoolNames[value];
}

std::string const& SpellSchool::getName() const {
    // WARLOCK gives the key "[SPELL_SCHOOL_WARLOCK]". Renaming an entry of spellSchoolNames
    // therefore also changes the text key and the icon file that are looked up.
    return ResourceManager::getString(StringID(fmt::format("[SPELL_SCHOOL_{}]", getEnumName())));
}

Texture* SpellSchool::getIcon() const {
    return ResourceManager::getTexture(
        ResourceManager::getTextureID(fmt::format("spells/SPELL_SCHOOL_{}.png", getEnumName())));
}

}  // namespace vorrak::ability
