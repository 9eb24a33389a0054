// The effects of potions, herbs, drinks and the mana crystal. Using such an
// item casts its effect with the item as the source, so the power is the
// item's own.
#include <memory>

#include "ability/spell_kinds.h"
#include "creatures/creature_rules.h"
#include "creatures/playable_character.h"
#include "engine/format_translated.h"
#include "engine/sound_ids.h"
#include "game/presentation.h"

namespace vorrak::ability {

using Creatures::Creature;
namespace colours = Creatures::colours;

namespace {


// Potion colours of this file; the rest come from Creatures::colours.
constexpr graphics::Colour MAGENTA{255, 0, 255};
constexpr graphics::Colour BLACK{0, 0, 0};
constexpr graphics::Colour LIGHT_BLUE{128, 128, 255};

int consumablesRoll(int low, int high) { return Creatures::rollRange(low, high); }
void consumablesStar(Creature& creature, graphics::Colour const& colour) { drawStarEffect(creature.getPosition(), colour); }
void consumablesSound(SoundID id) { presentation().playSound(id); }
// Goes by the object type rather than the class. manaCrystal asks for a PlayableCharacter instead,
// and RESTORE_FULL_MANA asks for both.
bool isPlayer(Creature const& creature) { return creature.getType() == GameObject::PLAYER; }

// Mana for players only: the amount, the magenta star and the chime.
CasterEffect manaPotion(std::function<int(Creature&)> amount) {
    // The amount is a function rather than a number, so the dice fall at each drink and not once
    // while the table is built. It is moved into the effect, which outlives this call.
    return [amount = std::move(amount)](Creature& caster, int) {
        // A drinker that is no player gains nothing and sees nothing, yet the effect still reports
        // true.
        if (!isPlayer(caster)) return true;
        caster.restoreMana(amount(caster));
        consumablesStar(caster, MAGENTA);
        consumablesSound(SOUND_SUCCESS);
        return true;
    };
}

// A lasting change of a base attribute, for players only.
CasterEffect attributeChange(graphics::Colour colour, SoundID soundId, AttributeID::Enum attribute, int16_t amount) {
    // Captures by value, because the arguments are gone long before the potion is drunk. The sign
    // of the amount decides between gain and loss: LOSE_MANA passes -1, GAIN_MANA passes 1.
    return [=](Creature& caster, int) {
        if (!isPlayer(caster)) return true;
        consumablesStar(caster, colour);
        consumablesSound(soundId);
        caster.changeAttribute(attribute, amount, true);
        return true;
    };
}

// Restores mana from the crystal and, for a MYSTIC, the same amount of health. The two refusals
// come before any roll or drawing, so a false return has changed nothing.
bool manaCrystal(Creature& caster, int) {
    if (!dynamic_cast<Creatures::PlayableCharacter*>(&caster)) return false;
    bool const mystic = caster.getTraitLevel(TraitID::MYSTIC) != 0;
    // MYSTIC outweighs NO_MAGIC: a caster with both traits goes on, one with NO_MAGIC alone hears
    // the error sound and is refused.
    if (caster.getTraitLevel(TraitID::NO_MAGIC) != 0 && !mystic) {
        consumablesSound(SOUND_ERROR);
        return false;
    }
    // One roll gives 3 to 10. CRYSTAL_MAGE adds a second roll of the same size, so the total lies
    // between 6 and 20 and leans towards the middle.
    int amount = consumablesRoll(3, 10);
    if (caster.getTraitLevel(TraitID::CRYSTAL_MAGE) != 0) amount += consumablesRoll(3, 10);
    if (mystic) {
        // Healing is shown and paused on first, so that it does not blur into the mana star that
        // follows.
        Creatures::drawHealEffect(caster.getPosition());
        caster.heal(amount);
        presentation().pause(std::chrono::milliseconds(500));
    }
    consumablesStar(caster, LIGHT_BLUE);
    consumablesSound(SOUND_SUCCESS);
    presentation().pause(std::chrono::milliseconds(250));
    // Uses the same total the heal used; it is not rolled again.
    caster.restoreMana(amount);
    return true;
}

// HERBALISM counts for the one who applies the herbs, not for the one who is treated: a skilled
// caster heals 6 to 20, any other 3 to 10. The power is ignored.
bool healingHerbs(Creature& caster, int, Creature& target) {
    Creatures::drawHealEffect(target.getPosition());
    int amount = consumablesRoll(3, 10);
    if (caster.getTraitLevel(TraitID::HERBALISM) != 0) amount += consumablesRoll(3, 10);
    // Bleeding ends whatever the roll, and before the health is given back.
    target.removeSpellEffect(SpellID::STATUS_BLEEDING);
    target.heal(amount);
    return true;
}

}  // namespace

// Builds one entry for each consumable; no effect runs here. INTOXICATE is the only one whose
// effect reads the power, the others use fixed numbers, dice or the drinker's own attributes.
void SpellProfile::initializeConsumables() {
    using D = AbilityDuration;
    using A = AttributeID;
    // Fixes what all the potions share, so that an entry below differs just in id, duration and
    // effect.
    auto const potion = [](SpellID::Enum id, AbilityDuration::Enum duration, CasterEffect effect) {
        store(std::make_unique<ConsumableSpell>(id, 0, SpellSchool::SPECIAL, duration, 0, false, std::move(effect)));
    };
    // A timed effect of the potion's own id; the sound before the star for some.
    auto const timed = [](SpellID::Enum id, graphics::Colour colour, SoundID soundId, bool soundFirst,
                          bool cumulative, std::vector<AttributeModifier> modifiers) -> CasterEffect {
        // Everything is copied into the effect, the modifier list included, since it is used at
        // each drink long after this function has returned.
        return [=](Creature& caster, int) {
            if (soundFirst) consumablesSound(soundId);
            consumablesStar(caster, colour);
            if (!soundFirst) consumablesSound(soundId);
            // Lasts 30 turns whatever the power. The cumulative flag matters beyond the potion:
            // the monsters' dispel skips effects that are marked cumulative.
            caster.addSpellEffect(id, 30, cumulative, modifiers);
            return true;
        };
    };

    // Herbs are aimed at a friendly creature, so they need a kind whose effect receives a target
    // besides the caster.
    store(std::make_unique<CreatureTargetSpell>(
        SpellID::HEALING_HERBS, 0, SpellSchool::SPECIAL, SpellTargetType::FRIENDLY, D::NOT_APPLICABLE, 0, false, false,
        std::initializer_list<TargetingBits::Enum>{TargetingBits::STRAIGHT_LINE, TargetingBits::ADJACENT}, Creatures::CreatureType::NONE,
        healingHerbs));
    store(std::make_unique<CasterTargetSpell>(SpellID::MANA_CRYSTAL, 0, SpellSchool::SPECIAL, D::NOT_APPLICABLE, 0,
                                              false, manaCrystal));
    potion(SpellID::VIGOUR, D::SPECIAL,
           timed(SpellID::VIGOUR, colours::GREEN, SOUND_HORSE, true, false, {{A::MAX_ENERGY, 25}}));
    // The modifier list is empty: the effect marks the drinker for its 30 turns but changes no
    // attribute by itself.
    potion(SpellID::UNGUENT_OF_UNDEATH, D::SPECIAL,
           timed(SpellID::UNGUENT_OF_UNDEATH, BLACK, SOUND_EXORCISM, true, false, {}));
    // Has no player check, unlike the mana potions, so a monster that casts it is healed too.
    potion(SpellID::REGAIN_MINOR_HEALTH, D::NOT_APPLICABLE, [](Creature& caster, int) {
        caster.heal(consumablesRoll(3, 12));
        Creatures::drawHealEffect(caster.getPosition());
        return true;
    });
    // A quarter of the maximum, rounded down, plus 12 to 18. With a maximum of 50 that is 12 plus
    // the roll, so 24 to 30.
    potion(SpellID::RESTORE_MODERATE_HEALTH, D::NOT_APPLICABLE, [](Creature& caster, int) {
        caster.heal(caster.getAttribute(AttributeID::MAX_HEALTH) / 4 + consumablesRoll(12, 18));
        Creatures::drawHealEffect(caster.getPosition());
        return true;
    });
    // The same formula on MAX_MANA: with a maximum of 30 the quarter is 7, which gives 19 to 25.
    potion(SpellID::RESTORE_MODERATE_MANA, D::NOT_APPLICABLE,
           manaPotion([](Creature& c) { return c.getAttribute(AttributeID::MAX_MANA) / 4 + consumablesRoll(12, 18); }));
    potion(SpellID::REGAIN_MINOR_MANA, D::NOT_APPLICABLE, manaPotion([](Creature&) { return consumablesRoll(4, 12); }));
    // Sets the mana to the maximum instead of adding to it, which is why it does not go through
    // manaPotion and needs the PlayableCharacter for setMana.
    potion(SpellID::RESTORE_FULL_MANA, D::NOT_APPLICABLE, [](Creature& caster, int) {
        auto* character = dynamic_cast<Creatures::PlayableCharacter*>(&caster);
        if (!character || !isPlayer(caster)) return true;
        character->setMana(caster.getAttribute(AttributeID::MAX_MANA));
        consumablesStar(caster, MAGENTA);
        consumablesSound(SOUND_SUCCESS);
        Creatures::logMessage(formatTranslated("[CHARACTER_RESTORE_ALL_MANA]", caster.getName()), colours::WHITE);
        return true;
    });
    potion(SpellID::REGAIN_MANA, D::NOT_APPLICABLE, manaPotion([](Creature&) { return consumablesRoll(14, 24); }));
    // Poison takes hold of any drinker, player or not.
    potion(SpellID::WEAK_POISON, D::NOT_APPLICABLE, [](Creature& caster, int) {
        caster.inflictPoison(consumablesRoll(4, 8));
        consumablesStar(caster, colours::GREEN);
        return true;
    });
    potion(SpellID::STRONG_POISON, D::NOT_APPLICABLE, [](Creature& caster, int) {
        caster.inflictPoison(consumablesRoll(14, 18));
        consumablesStar(caster, colours::GREEN);
        return true;
    });
    // Cumulative, as is POISON_WEAKNESS below, while the helpful timed potions VIGOUR and POWER
    // are not.
    potion(SpellID::WEAKNESS, D::SPECIAL,
           timed(SpellID::WEAKNESS, colours::GREEN, SOUND_DARKNESS, false, true, {{A::STRENGTH, -20}}));
    potion(SpellID::POISON_WEAKNESS, D::SPECIAL,
           timed(SpellID::POISON_WEAKNESS, colours::GREEN, SOUND_DARKNESS, false, true, {{A::POISON_RESISTANCE, -50}}));
    // The point of damage comes before the maximum drops, so a player at 20 of 20 who takes it in
    // full ends at 19 of 19. No attacker is passed, and the damage carries the name of
    // STATUS_POISONED.
    potion(SpellID::LOSE_LIFE, D::NOT_APPLICABLE, [](Creature& caster, int) {
        if (!isPlayer(caster)) return true;
        consumablesStar(caster, colours::RED);
        consumablesSound(SOUND_DARKNESS);
        caster.takeDamage(nullptr, Creatures::spellName(SpellID::STATUS_POISONED), 1, DamageType::TRUE, false, false);
        caster.changeAttribute(AttributeID::MAX_HEALTH, -1, true);
        return true;
    });
    potion(SpellID::POWER, D::SPECIAL,
           timed(SpellID::POWER, colours::RED, SOUND_HORSE, false, false,
                 {{A::ATTACK, 30}, {A::DODGE_CHANCE, 30}, {A::MELEE_DAMAGE_BONUS, 4}, {A::RANGED_DAMAGE_BONUS, 4}}));
    potion(SpellID::LOSE_MANA, D::NOT_APPLICABLE,
           attributeChange(colours::RED, SOUND_DARKNESS, AttributeID::MAX_MANA, -1));
    potion(SpellID::GAIN_LIFE, D::NOT_APPLICABLE,
           attributeChange(colours::YELLOW, SOUND_HARP, AttributeID::MAX_HEALTH, 1));
    potion(SpellID::GAIN_MANA, D::NOT_APPLICABLE,
           attributeChange(colours::YELLOW, SOUND_HARP, AttributeID::MAX_MANA, 1));
    potion(SpellID::LETHARGY, D::NOT_APPLICABLE,
           attributeChange(colours::RED, SOUND_DARKNESS, AttributeID::MAX_ENERGY, -1));
    // Paralysis of 5 to 10, again for any drinker.
    potion(SpellID::PARALYSIS, D::NOT_APPLICABLE, [](Creature& caster, int) {
        consumablesStar(caster, colours::RED);
        consumablesSound(SOUND_DARKNESS);
        caster.inflictParalysis(consumablesRoll(5, 10));
        return true;
    });
    potion(SpellID::INTOXICATE, D::LONG, [](Creature& caster, int power) {
        // The length follows the power through the LONG duration, the same one the entry is stored
        // with.
        int const turns = calculateDuration(AbilityDuration::LONG, power);
        std::vector<AttributeModifier> modifiers;
        if (caster.getTraitLevel(TraitID::DRUNKEN_MASTER) != 0) {
            // With a maximum health of 60 the upper bound is 60 / 5 + 8 = 20, so the heal is 4 to
            // 20. The test below keeps the range valid: the bound falls to 4 only at a maximum of
            // -20 or lower.
            int const high = caster.getAttribute(AttributeID::MAX_HEALTH) / 5 + 8;
            caster.heal(high > 4 ? consumablesRoll(4, high) : 4);
            // The DRUNKEN_MASTER gains dexterity where others lose it, and luck and attack on top;
            // the losses in perception and spell casting are the same for both.
            modifiers = {{A::PHYSICAL_RESISTANCE, 20}, {A::LUCK, 20}, {A::DEXTERITY, 10},
                         {A::ATTACK, 10},             {A::PERCEPTION, -10}, {A::SPELL_CAST_CHANCE, -25}};
        } else {
            modifiers = {{A::PHYSICAL_RESISTANCE, 20}, {A::DEXTERITY, -10}, {A::PERCEPTION, -10},
                         {A::SPELL_CAST_CHANCE, -25}};
        }
        caster.addSpellEffect(SpellID::INTOXICATE, turns, true, modifiers);
        return true;
    });
}

}  // namespace vorrak::ability
