// The attribute rules of playable characters, one block per attribute, each
// contribution in the order the character sheet lists it.
#include "ability/combat_stance.h"
#include "creatures/creature_attributes.h"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "ability/spell_profile.h"
#include "creatures/attribute_table.h"
#include "creatures/trait_table.h"
#include "engine/format_translated.h"
#include "engine/resource_manager.h"
#include "graphics/colour.h"
#include "items/item_definition.h"

namespace vorrak::Creatures {

using ability::SpellID;
using vorrak::graphics::Colour;

namespace {

// An id at or beyond COUNT yields a shared empty string instead of reading past the table. The
// string is static, so the returned reference stays valid after the call.
std::string const& attributeName(AttributeID::Enum id) {
    static std::string const none;
    return id < AttributeID::COUNT ? attributeDefinitions[id].getName() : none;
}

// The table is indexed without a range check, so the trait must be a real entry. Callers here pass
// fixed enumerators.
std::string const& creatureAttributesTraitName(TraitID::Enum trait) { return traitDefinitions[trait].getName(); }

// The profile's own name comes first. A spell without a profile falls back to a text key built
// from its enumerator name, in the form [SPELL_...].
std::string const& creatureAttributesSpellName(SpellID::Enum spell) {
    if (auto const* profile = ability::SpellProfile::getSpellProfile(spell)) return profile->getName();
    return ResourceManager::getString(StringID("[SPELL_" + std::string(ability::spellIDNames[spell]) + "]"));
}

std::string const& keyText(char const* key) { return ResourceManager::getString(StringID(key)); }

// The running total of one attribute and its optional explanation. Labels are
// looked up only when a breakdown is written.
class Tally {
public:
    // Both the inputs and the optional text are borrowed, so they must outlive the Tally. A null
    // `out` means that only the number is wanted.
    Tally(AttributeInputs const& in, std::string* out) : in(in), out(out) {}

    // Open to the rules, which read it midway for percentage shares and write it directly for caps
    // and floors. A direct write leaves no line in the breakdown, so the listed amounts may not
    // sum to the final value.
    int total = 0;

