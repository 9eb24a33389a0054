// The attribute table: one row per AttributeID, in id order.
#include "creatures/attribute_table.h"

#include <fmt/format.h>

#include "engine/log.h"
#include "engine/resource_manager.h"

// Until initializeAttributes runs, every record holds its defaults, with id 40 (COUNT) as the sign
// that it is unfilled. The text colour is not copied into the records: getColour reads it from
// attributeRows.
std::array<AttributeDefinition, AttributeID::COUNT> attributeDefinitions;

namespace {

using vorrak::graphics::Colour;
using A = AttributeID;

constexpr Colour WHITE{255, 255, 255};
constexpr Colour RED{255, 0, 0};
constexpr Colour DARK_GREEN{0, 100, 0};
constexpr Colour MAGENTA{255, 0, 255};
constexpr Colour GREY{150, 150, 150};
constexpr Colour CYAN{0, 255, 255};
constexpr Colour GREEN{0, 255, 0};
constexpr Colour YELLOW{255, 255, 0};

// The hand-written part of an attribute. Texts and icon paths are not listed here, since
// initializeAttributes builds them from the enumerator name.
struct AttributeRow {
    AttributeID::Enum id;
    bool percentage;
    bool hasIcon;
    Colour colour;
};

// Named flags keep the two neighbouring bool columns readable; swapping them in a row would still
// compile.
constexpr bool PERCENT = true, PLAIN = false;
constexpr bool ICON = true, NO_ICON = false;

constexpr std::array<AttributeRow, AttributeID::COUNT> attributeRows{{
    // id                       shown as  icon     text colour
    {A::ATTACK,                 PLAIN,    ICON,    WHITE},
    {A::STRENGTH,               PLAIN,    ICON,    WHITE},
    {A::DEXTERITY,              PLAIN,    ICON,    WHITE},
    {A::PERCEPTION,             PLAIN,    ICON,    WHITE},
    {A::LUCK,                   PLAIN,    ICON,    WHITE},
    {A::SPELL_POWER,            PLAIN,    ICON,    WHITE},
    {A::MAX_HEALTH,             PLAIN,    ICON,    RED},
    {A::MAX_ENERGY,             PLAIN,    ICON,    DARK_GREEN},
    {A::MAX_MANA,               PLAIN,    ICON,    MAGENTA},
    {A::NO_ATTRIBUTE,           PLAIN,    NO_ICON, WHITE},
    {A::MELEE_DAMAGE_BONUS,     PLAIN,    NO_ICON, WHITE},
    {A::MELEE_HIT_CHANCE,       PLAIN  ,  ICON,    WHITE},
    {A::MELEE_CRITICAL_CHANCE,  PERCENT,  NO_ICON, WHITE},
    {A::RANGED_DAMAGE_BONUS,    PLAIN,    NO_ICON, WHITE},
    {A::RANGED_HIT_CHANCE,      PLAIN  ,  ICON,    WHITE},
    {A::RANGED_CRITICAL_CHANCE, PERCENT,  NO_ICON, WHITE},
    {A::DODGE_CHANCE,           PLAIN  ,  ICON,    WHITE},
    {A::BLOCK_CHANCE,           PERCENT,  ICON,    WHITE},
    {A::ARMOUR,                 PLAIN,    ICON,    GREY},
    {A::FIRE_RESISTANCE,        PLAIN,    ICON,    RED},
    {A::COLD_RESISTANCE,        PLAIN,    ICON,    CYAN},
    {A::POISON_RESISTANCE,      PLAIN,    ICON,    GREEN},
    {A::LIGHTNING_RESISTANCE,   PLAIN,    ICON,    YELLOW},
    {A::PHYSICAL_RESISTANCE,    PLAIN,    ICON,    GREY},
    {A::MAGIC_RESISTANCE,       PLAIN,    ICON,    MAGENTA},
    {A::LIGHT_LEVEL,            PLAIN,    NO_ICON, WHITE},
    {A::MAGIC_ARMOUR,           PLAIN,    NO_ICON, WHITE},
    {A::ARMOUR_REGENERATION,    PERCENT,  NO_ICON, WHITE},
    {A::FIND_TRAPS,             PERCENT,  NO_ICON, WHITE},
    {A::FIND_SECRETS,           PERCENT,  NO_ICON, WHITE},
    {A::AMBUSH_REDUCTION,       PERCENT,  NO_ICON, WHITE},
    {A::THEFT_RESISTANCE,       PERCENT,  NO_ICON, WHITE},
    {A::ENCUMBERANCE,           PERCENT,  NO_ICON, WHITE},
    {A::SNEAK_CHANCE,           PERCENT,  NO_ICON, WHITE},
    {A::PICK_POCKETS,           PERCENT,  NO_ICON, WHITE},
    {A::SPELL_CAST_CHANCE,      PERCENT,  NO_ICON, WHITE},
    {A::GOLD_FIND,              PERCENT,  NO_ICON, WHITE},
    {A::NUMBER_OF_ATTACKS,      PLAIN,    NO_ICON, WHITE},
    {A::MAX_CARRY_WEIGHT,       PLAIN,    ICON,    WHITE},
    {A::LORE_GAIN,              PERCENT,  ICON,    WHITE},
}};

// Needed because getColour uses the id as a row index. A forgotten row would leave a zero-filled
// one at the end, so index 39 would hold id 0 and the build would stop.
constexpr bool rowsInIdOrder() {
    for (size_t i = 0; i < attributeRows.size(); ++i) {
        if (attributeRows[i].id != i) return false;
    }
    return true;
}
static_assert(rowsInIdOrder(), "attribute rows must be in id order, one per id");

// Takes a pointer to a bool member, so one function counts either flag column for the assertions
// below. Changing a flag in a row means updating the matching total and the ids in its message.
constexpr int countRows(bool AttributeRow::*field) {
    int n = 0;
    for (auto const& row : attributeRows) n += row.*field ? 1 : 0;
    return n;
}
// Hit and dodge (11, 14, 16) are ratings that melee and missiles set against
// each other (a lead of 40 hits three times in four), not chances: printed as
// numbers, so a sleeping bat's -180 does not read as a percentage.
static_assert(countRows(&AttributeRow::percentage) == 14, "ids 12, 15, 17, 27-36 and 39");
// 40 rows less the five single ids and the thirteen from 25 to 37 leave 22.
static_assert(countRows(&AttributeRow::hasIcon) == 22, "all but 9, 10, 12, 13, 15 and 25-37");
// initializeAttributes skips row 9, so its flags never reach the record, yet getColour still reads
// its colour. The row therefore has to agree with the defaults: white and no icon.
static_assert(attributeRows[A::NO_ATTRIBUTE].colour == WHITE && !attributeRows[A::NO_ATTRIBUTE].hasIcon);

}  // namespace

