// A playable character's attribute values (the rules are in
// creature_attributes.cpp) and the one way to change a primary base value.
#include <algorithm>

#include "creatures/attribute_table.h"
#include "creatures/creature_attributes.h"
#include "creatures/playable_character.h"
#include "creatures/running_game_seam.h"
#include "engine/format_translated.h"
#include "game/hint_id.h"
#include "game/presentation.h"
#include "items/item.h"
#include "world/level.h"

namespace vorrak::Creatures {

using ability::SpellID;

namespace {

// The character as the attribute rules see it. Every question goes through
// the character's own virtual operations, so a hero's additions count
// wherever one attribute depends on another. Asked `withoutMissStreak`, it
// answers as after a hit or a step, down to every other attribute it reads.
class CharacterInputs final : public AttributeInputs {
public:
    explicit CharacterInputs(PlayableCharacter const& character, bool withoutMissStreak = false)
        : c(character), steady(withoutMissStreak) {}

    int16_t baseAttribute(AttributeID::Enum id) const override { return c.getBaseAttribute(id); }
    // Reads made while another attribute is being computed pass no breakdown string, so only the
    // attribute first asked for collects text.
    int16_t attribute(AttributeID::Enum id) const override {
        return steady ? c.getAttributeWithoutMissStreak(id) : c.getAttribute(id, nullptr);
    }
    int16_t attributeWithoutMissStreak(AttributeID::Enum id) const override {
        return c.getAttributeWithoutMissStreak(id);
    }
    uint8_t traitLevel(TraitID::Enum trait) const override { return c.getTraitLevel(trait); }
    bool hasPerk(PerkID::Enum perk) const override { return c.hasPerk(perk); }
    uint8_t combatStance() const override { return c.getCombatStance(); }
    uint8_t characterLevel() const override { return c.getLevel(); }
    bool hasEffect(SpellID::Enum effect) const override { return c.hasSpellEffect(effect); }
    bool isSpellsongActive(SpellID::Enum song) const override { return c.isSpellsongActive(song); }
    // Counts levels below the first: depth 1 gives 0 and depth 5 gives 4. A character on no level
    // gets 0 too.
    int depthMalus() const override {
        Level const* level = c.getCurrentLevel();
        return level ? level->getDepth() - 1 : 0;
    }
    int missStreak() const override { return steady ? 0 : c.getMissStreak(); }
    int currentHitPoints() const override { return c.getHitPoints(); }
    // Returns -1 for an empty weapon slot and also when the item in the slot is defined as another
    // type, so WEAPON_CLASS is read only from melee weapons.
    int meleeWeaponKind() const override {
        auto const weapon = c.getEquippedItem(ItemType::MELEE_WEAPON);
        if (!weapon) return -1;
        ItemDefinition const& kind = getItemDefinition(weapon->getId());
        if (kind.getType() != ItemType::MELEE_WEAPON) return -1;
        return kind.getProperty(ItemProperty::WEAPON_CLASS);
    }
    // Calls add once for each matching modifier and sums nothing, so an effect with two modifiers
    // on the same attribute is reported twice.
    void forEachEffectModifier(AttributeID::Enum id, bool withLabels,
                               std::function<void(int, std::string const&)> const& add) const override {
        static std::string const none;
        for (SpellEffect const& effect : c.getSpellEffects()) {
            for (AttributeModifier const& modifier : effect.getAttributeModifiers()) {
                if (modifier.attribute == id) add(modifier.value, withLabels ? effect.getName() : none);
            }
        }
    }

private:
    // A reference, not a copy: each calculation reads the character's present state, and this
    // object must not outlive the character.
    PlayableCharacter const& c;
    bool const steady;
};


}  // namespace

// The rules fetch the attributes they depend on through the virtual getAttribute, which can lead
// back here for another id. An attribute that depended on itself this way would recurse without
// end.
int16_t PlayableCharacter::getAttribute(AttributeID::Enum attribute, std::string* breakdown) const {
    return computeCharacterAttribute(CharacterInputs(*this), attribute, breakdown);
}

// The qualified call below switches off virtual dispatch. A plain getAttribute would run a
// subclass's override, and the part that subclass adds would be counted twice.
int16_t PlayableCharacter::getAttributeWithoutMissStreak(AttributeID::Enum attribute) const {
    // The own rules only: a subclass adds its part on top of either value.
    if (missStreak == 0) return PlayableCharacter::getAttribute(attribute);
    return computeCharacterAttribute(CharacterInputs(*this, true), attribute, nullptr);
}

bool PlayableCharacter::canChangeAttribute(AttributeID::Enum id) const {
    // Relies on the enum order: ids after MAX_MANA are refused, which also keeps changeAttribute
    // from indexing baseAttributes with them.
    if (id > AttributeID::MAX_MANA) return false;
    return !((id == AttributeID::SPELL_POWER || id == AttributeID::MAX_MANA) && getTraitLevel(TraitID::NO_MAGIC) != 0);
}

void PlayableCharacter::changeAttribute(AttributeID::Enum id, int16_t amount, bool announce) {
    if (amount == 0 || !canChangeAttribute(id)) return;
    // The base changes first because the cases below ask getAttribute for the new maximum and
    // clamp the current value to it.
    baseAttributes[id] = static_cast<int16_t>(baseAttributes[id] + amount);
    switch (id) {
    case AttributeID::MAX_MANA: {
        // Current mana moves with the maximum but does not drop below 0 here: 3 mana and an amount
        // of -5 give -2, which becomes 0.
        int const value = std::max(mana + amount, 0);
        mana = static_cast<int16_t>(std::min<int>(value, getAttribute(AttributeID::MAX_MANA)));
        if (amount < 0) {
            if (auto* game = RunningGameSeam::getCurrent()) game->triggerHintAbout(HintID::LOSE_MANA, *this);
        }
        break;
    }
    case AttributeID::SPELL_POWER:
        // Looks for new spells only when the new base is a multiple of 5: going from 14 to 15
        // does, from 15 to 16 does not.
        if (baseAttributes[id] % 5 == 0) learnAvailableSpells();
        break;
    case AttributeID::MAX_ENERGY:
        if (amount > 0) {
            energy = static_cast<int16_t>(std::min<int>(getEnergy() + amount, getAttribute(AttributeID::MAX_ENERGY)));
        } else {
            spendEnergy(-amount);
        }
        break;
    case AttributeID::MAX_HEALTH: {
        // The floor is 1 here, not 0, so losing maximum health does not kill by itself: 3 hit
        // points and -5 give -2, raised to 1.
        int const value = std::max(hitPoints + amount, 1);
        hitPoints = static_cast<int16_t>(std::min<int>(value, getAttribute(AttributeID::MAX_HEALTH)));
        break;
    }
    default:
        break;
    }
    // A lower base can lower a maximum built on it (a sturdy hero's health
    // follows its strength).
    if (amount < 0) fitToMaxima();
    if (announce) {
        std::string const& name = attributeDefinitions[id].getName();
        if (amount >= 0) {
            presentation().addLogMessage(formatTranslated("[PLAYER_GAINS_ATTRIBUTE]", getName(), amount, name),
                                         vorrak::graphics::Colour{0, 255, 0});
        } else {
            presentation().addLogMessage(formatTranslated("[PLAYER_LOSES_ATTRIBUTE]", getName(), amount, name),
                                         vorrak::graphics::Colour{255, 0, 0});
        }
    }
}

}  // namespace vorrak::Creatures
