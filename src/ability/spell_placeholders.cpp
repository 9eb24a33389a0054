// Placeholder profiles for the spells whose definitions have not been written
// yet. Each row carries the spell's constructor values (level, school, target,
// duration class, mana, crystal, flags), so the registry already answers every
// lookup by id with the right data; only the behaviour is missing. When a
// definition function lands, delete its stub at the bottom and its rows here:
// this table is the one list of what is still to do.
#include <iterator>

#include <fmt/format.h>

#include "ability/spell_kinds.h"
#include "ability/spell_profile.h"
#include "engine/log.h"

namespace vorrak::ability {

namespace {

using S = SpellID;
using enum SpellSchool::Enum;
using enum SpellTargetType::Enum;
using D = AbilityDuration;

// The flags a definition function sets right after construction.
constexpr uint8_t ONCE = 1;  // oncePerLevel
constexpr uint8_t FREE = 2;  // the cast does not end the turn
constexpr uint8_t PHYS = 4;  // a physical ability: no counterspell or magic resistance, may be dodged

struct PlaceholderRow {
    SpellID::Enum id;
    uint8_t level;
    SpellSchool::Enum school;
    SpellTargetType::Enum targetType;
    AbilityDuration::Enum duration;
    uint8_t manaCost;
    bool crystal;
    uint8_t flags;
};

// A profile with identity and data but no behaviour yet: nothing casts it.
class PlaceholderSpell final : public SpellProfile {
public:
    explicit PlaceholderSpell(PlaceholderRow const& row)
        : SpellProfile(row.id, row.level, row.school, row.targetType, row.duration, row.manaCost,
                       row.crystal),
          physical((row.flags & PHYS) != 0) {
        oncePerLevel = (row.flags & ONCE) != 0;
        turnConsuming = (row.flags & FREE) == 0;
        cursorRenderer = cursorFor(row.targetType);
    }
    // Callers built before the definitions (monster behaviour, dodging) already
    // ask this, so the placeholders answer as their definitions will.
    bool isPhysical() const override { return physical; }

private:
    // The cursor of the kind the target type makes the spell, drawn by that
    // kind's rule. The rows carry no targeting options or filters, so the rule
    // runs without them: a creature of the right side, a tile of the level.
    // Caster, item and effect spells draw none, like their kinds.
    static TargetCursorRenderer cursorFor(SpellTargetType::Enum type) {
        using Creatures::Creature;
        if (type == FRIENDLY || type == ENEMY) {
            return creatureCursor(type, [type](Creature const& caster, Creature const& candidate) {
                return acceptsCreatureTarget(type, 0, {}, caster, candidate);
            });
        }
        if (type == ANY) {
            uint32_t const anyTile = TargetingBits::mask({TargetingBits::ALLOW_DIAGONAL});
            return tileCursor([anyTile](Creature const& caster, Position2D<short> const& tile) {
                return acceptsTile(anyTile, {}, caster, tile);
            });
        }
        return {};
    }