std::string const& AttributeDefinition::getName() const {
    // The record keeps only the string's id; the text itself is fetched on each call.
    return ResourceManager::getString(name);
}

std::string const& AttributeDefinition::getDescription() const {
    return ResourceManager::getString(description);
}

Colour AttributeDefinition::getColour() const {
    // An unfilled record has id 40, one past the last row, and so gets white instead of reading
    // beyond the table.
    return id < attributeRows.size() ? attributeRows[id].colour : WHITE;
}

std::string AttributeDefinition::formatValue(int value) const {
    // The number is only printed, never scaled or clamped: 15 becomes "15%" for BLOCK_CHANCE and
    // "15" for ARMOUR, and a negative value keeps its sign.
    return isPercentage ? fmt::format("{}%", value) : fmt::format("{}", value);
}

// Looks up icon textures through ResourceManager, so that has to be able to serve them before this
// is called.
void initializeAttributes() {
    // Puts every id back to 40, so the check at the end also holds on a repeated call and cannot
    // be satisfied by records from an earlier one.
    attributeDefinitions = {};
    for (AttributeRow const& row : attributeRows) {
        AttributeDefinition& record = attributeDefinitions[row.id];
        // Set before the skip below, because record 9 must carry its id as well to pass the final
        // check.
        record.id = row.id;
        // Record 9 keeps its default texts, its plain format and no icon.
        if (row.id == A::NO_ATTRIBUTE) continue;
        // ARMOUR, for example, yields "[ATTRIBUTE_ARMOUR]", "[ATTRIBUTE_ARMOUR_DESCRIPTION]" and
        // "icons/ATTRIBUTE_ARMOUR.png".
        std::string_view name = attributeIDNames[row.id];
        record.isPercentage = row.percentage ? 1 : 0;
        record.name = StringID(fmt::format("[ATTRIBUTE_{}]", name));
        record.description = StringID(fmt::format("[ATTRIBUTE_{}_DESCRIPTION]", name));
        // Without the flag no texture is requested and icon stays null, so code that draws an
        // attribute has to allow for a null icon.
        if (row.hasIcon) {
            record.icon = ResourceManager::getTexture(
                ResourceManager::getTextureID(fmt::format("icons/ATTRIBUTE_{}.png", name)));
        }
    }
    for (size_t i = 0; i < attributeDefinitions.size(); ++i) {
        // A record that no row filled still has id 40 and shows up here. The error is only logged,
        // and start-up goes on.
        if (attributeDefinitions[i].id != i) {
            writeLogf(LogLevel::ERROR, "Attribute index {} missing initialization!", i);
        }
    }
}