    // `label` is a callable, not a string, so a plain value computation does no text lookup or
    // formatting. Both branches must change the total by the same amount, or the explained value
    // would differ from the one in play.
    template <typename Label>
    void add(int amount, Label const& label) {
        if (out) {
            addAttributeContribution(out, total, amount, label());
        } else {
            total += amount;
        }
    }
    // Adds without checking the trait. It suits callers that have already tested the level, or
    // that share one test between several lines.
    void trait(TraitID::Enum t, int amount) {
        add(amount, [t] { return creatureAttributesTraitName(t); });
    }
    // A contribution that exists only while the character has the trait.
    template <typename Amount>
    void ifTrait(TraitID::Enum t, Amount const& amount) {
        // `amount()` runs only when the trait is present, and before the total changes. A callable
        // that reads `total` therefore sees the sum of everything listed above its own line.
        if (in.traitLevel(t) != 0) trait(t, amount());
    }
    // Chosen for arguments of type int. A narrower type such as int16_t would match the template
    // above instead and fail to compile, since it cannot be called.
    void ifTrait(TraitID::Enum t, int amount) {
        if (in.traitLevel(t) != 0) trait(t, amount);
    }
    // level/2 + 10 for a trait that grows with the character.
    void growingTrait(TraitID::Enum t) {
        // Grows with the character level, while the trait level only switches it on: level 1 gives
        // 0 + 10 = 10, level 7 gives 3 + 10 = 13.
        ifTrait(t, in.characterLevel() / 2 + 10);
    }
    void ifEffect(SpellID::Enum effect, int amount) {
        if (in.hasEffect(effect)) add(amount, [effect] { return creatureAttributesSpellName(effect); });
    }
    template <typename Amount>
    void ifEffect(SpellID::Enum effect, Amount const& amount) {
        // As with traits, the amount is worked out only while the effect is active, from the total
        // reached so far.
        if (in.hasEffect(effect)) add(amount(), [effect] { return creatureAttributesSpellName(effect); });
    }
    void ifSong(SpellID::Enum song, int amount) {
        if (in.isSpellsongActive(song)) add(amount, [song] { return creatureAttributesSpellName(song); });
    }
    template <typename Amount>
    void ifStance(uint8_t stance, SpellID::Enum name, Amount const& amount) {
        // The stance number decides whether the amount applies, and the spell id serves only as
        // its label. A character has one stance number, so of several calls for different stances
        // at most one adds anything.
        if (in.combatStance() == stance) add(amount(), [name] { return creatureAttributesSpellName(name); });
    }
    void ifPerk(PerkID::Enum perk, char const* key, int amount) {
        // The amount is a plain int, so the caller has already computed it, perk or not. A share
        // of the total is thus fixed before this call.
        if (in.hasPerk(perk)) add(amount, [key] { return keyText(key); });
    }
    void attribute(AttributeID::Enum labelId, int amount) {
        // `labelId` only names the line. The value is not looked up here, so the caller passes the
        // share it wants, already multiplied or divided.
        add(amount, [labelId] { return attributeName(labelId); });
    }
    void depth() {
        // The malus is positive on deeper levels and is negated here: a depth malus of 4 adds -4.
        add(-in.depthMalus(), [] { return keyText("[DUNGEON_LEVEL]"); });
    }
    // COMBAT_EXPERTISE's part, named with the misses it counts: it comes and
    // goes from swing to swing while nothing else on screen changes, so its
    // line stands even at 0.
    void missStreak(int amount) {
        add(amount, [this] {
            return formatTranslated("[MISSES_IN_A_ROW]", creatureAttributesTraitName(TraitID::COMBAT_EXPERTISE),
                                    in.missStreak());
        });
    }
    // ATTACK counts twice in a hit chance. Explained, the part the miss streak
    // adds to it is a line of its own; the sum is the same.
    void attackTwice() {
        int const attack = in.attribute(AttributeID::ATTACK);
        // Without a breakdown, or without the trait that makes the streak count, there is nothing
        // to split, and the second attribute computation is spared.
        if (!out || in.traitLevel(TraitID::COMBAT_EXPERTISE) == 0) {
            attribute(AttributeID::ATTACK, attack * 2);
            return;
        }
        // The streak's part is the difference of two effective values rather than misses times 5,
        // because encumbrance and stances scale it as well. With attack 60 and steady 45 the lines
        // read 90 and 30, which sum to 120, the same as 60 * 2.
        int const steady = in.attributeWithoutMissStreak(AttributeID::ATTACK);
        attribute(AttributeID::ATTACK, steady * 2);
        missStreak((attack - steady) * 2);
    }
    // The amount that halves the total when added. Division truncates toward zero, so an odd total
    // keeps the larger half: 25 gives -12 and leaves 13. Below zero the sign flips: -20 gives +10.
    int halfOff() const { return -(total / 2); }

private:
    AttributeInputs const& in;
    std::string* out;
};

// Order matters wherever an amount is a share of `t.total`: it covers what was added before it and
// nothing after. Moving such a line changes the value, not just the layout of the sheet.
void applyPrimaryRules(AttributeInputs const& in, AttributeID::Enum id, Tally& t) {
    using A = AttributeID;
    // Reads effective values, so the attributes used by a rule must not depend in turn on the one
    // being computed. ATTACK can read STRENGTH and DEXTERITY because their rules read no other
    // attribute.
    auto attr = [&in](A::Enum other) { return int(in.attribute(other)); };
    switch (id) {
    case A::ATTACK:
        t.growingTrait(TraitID::COMBAT_TRAINING);
        // The trait is tested here because `missStreak` writes its line even for 0, and a
        // character without the trait should not see it. Three misses add 15.
        if (in.traitLevel(TraitID::COMBAT_EXPERTISE) != 0) t.missStreak(in.missStreak() * 5);
        t.ifTrait(TraitID::DRAGON_BLOOD, 5);
        t.ifTrait(TraitID::BLOODLUST, [&] { return attr(A::STRENGTH) / 2; });
        t.ifTrait(TraitID::DUELIST, [&] { return attr(A::DEXTERITY) / 2; });
        t.ifSong(SpellID::WAR_DRUMS, 10);
        // Encumbrance costs a share of the attack built so far.
        t.attribute(A::ENCUMBERANCE,
                    static_cast<int>(float(attr(A::ENCUMBERANCE)) * (float(t.total) * 0.01f)));
        // Comes after the encumbrance share, which therefore ignores it, and before the stances,
        // which include it: 80 drops to 30, and the offensive stance then adds 15 for 45.
        t.ifEffect(SpellID::CURSE_OF_THOR, -50);
        t.ifStance(CombatStance::OFFENSIVE, SpellID::COMBAT_STYLE_OFFENSIVE, [&] { return t.total / 2; });
        t.ifStance(CombatStance::DEFENSIVE, SpellID::COMBAT_STYLE_DEFENSIVE, [&] { return t.halfOff(); });
        break;
    case A::STRENGTH:
        t.growingTrait(TraitID::STRONG);
        t.ifTrait(TraitID::DRAGON_BLOOD, 5);
        break;
    case A::DEXTERITY:
        t.growingTrait(TraitID::AGILE);
        t.ifTrait(TraitID::DRAGON_BLOOD, 5);
        // Stands last so that it halves base, effects and traits together: a total of 35 loses 17
        // and ends at 18.
        t.ifEffect(SpellID::CURSE_OF_SKADI, [&] { return t.halfOff(); });
        break;
    case A::PERCEPTION:
        t.growingTrait(TraitID::PERCEPTIVE);
        t.ifTrait(TraitID::DRAGON_BLOOD, 5);
        t.ifTrait(TraitID::NEAR_SIGHTED, [&] { return t.halfOff(); });
        break;
    case A::LUCK:
        // The penalty deepens with the dungeon: a depth malus of 4 makes it -19.
        t.ifTrait(TraitID::UNLUCKY, [&] { return -15 - in.depthMalus(); });
        t.growingTrait(TraitID::LUCKY);
        t.ifTrait(TraitID::BLESSED, 10);
        t.ifTrait(TraitID::ELF_BLOOD, 5);
        t.ifEffect(SpellID::CURSE_OF_FORTUNA, -50);
        break;
    case A::SPELL_POWER:
        t.growingTrait(TraitID::MAGIC_TALENT);
        // Takes a quarter of the stored base, because the effective SPELL_POWER is the very value
        // being built here.
        t.ifTrait(TraitID::ELDER_MAGIC, [&] { return in.baseAttribute(A::SPELL_POWER) / 4; });
        // Base luck again, so luck gained or lost through effects, traits and curses does not
        // carry over into spell power.
        t.ifTrait(TraitID::ELF_BLOOD, [&] { return in.baseAttribute(A::LUCK) / 2; });
        t.ifEffect(SpellID::CURSE_OF_ODIN, [&] { return t.total / 2; });
        // A cap written as a contribution, so the breakdown shows what was lost: 42 gets -12 and
        // ends at 30. The test keeps totals under 30 from being raised to it, and the line must
        // stay last to hold the limit.
        if (t.total > 30) t.ifTrait(TraitID::HEDGE_WIZARD, [&] { return 30 - t.total; });
        break;
    case A::MAX_HEALTH:
        t.growingTrait(TraitID::CONSTITUTION);
        t.ifTrait(TraitID::STURDY, [&] { return attr(A::STRENGTH) / 2; });
        // A tenth of the health gathered so far, including the strength share: 87 gives 8.
        t.ifPerk(PerkID::FORTITUDE, "[PERK_FORTITUDE]", t.total / 10);
        // Penalties can never bring maximum health below 1.
        t.total = std::max(t.total, 1);
        break;
    case A::MAX_ENERGY:
        t.ifSong(SpellID::THE_ENDLESS_MARCH, 15);
        t.attribute(A::ENCUMBERANCE, attr(A::ENCUMBERANCE) / 5);
        t.total = std::max(t.total, 1);
        // Applied after the floor, so a paralyzed character ends between 1 and 5.
        if (in.hasEffect(SpellID::STATUS_PARALYZED)) t.total = std::min(t.total, 5);
        break;
    case A::MAX_MANA:
        t.growingTrait(TraitID::MANA);
        t.ifTrait(TraitID::ELF_BLOOD, 5);
        t.total = std::max(t.total, 0);
        break;
    default:
        break;
    }
}

// These values build mostly on the effective primary attributes, so a change to a primary rule
// carries through to them. Caps come after the contributions they limit.
void applyCombatRules(AttributeInputs const& in, AttributeID::Enum id, Tally& t) {
    using A = AttributeID;
    auto attr = [&in](A::Enum other) { return int(in.attribute(other)); };
    switch (id) {
    case A::MELEE_DAMAGE_BONUS:
        // One test covers two lines with the same label: a quarter of strength, and half of the
        // missing hit points. With 50 of 80 hit points left the second adds 15.
        if (in.traitLevel(TraitID::BERSERK) != 0) {
            t.trait(TraitID::BERSERK, attr(A::STRENGTH) / 4);
            t.trait(TraitID::BERSERK, (attr(A::MAX_HEALTH) - in.currentHitPoints()) / 2);
        }
        t.ifSong(SpellID::WAR_DRUMS, 4);
        break;
    case A::MELEE_HIT_CHANCE: {
        t.attackTwice();
        // The kind is -1 without a weapon, which matches no class and also fails the `kind >= 0`
        // test, so bare hands get no mastery bonus. A sword wielder with both SWORD_MASTER and
        // WEAPON_GRANDMASTER gets 20.
        int const kind = in.meleeWeaponKind();
        if (kind == int(WeaponClass::SWORD)) t.ifTrait(TraitID::SWORD_MASTER, 10);
        if (kind == int(WeaponClass::AXE)) t.ifTrait(TraitID::AXE_MASTER, 10);
        if (kind == int(WeaponClass::BLUNT)) t.ifTrait(TraitID::BLUNT_MASTER, 10);
        if (kind == int(WeaponClass::POLEARM)) t.ifTrait(TraitID::POLEARM_MASTER, 10);
        if (kind >= 0) t.ifTrait(TraitID::WEAPON_GRANDMASTER, 10);
        // Both halvings follow the mastery bonuses and so cut those too. Only one can apply, as
        // the stance is a single number.
        t.ifStance(CombatStance::VITAL_STRIKE, SpellID::COMBAT_STYLE_VITAL_STRIKE, [&] { return t.halfOff(); });
        t.ifStance(CombatStance::CRUSHING_BLOW, SpellID::COMBAT_STYLE_CRUSHING_BLOW, [&] { return t.halfOff(); });
        break;
    }
    case A::MELEE_CRITICAL_CHANCE: {
        int const dex = attr(A::DEXTERITY), luck = attr(A::LUCK);
        t.attribute(A::DEXTERITY, dex / 10);
        t.attribute(A::LUCK, luck / 10);
        bool const assassin = in.traitLevel(TraitID::ASSASSINATE) != 0;
        // Two separate divisions, each dropping its remainder: dexterity 25 and luck 17 give 2 + 1
        // = 3, where dividing their sum would give 4.
        if (assassin) t.trait(TraitID::ASSASSINATE, dex / 10 + luck / 10);
        t.ifStance(CombatStance::VITAL_STRIKE, SpellID::COMBAT_STYLE_VITAL_STRIKE, [&] { return t.total / 2; });
        // The cap follows the stance bonus, so VITAL_STRIKE cannot push past it. The trait raises
        // the limit from 25 to 45 besides adding its own share.
        t.total = std::min(t.total, assassin ? 45 : 25);
        break;
    }
    case A::RANGED_DAMAGE_BONUS:
        t.ifTrait(TraitID::PRECISE_SHOT, [&] { return attr(A::PERCEPTION) / 5; });
        t.ifTrait(TraitID::ARCANE_SHOT, [&] { return attr(A::SPELL_POWER) / 4; });
        t.ifSong(SpellID::WAR_DRUMS, 4);
        break;
    case A::RANGED_HIT_CHANCE:
        t.attackTwice();
        t.ifTrait(TraitID::PRECISE_SHOT, [&] { return attr(A::PERCEPTION); });
        t.ifTrait(TraitID::ARCHERY, 10);
        // Last, so it halves the doubled attack and the archery bonuses along with the rest.
        t.ifTrait(TraitID::ONE_EYED, [&] { return t.halfOff(); });
        break;
    case A::RANGED_CRITICAL_CHANCE: {
        int const dex = attr(A::DEXTERITY), luck = attr(A::LUCK);
        t.attribute(A::DEXTERITY, dex / 10);
        t.attribute(A::LUCK, luck / 10);
        bool const sharpshooter = in.traitLevel(TraitID::SHARPSHOOTER) != 0;
        // One division of the sum, unlike ASSASSINATE.
        if (sharpshooter) t.trait(TraitID::SHARPSHOOTER, (dex + luck) / 10);
        t.total = std::min(t.total, sharpshooter ? 45 : 25);
        break;
    }
    case A::DODGE_CHANCE:
        t.attribute(A::DEXTERITY, attr(A::DEXTERITY) * 2);
        t.attribute(A::LUCK, attr(A::LUCK) / 5);
        t.attribute(A::ENCUMBERANCE, attr(A::ENCUMBERANCE));
        t.ifEffect(SpellID::CURSE_OF_TYR, -50);
        // Adding the total to itself doubles it, with the curse already taken off: 70 - 50 leaves
        // 20, which becomes 40.
        t.ifStance(CombatStance::DEFENSIVE, SpellID::COMBAT_STYLE_DEFENSIVE, [&] { return t.total; });
        t.ifStance(CombatStance::RECKLESS_ATTACK, SpellID::COMBAT_STYLE_RECKLESS_ATTACK, [&] { return t.halfOff(); });
        t.ifStance(CombatStance::OFFENSIVE, SpellID::COMBAT_STYLE_OFFENSIVE, [&] { return t.halfOff(); });
        break;
    case A::BLOCK_CHANCE:
        t.ifTrait(TraitID::PARRY, 15);
        t.ifEffect(SpellID::CURSE_OF_TYR, -50);
        // Only an upper limit. SHIELD_MASTERY takes half of this value for three of the
        // resistances.
        t.total = std::min(t.total, 75);
        break;
    case A::ARMOUR:
        t.ifTrait(TraitID::DRAGON_BLOOD, 5);
        t.ifSong(SpellID::RALLYING_FANFARE, 4);
        t.attribute(A::MAGIC_ARMOUR, attr(A::MAGIC_ARMOUR));
        break;
    case A::NUMBER_OF_ATTACKS:
        // In the COUNTERSTRIKE stance neither attack nor dexterity adds attacks, which leaves the
        // base and effect modifiers.
        if (in.combatStance() != CombatStance::COUNTERSTRIKE) {
            // Every full 25 points give one more attack, so 60 gives 2. The test for a positive
            // value matters because -30 / 25 is -1 and would take an attack away.
            if (int const attack = attr(A::ATTACK); attack > 0) t.attribute(A::ATTACK, attack / 25);
            if (in.traitLevel(TraitID::DUAL_WEAPON_FIGHTING) != 0) {
                if (int const dex = attr(A::DEXTERITY); dex > 0) t.trait(TraitID::DUAL_WEAPON_FIGHTING, dex / 25);
            }
        }
        break;
    default:
        break;
    }
}

// No amount here depends on the running total, so the order of lines shapes only the breakdown.
// Nor is there a cap or floor: a weakness may take the value below zero.
void applyResistanceRules(AttributeInputs const& in, AttributeID::Enum id, Tally& t) {
    using A = AttributeID;
    // Handed over uncalled, so the block chance is computed only for a character with
    // SHIELD_MASTERY. A block chance of 75 gives 37.
    auto blockHalf = [&in] { return in.attribute(A::BLOCK_CHANCE) / 2; };
    switch (id) {
    case A::FIRE_RESISTANCE:
        t.ifTrait(TraitID::DRAGON_BLOOD, 50);
        t.ifTrait(TraitID::SHIELD_MASTERY, blockHalf);
        t.ifPerk(PerkID::ELEMENTAL_ATTUNEMENT, "[PERK_ELEMENTAL_ATTUNEMENT]", 10);
        t.ifTrait(TraitID::VAMPIRISM, -100);
        t.ifTrait(TraitID::TROLL_BLOOD, -50);
        t.ifSong(SpellID::FLAME_DANCE, 25);
        break;
    case A::COLD_RESISTANCE:
        t.ifTrait(TraitID::OLD_GODS, 50);
        t.ifTrait(TraitID::SHIELD_MASTERY, blockHalf);
        t.ifTrait(TraitID::VAMPIRISM, 50);
        t.ifPerk(PerkID::ELEMENTAL_ATTUNEMENT, "[PERK_ELEMENTAL_ATTUNEMENT]", 10);
        break;
    case A::POISON_RESISTANCE:
        t.ifTrait(TraitID::POISON_RESISTANCE, 70);
        t.ifTrait(TraitID::POISON_WEAKNESS, -100);
        t.ifTrait(TraitID::VAMPIRISM, 30);
        t.ifTrait(TraitID::DRUNKEN_MASTER, 15);
        break;
    case A::LIGHTNING_RESISTANCE:
        t.ifTrait(TraitID::GENIEKIND, 50);
        t.ifTrait(TraitID::SHIELD_MASTERY, blockHalf);
        t.ifPerk(PerkID::ELEMENTAL_ATTUNEMENT, "[PERK_ELEMENTAL_ATTUNEMENT]", 10);
        break;
    case A::PHYSICAL_RESISTANCE:
        t.ifTrait(TraitID::FRAIL, -50);
        break;
    case A::MAGIC_RESISTANCE:
        t.ifTrait(TraitID::MAGIC_RESISTANCE, 70);
        t.ifTrait(TraitID::MAGIC_WEAKNESS, -100);
        break;
    default:
        break;
    }
}

// AMBUSH_REDUCTION is the one case here whose amounts look at the running total. In the others the
// lines could change places without changing the value.
void applyExplorationRules(AttributeInputs const& in, AttributeID::Enum id, Tally& t) {
    using A = AttributeID;
    auto attr = [&in](A::Enum other) { return int(in.attribute(other)); };
    switch (id) {
    case A::LIGHT_LEVEL:
        t.ifSong(SpellID::SERENADE_OF_HOPE, 3);
        break;
    case A::ARMOUR_REGENERATION:
        t.ifSong(SpellID::RALLYING_FANFARE, 5);
        break;
    case A::FIND_TRAPS:
        t.attribute(A::PERCEPTION, attr(A::PERCEPTION) * 2);
        t.ifTrait(TraitID::DANGER_SENSE, 70);
        t.ifTrait(TraitID::TRAP_EXPERTISE, 20);
        t.ifTrait(TraitID::UNOBSERVANT, -100);
        t.depth();
        break;
    case A::FIND_SECRETS:
        t.attribute(A::PERCEPTION, attr(A::PERCEPTION) * 2);
        t.ifTrait(TraitID::SENSE_EARTH, 30);
        t.ifTrait(TraitID::SPELUNKER, 20);
        t.ifTrait(TraitID::TREASURE_HUNTER, 50);
        t.ifSong(SpellID::SECRET_RHYMES, 35);
        t.ifTrait(TraitID::UNOBSERVANT, -100);
        t.depth();
        break;
    case A::AMBUSH_REDUCTION:
        t.attribute(A::PERCEPTION, attr(A::PERCEPTION) * 3);
        t.ifTrait(TraitID::DANGER_SENSE, 50);
        t.ifTrait(TraitID::SENSE_MONSTERS, 50);
        // Must come before the UNOBSERVANT line, which chooses between halving and a flat loss by
        // the total this leaves.
        t.ifEffect(SpellID::CURSE_OF_HEIMDALL, -100);
        // An unobservant character halves a positive total; at 0 or below it
        // costs the same 100 as in the other detection attributes (the floor
        // below still holds).
        t.ifTrait(TraitID::UNOBSERVANT, [&] { return t.total > 0 ? t.halfOff() : -100; });
        // Has to follow every penalty: a total of -10 with UNOBSERVANT falls to -110 and is
        // brought back to -60.
        t.total = std::max(t.total, -60);
        break;
    case A::THEFT_RESISTANCE:
        t.attribute(A::PERCEPTION, attr(A::PERCEPTION) * 3);
        t.ifTrait(TraitID::BOUNTY_HUNTER, 50);
        t.ifTrait(TraitID::UNOBSERVANT, -100);
        break;
    case A::SNEAK_CHANCE:
        t.attribute(A::DEXTERITY, attr(A::DEXTERITY));
        t.attribute(A::LUCK, attr(A::LUCK));
        // Counts dexterity a second time on top of the flat 25: dexterity 30 and luck 10 give 30 +
        // 10 + 55 = 95 before encumbrance.
        t.ifTrait(TraitID::STEALTHY, [&] { return attr(A::DEXTERITY) + 25; });
        t.attribute(A::ENCUMBERANCE, attr(A::ENCUMBERANCE));
        break;
    case A::PICK_POCKETS:
        // Without THIEVERY neither attribute helps, and only the base value and effect modifiers
        // count.
        if (in.traitLevel(TraitID::THIEVERY) != 0) {
            t.attribute(A::DEXTERITY, attr(A::DEXTERITY) * 2);
            t.attribute(A::LUCK, attr(A::LUCK));
        }
        break;
    case A::SPELL_CAST_CHANCE:
        t.ifTrait(TraitID::SORCERY, 50);
        t.add(attr(A::LUCK) / 5, [] { return keyText("[ATTRIBUTE_LUCK]"); });
        t.attribute(A::ENCUMBERANCE, attr(A::ENCUMBERANCE));
        break;
    case A::GOLD_FIND:
        // Luck works both ways: -10 luck costs 30.
        t.attribute(A::LUCK, attr(A::LUCK) * 3);
        t.ifTrait(TraitID::TREASURE_HUNTER, 25);
        t.ifTrait(TraitID::GOD_OF_WEALTH, 25);
        t.ifTrait(TraitID::POVERTY, -50);
        t.ifEffect(SpellID::CURSE_OF_THE_LEPERCHAUN, -100);
        break;
    case A::LORE_GAIN:
        t.ifTrait(TraitID::LORE_MASTER, 100);
        t.ifTrait(TraitID::FAST_LEARNER, 30);
        t.ifPerk(PerkID::PHILOSOPHY, "[PERK_PHILOSOPHY]", 10);
        t.ifTrait(TraitID::STUPID, -50);
        break;
    default:
        break;
    }
}

}  // namespace

void addAttributeContribution(std::string* breakdown, int& total, int amount, std::string const& label) {
    // The total is updated before the null check, so the function also works as a plain addition
    // when no text is wanted.
    total += amount;
    if (!breakdown) return;
    Colour const colour = amount > 0 ? Colour{0, 255, 0} : amount < 0 ? Colour{255, 0, 0} : Colour{255, 255, 255};
    // Appends to the text, so lines stand in the order the contributions are made.
    fmt::format_to(std::back_inserter(*breakdown), "{}{}: {}\n", colour.toTextCode(), label, amount);
}

int16_t computeCharacterAttribute(AttributeInputs const& in, AttributeID::Enum id, std::string* breakdown) {
    using A = AttributeID;
    // NO_MAGIC overrides everything for these two attributes: base, effect modifiers and other
    // traits are not even looked at.
    if ((id == A::SPELL_POWER || id == A::MAX_MANA) && in.traitLevel(TraitID::NO_MAGIC) != 0) return 0;

    Tally t(in, breakdown);
    // The base is set directly rather than added, because it gets its own uncoloured line below
    // instead of a contribution line.
    t.total = in.baseAttribute(id);
    // The assignment clears whatever the string held, so it has to come before the first
    // contribution is appended.
    if (breakdown) {
        *breakdown = "-" + attributeName(id) + "-\n";
        fmt::format_to(std::back_inserter(*breakdown), "{}: {}\n", keyText("[STAT_BASE]"), t.total);
    }
    // Effect modifiers enter before the rules, so halvings, stance shares and caps act on them
    // too. Capturing the label by reference is enough, because `add` uses it at once or not at
    // all.
    in.forEachEffectModifier(id, breakdown != nullptr,
                             [&](int value, std::string const& label) { t.add(value, [&label] { return label; }); });

    // An id outside the table has no rules and keeps its base plus effect modifiers.
    if (id < A::COUNT) {
        // Each group handles its own ids and leaves the others alone.
        applyPrimaryRules(in, id, t);
        // No id appears in more than one group, so the order of these calls does not affect the
        // result. An id added to two groups would collect both sets of rules.
        applyCombatRules(in, id, t);
        applyResistanceRules(in, id, t);
        applyExplorationRules(in, id, t);
    }
    // A total beyond 16 bits is held at the limit rather than wrapped into
    // the opposite sign.
    return static_cast<int16_t>(std::clamp(t.total, int(std::numeric_limits<int16_t>::min()),
                                           int(std::numeric_limits<int16_t>::max())));
}

}  // namespace vorrak::Creatures
