// How a playable character's effective attribute values are put together:
// base value, effect modifiers, then the rules of traits, perks, curses,
// spellsongs, stances, other attributes and the dungeon depth, with the caps
// and floors. The rules read the character only through AttributeInputs, so
// they are the same for heroes and summoned allies and can be exercised
// without a whole character.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "ability/spell_id.h"
#include "creatures/attribute_id.h"
#include "creatures/perk_id.h"
#include "creatures/trait_id.h"

namespace vorrak::Creatures {

// What the attribute rules need to know of a character.
class AttributeInputs {
public:
    virtual ~AttributeInputs() = default;

    // The stored base value (and the fixed bases of some derived attributes).
    virtual int16_t baseAttribute(AttributeID::Enum id) const = 0;
    // The effective value of another attribute, computed without breakdown.
    virtual int16_t attribute(AttributeID::Enum id) const = 0;
    // The same value as it stands after a hit or a step, with no misses in a
    // row: what the miss streak adds to a value comes and goes from swing to
    // swing, so an explanation names that part apart.
    virtual int16_t attributeWithoutMissStreak(AttributeID::Enum id) const = 0;
    virtual uint8_t traitLevel(TraitID::Enum trait) const = 0;
    virtual bool hasPerk(PerkID::Enum perk) const = 0;
    // The combat stance number, 0 for none.
    virtual uint8_t combatStance() const = 0;
    virtual uint8_t characterLevel() const = 0;
    virtual bool hasEffect(ability::SpellID::Enum effect) const = 0;
    virtual bool isSpellsongActive(ability::SpellID::Enum song) const = 0;
    // The depth of the level stood on minus 1; 0 on no level.
    virtual int depthMalus() const = 0;
    virtual int missStreak() const = 0;
    virtual int currentHitPoints() const = 0;
    // The weapon kind of the wielded melee weapon, -1 without one.
    virtual int meleeWeaponKind() const = 0;
    // Calls `add` with each attribute modifier of the active effects whose
    // attribute is `id`, in list order; `label` is the effect's name when
    // `withLabels` is set and may be empty otherwise.
    virtual void forEachEffectModifier(AttributeID::Enum id, bool withLabels,
                                       std::function<void(int value, std::string const& label)> const& add) const = 0;
};

// total += amount and, with a breakdown, one line: colour code (green for a
// gain, red for a loss, white for 0), label and amount.
void addAttributeContribution(std::string* breakdown, int& total, int amount, std::string const& label);

// The effective value of `id` for the character behind `inputs`; with a
// breakdown the text is replaced by the explanation. The value is the same
// with or without it.
int16_t computeCharacterAttribute(AttributeInputs const& inputs, AttributeID::Enum id, std::string* breakdown);

}  // namespace vorrak::Creatures