    bool const physical;
};

constexpr PlaceholderRow placeholderRows[] = {
    // id                             level school       target    duration           mana crystal flags
    // initializeWaterMagic
    {S::REFRESH,                           1, WATER_MAGIC,  SELF,     D::NOT_APPLICABLE, 3, true,  0},
    {S::ICE_WARD,                          2, WATER_MAGIC,  SELF,     D::MEDIUM,         3, false, 0},
    {S::WALK_ON_WATER,                     3, WATER_MAGIC,  SELF,     D::MEDIUM,         6, false, 0},
    {S::FROST_BOLT,                        4, WATER_MAGIC,  ENEMY,    D::NOT_APPLICABLE, 5, false, 0},
    {S::BANISH_FIRE,                       5, WATER_MAGIC,  ENEMY,    D::NOT_APPLICABLE, 4, false, 0},
    {S::LURE,                              6, WATER_MAGIC,  ANY,      D::NOT_APPLICABLE, 5, true,  0},
    {S::BREATH_OF_WINTER,                  7, WATER_MAGIC,  SELF,     D::LONG,           5, false, 0},
    {S::FREEZE_WATER,                      8, WATER_MAGIC,  ANY,      D::NOT_APPLICABLE, 6, false, 0},
    {S::ETERNAL_WINTER,                    9, WATER_MAGIC,  ENEMY,    D::PERMANENT,      5, false, 0},
    {S::EXTRACT_WATER,                    10, WATER_MAGIC,  ENEMY,    D::NOT_APPLICABLE, 4, false, 0},
    {S::SENSE_WATER,                      11, WATER_MAGIC,  SELF,     D::LONG,           4, false, 0},
    {S::WELL_OF_LIFE,                     12, WATER_MAGIC,  SELF,     D::LONG,           4, false, 0},
    {S::CONJURE_WATER_ELEMENTAL,          13, WATER_MAGIC,  ANY,      D::NOT_APPLICABLE, 8, false, 0},
    {S::RAINFALL,                         14, WATER_MAGIC,  SELF,     D::NOT_APPLICABLE, 15, true,  0},
    {S::TIDAL_WAVE,                       15, WATER_MAGIC,  ANY,      D::NOT_APPLICABLE, 30, false, 0},
    // initializeBlackMagic
    {S::ANIMATE_SKELETON,                  1, BLACK_MAGIC,  ANY,      D::NOT_APPLICABLE, 3, false, 0},
    {S::FEAR,                              2, BLACK_MAGIC,  ENEMY,    D::LONG,           3, false, 0},
    {S::DRAIN_LIFE,                        3, BLACK_MAGIC,  ENEMY,    D::NOT_APPLICABLE, 5, false, 0},
    {S::ACCOLATE_DEATH_KNIGHT,             4, BLACK_MAGIC,  FRIENDLY, D::PERMANENT,      6, false, 0},
    {S::WITHER,                            5, BLACK_MAGIC,  ENEMY,    D::NOT_APPLICABLE, 3, false, 0},
    {S::DEAD_MANS_GOLD,                    6, BLACK_MAGIC,  ANY,      D::NOT_APPLICABLE, 5, false, 0},
    {S::CREATE_MUMMY,                      7, BLACK_MAGIC,  ANY,      D::NOT_APPLICABLE, 15, false, 0},
    {S::DARK_MANA,                         8, BLACK_MAGIC,  ANY,      D::NOT_APPLICABLE, 1, false, 0},
    {S::WORD_OF_DEATH,                     9, BLACK_MAGIC,  ENEMY,    D::NOT_APPLICABLE, 5, false, 0},
    {S::VAMPIRIC_AURA,                    10, BLACK_MAGIC,  SELF,     D::LONG,           5, false, 0},
    {S::CONTROL_UNDEAD,                   11, BLACK_MAGIC,  ANY,      D::NOT_APPLICABLE, 8, false, 0},
    {S::CIRCLE_OF_DEATH,                  12, BLACK_MAGIC,  ANY,      D::NOT_APPLICABLE, 12, true,  0},
    {S::SUMMON_DAEMON,                    13, BLACK_MAGIC,  ANY,      D::NOT_APPLICABLE, 30, true,  0},
    {S::CHEAT_DEATH,                      14, BLACK_MAGIC,  ITEM,     D::NOT_APPLICABLE, 15, false, 0},
    {S::GENOCIDE,                         15, BLACK_MAGIC,  ENEMY,    D::PERMANENT,      50, false, ONCE},
    // initializeWhiteMagic
    {S::WORD_OF_HEALING,                   1, WHITE_MAGIC,  FRIENDLY, D::NOT_APPLICABLE, 5, false, 0},
    {S::POISON_PROTECTION,                 2, WHITE_MAGIC,  SELF,     D::MEDIUM,         3, false, 0},
    {S::VITALITY,                          3, WHITE_MAGIC,  FRIENDLY, D::MEDIUM,         6, true,  0},
    {S::GUIDANCE,                          4, WHITE_MAGIC,  FRIENDLY, D::SHORT,          2, false, 0},
    {S::RESTORATION,                       5, WHITE_MAGIC,  FRIENDLY, D::NOT_APPLICABLE, 8, false, 0},
    {S::BANISH_UNDEAD,                     6, WHITE_MAGIC,  ENEMY,    D::NOT_APPLICABLE, 8, false, 0},
    {S::FIND_SANCTUM,                      7, WHITE_MAGIC,  SELF,     D::NOT_APPLICABLE, 10, false, 0},
    {S::REMOVE_CURSES,                     8, WHITE_MAGIC,  FRIENDLY, D::NOT_APPLICABLE, 5, false, 0},
    {S::TRUE_HEALING,                      9, WHITE_MAGIC,  FRIENDLY, D::NOT_APPLICABLE, 21, true,  0},
    {S::SUMMON_ANGEL,                     10, WHITE_MAGIC,  ANY,      D::NOT_APPLICABLE, 12, true,  0},
    {S::EXORCISM,                         11, WHITE_MAGIC,  SELF,     D::NOT_APPLICABLE, 12, false, 0},
    {S::SANCTUARY,                        12, WHITE_MAGIC,  SELF,     D::NOT_APPLICABLE, 10, false, 0},
    {S::BRAVERY,                          13, WHITE_MAGIC,  FRIENDLY, D::MEDIUM,         6, false, 0},
    {S::FIND_EXIT,                        14, WHITE_MAGIC,  SELF,     D::LONG,           10, false, 0},
    {S::PROTECTION_FROM_DEATH,            15, WHITE_MAGIC,  FRIENDLY, D::FLEETING,       15, true,  0},
    // initializeDruidMagic
    {S::MAGIC_APPLE,                       1, DRUID_MAGIC,  SELF,     D::PERMANENT,      3, true,  0},
    {S::BANISH_ANIMALS,                    2, DRUID_MAGIC,  ENEMY,    D::NOT_APPLICABLE, 4, false, 0},
    {S::BIRD_SHAPE,                        3, DRUID_MAGIC,  SELF,     D::NOT_APPLICABLE, 5, false, 0},
    {S::INSECT_SWARM,                      3, DRUID_MAGIC,  ENEMY,    D::MEDIUM,         4, false, PHYS},
    {S::BONFIRE,                           4, DRUID_MAGIC,  ANY,      D::NOT_APPLICABLE, 3, false, 0},
    {S::BARKSKIN,                          5, DRUID_MAGIC,  SELF,     D::FLEETING,       8, false, 0},
    {S::THORNS,                            5, DRUID_MAGIC,  ENEMY,    D::NOT_APPLICABLE, 4, false, PHYS},
    {S::BLIGHT,                            6, DRUID_MAGIC,  ENEMY,    D::NOT_APPLICABLE, 4, false, 0},
    {S::WOLF_SHAPE,                        7, DRUID_MAGIC,  SELF,     D::NOT_APPLICABLE, 10, false, 0},
    {S::SUMMON_SATYR,                      7, DRUID_MAGIC,  ANY,      D::NOT_APPLICABLE, 12, true,  0},
    {S::NEUTRALIZE_POISON,                 8, DRUID_MAGIC,  FRIENDLY, D::NOT_APPLICABLE, 9, true,  0},
    {S::CALMNESS,                          9, DRUID_MAGIC,  SELF,     D::NOT_APPLICABLE, 3, false, 0},
    {S::TALK_WITH_ANIMALS,                10, DRUID_MAGIC,  ENEMY,    D::LONG,           10, false, 0},
    {S::REGENERATION,                     11, DRUID_MAGIC,  SELF,     D::LONG,           7, false, 0},
    {S::SUMMON_ELDER_FAY,                 12, DRUID_MAGIC,  ANY,      D::NOT_APPLICABLE, 25, true,  0},
    {S::BLESSING_OF_EDEN,                 13, DRUID_MAGIC,  FRIENDLY, D::FLEETING,       12, false, 0},
    {S::PESTILENCE,                       14, DRUID_MAGIC,  SELF,     D::NOT_APPLICABLE, 15, false, 0},
    {S::REINCARNATION,                    15, DRUID_MAGIC,  FRIENDLY, D::LONG,           12, true,  0},
    // initializeSpecialMagic
    {S::GREATER_OPEN_LOCK,                 0, SPECIAL,      ANY,      D::NOT_APPLICABLE, 0, false, 0},
    {S::FISHING,                           0, SPECIAL,      ANY,      D::NOT_APPLICABLE, 0, false, 0},
    {S::SCRIBE_SCROLL,                     0, SPECIAL,      SELF,     D::NOT_APPLICABLE, 0, false, FREE},
    {S::BREW_POTION,                       0, SPECIAL,      ITEM,     D::NOT_APPLICABLE, 0, false, 0},
    {S::MIX_POTIONS,                       0, SPECIAL,      ITEM,     D::NOT_APPLICABLE, 0, false, 0},
    {S::DIPLOMACY,                         0, SPECIAL,      ENEMY,    D::PERMANENT,      0, false, FREE | PHYS},
    {S::THAUMATURGY,                       0, SPECIAL,      ITEM,     D::NOT_APPLICABLE, 0, false, 0},
    {S::FLETCHING,                         0, SPECIAL,      ITEM,     D::NOT_APPLICABLE, 0, false, 0},
    {S::BREWERY,                           0, SPECIAL,      ITEM,     D::NOT_APPLICABLE, 0, false, 0},
    // initializeSpecialMagic
    {S::SACRFICIAL_PRAYER,                 0, SPECIAL,      ITEM,     D::NOT_APPLICABLE, 0, false, 0},
    {S::REPAIR_EQUIPMENT,                  0, SPECIAL,      ITEM,     D::NOT_APPLICABLE, 0, false, 0},
    {S::ENCHANT_WEAPON,                    0, SPECIAL,      ITEM,     D::NOT_APPLICABLE, 0, false, FREE},
    {S::BAT_SHAPE,                         0, SPECIAL,      SELF,     D::NOT_APPLICABLE, 6, false, 0},
    {S::BURN_SPIDERWEBS,                   0, SPECIAL,      ANY,      D::NOT_APPLICABLE, 0, false, 0},
};

constexpr bool rowsAscending() {
    for (size_t i = 0; i < std::size(placeholderRows); ++i) {
        if (placeholderRows[i].id >= SpellID::COUNT) return false;
        if (i > 0 && placeholderRows[i - 1].id >= placeholderRows[i].id) return false;
    }
    return true;
}
static_assert(rowsAscending(), "placeholder rows must be in ascending id order, each id once");

}  // namespace

size_t SpellProfile::placeholderCount() {
    return std::size(placeholderRows);
}

bool SpellProfile::isPlaceholder(SpellID::Enum id) {
    for (PlaceholderRow const& row : placeholderRows) {
        if (row.id == id) return true;
    }
    return false;
}

void SpellProfile::installPlaceholders(std::initializer_list<SpellIDRange> ranges) {
    for (PlaceholderRow const& row : placeholderRows) {
        for (SpellIDRange range : ranges) {
            if (row.id < range.first || row.id > range.last) continue;
            if (!getSpellProfile(row.id)) store(std::make_unique<PlaceholderSpell>(row));
        }
    }
}

void SpellProfile::checkPlaceholders() {
    for (PlaceholderRow const& row : placeholderRows) {
        if (!dynamic_cast<PlaceholderSpell const*>(getSpellProfile(row.id))) {
            // A real definition took the slot: the row should have been deleted with its stub.
            writeLogf(LogLevel::WARNING, "Spell {} is defined and still listed as a placeholder",
                      spellIDNames[row.id]);
        }
    }
}

// The definition functions not written yet: each installs the placeholders of its ids.
}
void SpellProfile::initializeWaterMagic() { installPlaceholders({{S::REFRESH, S::TIDAL_WAVE}}); }
}
void SpellProfile::initializeBlackMagic() {
    installPlaceholders({{S::ANIMATE_SKELETON, S::GENOCIDE}});
}
void SpellProfile::initializeWhiteMagic() {
    installPlaceholders({{S::WORD_OF_HEALING, S::PROTECTION_FROM_DEATH}});
}
}
void SpellProfile::initializeDruidMagic() {
    installPlaceholders({{S::MAGIC_APPLE, S::REINCARNATION}});
}
// initializeSpecialMagic (special_magic.cpp) defines some of its skills and
// installs these for the rest.
void SpellProfile::installSpecialMagicPlaceholders() {
    installPlaceholders({{S::GREATER_OPEN_LOCK, S::GREATER_OPEN_LOCK},
                         {S::FISHING, S::SECOND_WIND},
                         {S::SACRFICIAL_PRAYER, S::BURN_SPIDERWEBS}});
}

}  // namespace vorrak::ability
