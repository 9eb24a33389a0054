// Damage ranges of heroes and summoned creatures, and the hero's attribute additions.
#include "creatures/damage_ranges.h"

#include <fmt/format.h>

#include "ability/spell_profile.h"
#include "creatures/attribute_table.h"
#include "creatures/creature_attributes.h"
#include "creatures/playable_character.h"
#include "creatures/trait_table.h"
#include "engine/resource_manager.h"
#include "graphics/colour.h"
#include "items/item.h"
#include "items/item_definition.h"

namespace vorrak::Creatures {

using ability::SpellID;
using vorrak::graphics::Colour;

namespace {

// The colour codes are built on first use and kept, so these helpers can hand out references that
// stay valid.
std::string const& green() {
    static std::string const code = Colour{0, 255, 0}.toTextCode();
    return code;
}
std::string const& white() {
    static std::string const code = Colour{255, 255, 255}.toTextCode();
    return code;
}
std::string const& yellow() {
    static std::string const code = Colour{255, 255, 0}.toTextCode();
    return code;
}

std::string const& text(char const* key) { return ResourceManager::getString(StringID(key)); }
// The id indexes the table directly, without a range check, so callers must pass a real trait; the
// attribute names below work the same way.
std::string const& damageRangesTraitName(TraitID::Enum trait) { return traitDefinitions[trait].getName(); }
std::string const& damageRangesAttributeName(AttributeID::Enum id) { return attributeDefinitions[id].getName(); }
std::string const& damageRangesSpellName(SpellID::Enum spell) {
    // Static because the function returns a reference: a spell without a profile still needs an
    // empty string that outlives the call.
    static std::string const none;
    auto const* profile = ability::SpellProfile::getSpellProfile(spell);
    return profile ? profile->getName() : none;
}
std::string range(int minimum, int maximum) { return fmt::format("{}-{}", minimum, maximum); }

// Appends to the breakdown, or does nothing when the caller wants none. The arguments are
// evaluated before the null test, so callers check `out` themselves where a label needs a lookup.
template <typename... Args>
void line(std::string* out, fmt::format_string<Args...> format, Args&&... args) {
    if (out) fmt::format_to(std::back_inserter(*out), format, std::forward<Args>(args)...);
}

// What the ranges read of an item: the properties of its kind.
ItemDefinition const& kindOf(Item const& item) { return getItemDefinition(item.getId()); }
int property(Item const& item, ItemProperty key) { return kindOf(item).getProperty(key); }
std::pair<int, int> damageRange(Item const& item) {
    // The minimum sits in the low byte and the maximum in the high byte: 0x0A03 gives 3 to 10. The
    // unsigned cast keeps a high byte above 127 from turning negative.
    auto const packed = static_cast<uint16_t>(property(item, ItemProperty::DAMAGE));
    return {packed & 0xff, packed >> 8};
}
bool isType(std::shared_ptr<Item> const& item, ItemType::Enum type) {
    // An empty slot counts as no type at all, so callers need no null test of their own.
    return item && kindOf(*item).getType() == type;
}

bool damageRangesHas(PlayableCharacter const& c, TraitID::Enum trait) { return c.getTraitLevel(trait) != 0; }

}  // namespace

int weaponMastery(PlayableCharacter const& hero, int kind) {
    // A grandmaster level replaces the class mastery even where that one is higher; the two are
    // not added.
    if (int const grand = hero.getTraitLevel(TraitID::WEAPON_GRANDMASTER)) return grand;
    switch (kind) {
    case int(WeaponClass::SWORD): return hero.getTraitLevel(TraitID::SWORD_MASTER);
    case int(WeaponClass::AXE): return hero.getTraitLevel(TraitID::AXE_MASTER);
    case int(WeaponClass::BLUNT): return hero.getTraitLevel(TraitID::BLUNT_MASTER);
    case int(WeaponClass::POLEARM): return hero.getTraitLevel(TraitID::POLEARM_MASTER);
    default: return 0;
    }
}

int raiseByPercent(int value, int percent) {
    // The cast drops the fraction toward zero, so a raise of 7 by 50 gives 10 (3.5 becomes 3) and
    // a cut of 7 by 50 gives 4.
    return value + static_cast<int>(float(value) * 0.01f * float(percent));
}

// Each step works on the result of the one before, so the order matters: weapons, shield bash,
// flat bonuses, fighting styles, stance. A mastered weapon of 3-11 becomes 4-16; with a damage
// bonus of 2 and a strength of 23 (adding 5) it ends at 11-23 if no other step applies.
std::pair<int, int> heroMeleeDamage(PlayableCharacter const& hero, std::string* out) {
    auto attr = [&hero](AttributeID::Enum id) { return int(hero.getAttribute(id)); };
    int lo = 0, hi = 0;
    bool light = false;
    auto const mainHand = hero.getEquippedItem(ItemType::MELEE_WEAPON);
    auto const offHand = hero.getEquippedItem(ItemType::SHIELD);
    // The shield slot may hold a second melee weapon, in which case both ranges are summed. A real
    // shield or an empty hand is skipped here.
    for (auto const& weapon : {mainHand, offHand}) {
        if (!isType(weapon, ItemType::MELEE_WEAPON)) continue;
        bool const isLight = property(*weapon, ItemProperty::FINESSE) != 0;
        // One light weapon in either hand is enough to let dexterity stand in for strength further
        // down.
        light = light || isLight;
        int bonus = weaponMastery(hero, property(*weapon, ItemProperty::WEAPON_CLASS)) != 0 ? 50 : 0;
        // Adds to the mastery bonus rather than multiplying it: a mastered light weapon of a
        // duelist gets 100 per cent.
        if (damageRangesHas(hero, TraitID::DUELIST) && isLight) bonus += 50;
        auto [minimum, maximum] = damageRange(*weapon);
        std::string const name = out ? kindOf(*weapon).getName() : std::string();
        if (bonus == 0) {
            line(out, "{}: {}\n", name, range(minimum, maximum));
        } else {
            minimum = raiseByPercent(minimum, bonus);
            maximum = raiseByPercent(maximum, bonus);
            line(out, "{}{}: {} (+{}%){}\n", green(), name, range(minimum, maximum), bonus, white());
        }
        lo += minimum;
        hi += maximum;
    }
    // No weapon contributed any damage. Martial arts need both hands empty, so a hero holding only
    // a shield gets the plain 0-1.
    if (hi == 0) {
        if (damageRangesHas(hero, TraitID::MARTIAL_ARTS) && !mainHand && !offHand) {
            int const a = attr(AttributeID::ATTACK);
            // An attack of 40 gives 9-13. Bare hands then count as light, so dexterity can apply.
            lo = a / 5 + 1;
            hi = a / 4 + 3;
            light = true;
            if (out) {
                line(out, "{}{}: {} ({}){}\n", green(), text("[STAT_BASE]"), range(lo, hi),
                     damageRangesTraitName(TraitID::MARTIAL_ARTS), white());
            }
        } else {
            lo = 0;
            hi = 1;
            if (out) line(out, "{}: {}\n", text("[STAT_BASE]"), range(lo, hi));
        }
    }
    // Raises only the weapon or bare-hand range, as the flat bonuses are added later. The slot
    // must hold a real shield, not a second weapon.
    if (damageRangesHas(hero, TraitID::SHIELD_BASH) && isType(offHand, ItemType::SHIELD)) {
        int const p = attr(AttributeID::BLOCK_CHANCE);
        if (out) line(out, "{}: +{}%\n", damageRangesTraitName(TraitID::SHIELD_BASH), p);
        lo = raiseByPercent(lo, p);
        hi = raiseByPercent(hi, p);
    }
    int const d = attr(AttributeID::MELEE_DAMAGE_BONUS);
    if (out) line(out, "{}: {:+}\n", damageRangesAttributeName(AttributeID::MELEE_DAMAGE_BONUS), d);
    int s = attr(AttributeID::STRENGTH) / 4;
    AttributeID::Enum source = AttributeID::STRENGTH;
    if (light) {
        // The better quarter counts, rounded down. On a tie dexterity is named in the breakdown:
        // strength 20 and dexterity 23 both give 5.
        if (int const x = attr(AttributeID::DEXTERITY) / 4; x >= s) {
            s = x;
            source = AttributeID::DEXTERITY;
        }
    }
    if (out) line(out, "{}: {:+}\n", damageRangesAttributeName(source), s);
    int minimum = lo + d + s, maximum = hi + d + s;
    // Unlike shield bash, this percentage also raises the damage bonus and the attribute share
    // already added.
    if (damageRangesHas(hero, TraitID::FIGHTING_STYLES)) {
        int const a = attr(AttributeID::ATTACK);
        if (out) line(out, "{}: {:+}%\n", damageRangesTraitName(TraitID::FIGHTING_STYLES), a);
        minimum = raiseByPercent(minimum, a);
        maximum = raiseByPercent(maximum, a);
    }
    switch (hero.getCombatStance()) {
    case CombatStance::BLADE_FLURRY:
        // The loss is truncated toward zero, so a 10 loses 2, not 3, and becomes 8.
        minimum += static_cast<int>(float(minimum) * -0.25f);
        maximum += static_cast<int>(float(maximum) * -0.25f);
        if (out) line(out, "{}: -25%\n", damageRangesSpellName(SpellID::COMBAT_STYLE_BLADE_FLURRY));
        break;
    case CombatStance::RECKLESS_ATTACK:
        minimum *= 2;
        maximum *= 2;
        if (out) line(out, "{}: +100%\n", damageRangesSpellName(SpellID::COMBAT_STYLE_RECKLESS_ATTACK));
        break;
    case CombatStance::SAVAGE_STRIKE:
        minimum *= 2;
        maximum *= 2;
        if (out) line(out, "{}: +100%\n", damageRangesSpellName(SpellID::COMBAT_STYLE_SAVAGE_STRIKE));
        break;
    case CombatStance::DIRTY_BLOW: {
        // Every full 5 points of luck add 1 to both ends: a luck of 12 adds 2.
        int const bonus = attr(AttributeID::LUCK) / 5;
        minimum += bonus;
        maximum += bonus;
        if (out) line(out, "{}: {:+}\n", damageRangesSpellName(SpellID::COMBAT_STYLE_DIRTY_BLOW), bonus);
        break;
    }
    default:
        break;
    }
    if (out) line(out, "{}{}: {}\n", yellow(), text("[STAT_TOTAL]"), range(minimum, maximum));
    return {minimum, maximum};
}

std::pair<int, int> heroRangedDamage(PlayableCharacter const& hero, std::string* out) {
    auto const weapon = hero.getEquippedItem(ItemType::RANGED_WEAPON);
    // Without a ranged weapon there is no range and the breakdown stays untouched, not even a
    // total line.
    if (!weapon) return {0, 0};
    auto [minimum, maximum] = damageRange(*weapon);
    int bonus = damageRangesHas(hero, TraitID::ARCHERY) ? 50 : 0;
    bool const slingBullets = property(*weapon, ItemProperty::AMMO_KIND) == int(AmmoKind::BULLETS);
    // Both traits add up to 150 per cent on a weapon that fires bullets: 3-9 becomes 7-22.
    if (damageRangesHas(hero, TraitID::SLING_MASTERY) && slingBullets) bonus += 100;
    std::string const name = out ? kindOf(*weapon).getName() : std::string();
    if (bonus == 0) {
        line(out, "{}: {}\n", name, range(minimum, maximum));
    } else {
        minimum = raiseByPercent(minimum, bonus);
        maximum = raiseByPercent(maximum, bonus);
        line(out, "{}{}: {} (+{}%){}\n", green(), name, range(minimum, maximum), bonus, white());
    }
    // The flat bonuses follow the percentage, so the traits never raise them.
    int const r = hero.getAttribute(AttributeID::RANGED_DAMAGE_BONUS);
    minimum += r;
    maximum += r;
    if (out) line(out, "{}: {:+}\n", damageRangesAttributeName(AttributeID::RANGED_DAMAGE_BONUS), r);
    int const x = hero.getAttribute(AttributeID::DEXTERITY) / 4;
    minimum += x;
    maximum += x;
    if (out) {
        line(out, "{}: {:+}\n", damageRangesAttributeName(AttributeID::DEXTERITY), x);
        line(out, "{}{}: {}\n", yellow(), text("[STAT_TOTAL]"), range(minimum, maximum));
    }
    return {minimum, maximum};
}

namespace {

// The hero's additions, equipment and cap on top of the playable character's value.
int16_t heroAdditions(PlayableCharacter const& hero, HeroFacts const& facts, AttributeID::Enum id, int value,
                      std::string* out) {
    using A = AttributeID;
    // Works on the running `value` by reference, so each case below sees what was added before it.
    auto add = [&](int amount, std::string const& label) { addAttributeContribution(out, value, amount, label); };
    auto addTrait = [&](TraitID::Enum trait, int amount) {
        add(amount, out ? damageRangesTraitName(trait) : std::string());
    };
    auto const mainHand = hero.getEquippedItem(ItemType::MELEE_WEAPON);
    auto const offHand = hero.getEquippedItem(ItemType::SHIELD);
    bool const emptyHanded = !mainHand && !offHand;
    bool skipEquipment = false;
    // The cases run before the equipment and the cap, so what they derive from `value` leaves out
    // item bonuses.
    switch (id) {
    case A::MAX_HEALTH:
        if (damageRangesHas(hero, TraitID::GODDESS_OF_HEALING))
            addTrait(TraitID::GODDESS_OF_HEALING, facts.goddessOfHealingBonuses() * 3);
        break;
    case A::MAX_MANA:
        if (damageRangesHas(hero, TraitID::GOD_OF_MAGIC)) addTrait(TraitID::GOD_OF_MAGIC, facts.godOfMagicBonuses() * 2);
        break;
    case A::MELEE_DAMAGE_BONUS:
    case A::MELEE_HIT_CHANCE:
        // Takes half of the value so far, rounded down: 15 gives -7. An off-hand weapon alone does
        // not lift this, and martial arts lift it only with that hand empty too.
        if (!mainHand && !(damageRangesHas(hero, TraitID::MARTIAL_ARTS) && !offHand)) {
            add(-(value / 2), out ? text("[YOU_ARE_UNARMED]") : std::string());
        }
        break;
    case A::BLOCK_CHANCE:
        // The shield master counts the shield's own block twice.
        if (damageRangesHas(hero, TraitID::SHIELD_MASTERY) && offHand)
            addTrait(TraitID::SHIELD_MASTERY, offHand->getAttributeBonus(A::BLOCK_CHANCE));
        break;
    case A::LIGHT_LEVEL:
        if (hero.wieldsWeaponSpecial(brandNumber(WeaponEnchantment::GLOWING))) add(7, out ? text("[GLOWING]") : std::string());
        break;
    case A::ENCUMBERANCE: {
        // This read leads to MAX_CARRY_WEIGHT, which in turn reads STRENGTH, and that has no case
        // here. A new case must not close this chain into a circle, or the calls would not end.
        int const capacity = hero.getAttribute(A::MAX_CARRY_WEIGHT) * 100;
        int const carried = facts.carriedWeight();
        if (capacity < carried) {
            // A capacity of 5000 against a load of 7000 gives -4; an excess below 500 costs
            // nothing.
            add((capacity - carried) / 500, out ? damageRangesAttributeName(A::MAX_CARRY_WEIGHT) : std::string());
        }
        value = std::min(value, 0);  // a load never helps
        if (damageRangesHas(hero, TraitID::ARMOUR_MASTERY)) {
            addTrait(TraitID::ARMOUR_MASTERY, 0);
            // Leaves out the items' own bonuses to this attribute, while the penalty for an
            // overload stays.
            skipEquipment = true;
        }
        break;
    }
    case A::NUMBER_OF_ATTACKS:
        if (damageRangesHas(hero, TraitID::MARTIAL_ARTS) && emptyHanded) addTrait(TraitID::MARTIAL_ARTS, 1);
        break;
    case A::MAX_CARRY_WEIGHT:
        if (damageRangesHas(hero, TraitID::WEAK)) addTrait(TraitID::WEAK, -25);
        if (damageRangesHas(hero, TraitID::PACK_MULE)) addTrait(TraitID::PACK_MULE, 5000);
        // Uses the hero's strength as getAttribute reports it, not the bare record value.
        add(hero.getAttribute(A::STRENGTH) * 2, out ? damageRangesAttributeName(A::STRENGTH) : std::string());
        break;
    default:
        break;
    }
    if (!skipEquipment) {
        for (auto const& item : facts.equipmentInSlotOrder()) {
            if (!item) continue;
            // Items without a bonus to this attribute are passed over, so they leave no line in
            // the breakdown.
            if (int const bonus = item->getAttributeBonus(id); bonus != 0) {
                add(bonus, out ? kindOf(*item).getName() : std::string());
            }
        }
    }
    int const m = facts.attributeMaximum(id);
    // The maximum is not a hard limit: values may exceed it by half. With a maximum of 75, a 100
    // stays and a 130 becomes 112.
    if (value > m) value = std::min(value, m + m / 2);
    if (out) line(out, "{}{}: {}", yellow(), text("[STAT_TOTAL]"), value);
    // Clamped before narrowing, as a plain cast would wrap 40000 to a negative number.
    return static_cast<int16_t>(std::clamp(value, -32768, 32767));
}

}  // namespace

int16_t heroAttribute(PlayableCharacter const& hero, HeroFacts const& facts, AttributeID::Enum id,
                      std::string* out) {
    // The qualified call bypasses the hero's own override, which leads back here and would recurse
    // without end. As an argument it runs first, so its breakdown text precedes the additions.
    return heroAdditions(hero, facts, id, hero.PlayableCharacter::getAttribute(id, out), out);
}

int16_t heroAttributeWithoutMissStreak(PlayableCharacter const& hero, HeroFacts const& facts, AttributeID::Enum id) {
    return heroAdditions(hero, facts, id, hero.PlayableCharacter::getAttributeWithoutMissStreak(id), nullptr);
}

// Here the flat bonus comes before the percentage and is raised with the rest. Level 23 gives
// 6-12; a bonus of 2 makes it 8-14, and a strength of 5, worth 20 per cent, 9-16.
std::pair<int, int> summonedDamage(PlayableCharacter const& creature, std::string* out) {
    int const level = creature.getLevel();
    int lo = level / 5 + 2, hi = (level / 5) * 2 + 4;
    if (out) line(out, "{}: {}-{}\n", text("[STAT_BASE]"), lo, hi);
    int const g = creature.getAttribute(AttributeID::MELEE_DAMAGE_BONUS);
    lo += g;
    hi += g;
    if (out) line(out, "{}: {}\n", damageRangesAttributeName(AttributeID::MELEE_DAMAGE_BONUS), g);
    int const p = creature.getAttribute(AttributeID::STRENGTH) * 4;
    if (out) line(out, "{}: {}%\n", damageRangesAttributeName(AttributeID::STRENGTH), p);
    lo = raiseByPercent(lo, p);
    hi = raiseByPercent(hi, p);
    if (out) line(out, "{}{}: {}\n", yellow(), text("[STAT_TOTAL]"), range(lo, hi));
    return {lo, hi};
}

}  // namespace vorrak::Creatures
