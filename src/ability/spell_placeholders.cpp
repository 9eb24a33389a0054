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
    // initializeSpecialMagic
    {S::SCRIBE_SCROLL,                     0, SPECIAL,      SELF,     D::NOT_APPLICABLE, 0, false, FREE},
    {S::MIX_POTIONS,                       0, SPECIAL,      ITEM,     D::NOT_APPLICABLE, 0, false, 0},
    {S::DIPLOMACY,                         0, SPECIAL,      ENEMY,    D::PERMANENT,      0, false, FREE | PHYS},
    // initializeSpecialMagic
    {S::ENCHANT_WEAPON,                    0, SPECIAL,      ITEM,     D::NOT_APPLICABLE, 0, false, FREE},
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

// initializeSpecialMagic (special_magic.cpp) defines some of its skills and
// installs these for the rest.
void SpellProfile::installSpecialMagicPlaceholders() {
    installPlaceholders({{S::GREATER_OPEN_LOCK, S::GREATER_OPEN_LOCK},
                         {S::FISHING, S::SECOND_WIND},
                         {S::SACRFICIAL_PRAYER, S::BURN_SPIDERWEBS}});
}

}  // namespace vorrak::ability
