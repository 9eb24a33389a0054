/*
 * Checks the damage ranges and attribute totals worked out for a hero from weapons, traits,
 * stances and effects, together with the text that explains them. The fixture supplies the hero,
 * and Facts answers the questions that the attribute code asks about things outside it, such as
 * carried weight. Within a test the hero is changed step by step, so many expectations build on
 * the traits and weapons set above them. Fractions are cut rather than rounded, which the numbers
 * are chosen to show.
 */
#include <gtest/gtest.h>

#include <optional>

#include "character_fixture.h"
#include "creatures/damage_ranges.h"
#include "items/item.h"
#include "items/item_ids.h"
#include "items/item_kinds.h"

namespace vorrak::Creatures {
using vorrak::ability::SpellID;
using vorrak::testing::CharacterTest;
using vorrak::testing::TestCharacter;
using A = AttributeID;

namespace {

// Fixed answers for a hero's surroundings. A test changes carried or maxima before it asks for an
// attribute; left alone, nothing is carried and no items are worn.
struct Facts : HeroFacts {
    int carried = 0;
    std::map<A::Enum, int> maxima;
    std::vector<std::shared_ptr<Item>> items;
    int carriedWeight() const override { return carried; }
    int goddessOfHealingBonuses() const override { return 2; }
    int godOfMagicBonuses() const override { return 3; }
    // An attribute without an entry has a maximum of 1000, and the cap is one and a half times the
    // maximum, so small totals pass uncut unless a test sets a lower one.
    int attributeMaximum(A::Enum id) const override {
        auto it = maxima.find(id);
        return it == maxima.end() ? 1000 : it->second;
    }
    std::vector<std::shared_ptr<Item>> equipmentInSlotOrder() const override { return items; }
};

class DamageRangeTest : public CharacterTest {
protected:
    void SetUp() override {
        CharacterTest::SetUp();
        initializeItems();
    }
    // Writes straight into the slot and replaces what was there. No rule about what fits is asked,
    // which lets a test put a dagger in the shield slot.
    void wield(ItemType::Enum slot, ItemID id) { hero->equipment[slot] = std::make_shared<Item>(id); }
    // Asks for the range twice, with and without the text, so every melee check also covers the
    // null breakdown.
    std::pair<int, int> melee() {
        std::string breakdown;
        auto const withText = heroMeleeDamage(*hero, &breakdown);
        EXPECT_EQ(heroMeleeDamage(*hero, nullptr), withText) << "the breakdown must not change the range";
        return withText;
    }
    Facts facts;
};

std::string const yellowCode = vorrak::graphics::Colour{255, 255, 0}.toTextCode();
std::string const greenCode = vorrak::graphics::Colour{0, 255, 0}.toTextCode();
std::string const whiteCode = vorrak::graphics::Colour{255, 255, 255}.toTextCode();
// Looks labels up by key, so the expected texts do not depend on the language loaded.
std::string tr(char const* key) { return ResourceManager::getString(StringID(key)); }

}  // namespace

TEST_F(DamageRangeTest, WeaponsMasteryAndTheBetterOfStrengthAndDexterity) {
    hero->baseAttributes[A::STRENGTH] = 8;
    hero->baseAttributes[A::DEXTERITY] = 12;
    wield(ItemType::MELEE_WEAPON, ItemKind::WEAPON_DAGGER);
    EXPECT_EQ(melee(), (std::pair{1 + 3, 4 + 3})) << "dexterity 12 / 4 beats strength 8 / 4";
    hero->setTrait(TraitID::SWORD_MASTER);
    // The raise applies to the dagger's own 1-4 before the attribute's 3 is added: 1.5 is cut to
    // 1, and 4 becomes 6.
    EXPECT_EQ(melee(), (std::pair{1 + 3, 6 + 3})) << "+50%: 1-6";
    hero->setTrait(TraitID::DUELIST);
    EXPECT_EQ(melee(), (std::pair{2 + 3, 8 + 3})) << "+100%: 2-8";

    wield(ItemType::MELEE_WEAPON, ItemKind::WEAPON_MORNINGSTAR_MUNDANE);
    // Both traits are taken off so that the morningstar's plain 3-5 shows.
    hero->setTrait(TraitID::SWORD_MASTER, 0);
    hero->setTrait(TraitID::DUELIST, 0);
    EXPECT_EQ(melee(), (std::pair{3 + 2, 5 + 2})) << "not a light weapon: strength";

    wield(ItemType::SHIELD, ItemKind::WEAPON_DAGGER);
    // The attribute bonus counts once, not per weapon: 3 + 1 + 3 = 7 and 5 + 4 + 3 = 12.
    EXPECT_EQ(melee(), (std::pair{3 + 1 + 3, 5 + 4 + 3})) << "two weapons add up; the light one lets dexterity in";
}

TEST_F(DamageRangeTest, BareHandsAndStances) {
    EXPECT_EQ(melee(), (std::pair{0, 1}));
    hero->setTrait(TraitID::MARTIAL_ARTS);
    hero->baseAttributes[A::ATTACK] = 20;
    EXPECT_EQ(melee(), (std::pair{5, 8}));
    hero->baseAttributes[A::DEXTERITY] = 8;
    EXPECT_EQ(melee(), (std::pair{7, 10})) << "martial arts count as light";

    // Without dexterity there is no bonus, and the stances work on the bare 3-5 alone.
    hero->baseAttributes[A::DEXTERITY] = 0;
    hero->baseAttributes[A::ATTACK] = 10;  // 3-5
    hero->stance = CombatStance::BLADE_FLURRY;
    // The cut is made on the change, not on the result: 3 x 0.75 = 2.25 would otherwise give 2
    // instead of 3.
    EXPECT_EQ(melee(), (std::pair{3, 4})) << "3 + int(-0.75) stays 3; 5 + int(-1.25) = 4";
    hero->stance = CombatStance::RECKLESS_ATTACK;
    hero->setTrait(TraitID::FIGHTING_STYLES);
    // The order shows in the upper end: 5.5 is cut to 5 and doubled to 10, while doubling first
    // would give 11.
    EXPECT_EQ(melee(), (std::pair{6, 10})) << "+10% first (3, 5), then doubled";
}

TEST_F(DamageRangeTest, MeleeBreakdownText) {
    hero->baseAttributes[A::STRENGTH] = 8;
    hero->setTrait(TraitID::SWORD_MASTER);
    wield(ItemType::MELEE_WEAPON, ItemKind::WEAPON_DAGGER);
    std::string breakdown;
    heroMeleeDamage(*hero, &breakdown);
    std::string const dagger = getItemDefinition(ItemKind::WEAPON_DAGGER).getName();
    // The weapon's line shows the range after its raise, and the total adds strength 8 / 4 = 2 to
    // it: 1 + 2 and 6 + 2.
    EXPECT_EQ(breakdown, greenCode + dagger + ": 1-6 (+50%)" + whiteCode + "\n" + tr("[ATTRIBUTE_MELEE_DAMAGE_BONUS]") +
                             ": +0\n" + tr("[ATTRIBUTE_STRENGTH]") + ": +2\n" + yellowCode + tr("[STAT_TOTAL]") +
                             ": 3-8\n");
}

TEST_F(DamageRangeTest, RangedDamage) {
    // Without a ranged weapon the range is 0-0 and no text is written, not even a total.
    EXPECT_EQ(heroRangedDamage(*hero, nullptr), (std::pair{0, 0}));
    std::string none;
    heroRangedDamage(*hero, &none);
    EXPECT_TRUE(none.empty());

    wield(ItemType::RANGED_WEAPON, ItemKind::RANGED_SLING_MUNDANE);
    hero->setTrait(TraitID::ARCHERY);
    EXPECT_EQ(heroRangedDamage(*hero, nullptr), (std::pair{4, 7})) << "3-5 raised by half";
    hero->setTrait(TraitID::SLING_MASTERY);
    // The raise is taken from the sling's 3-5, not from the 4-7 already cut: 7.5 and 12.5 become 7
    // and 12.
    EXPECT_EQ(heroRangedDamage(*hero, nullptr), (std::pair{7, 12})) << "+150%";
}

TEST_F(DamageRangeTest, HeroAdditionsAndTheCap) {
    hero->setTrait(TraitID::PACK_MULE);
    hero->baseAttributes[A::STRENGTH] = 10;
    hero->addEffect(SpellID::AGILE, {{A::MAX_CARRY_WEIGHT, 75}});
    EXPECT_EQ(heroAttribute(*hero, facts, A::MAX_CARRY_WEIGHT, nullptr), 1500) << "75 + 5000 + 20 cut to 1.5 x 1000";

    facts.maxima[A::LUCK] = 100;
    hero->baseAttributes[A::LUCK] = 180;
    // The maximum of 100 allows 150, so 180 is cut.
    EXPECT_EQ(heroAttribute(*hero, facts, A::LUCK, nullptr), 150);

    EXPECT_EQ(heroAttribute(*hero, facts, A::MELEE_HIT_CHANCE, nullptr), 0);
    hero->baseAttributes[A::ATTACK] = 15;
    std::string breakdown;
    EXPECT_EQ(heroAttribute(*hero, facts, A::MELEE_HIT_CHANCE, &breakdown), 15) << "unarmed: half of 30";
    EXPECT_NE(breakdown.find(tr("[YOU_ARE_UNARMED]") + ": -15\n"), std::string::npos) << breakdown;
    EXPECT_TRUE(breakdown.ends_with(yellowCode + tr("[STAT_TOTAL]") + ": 15")) << "no line break after the total";

    // The mastery of the weapon in hand: the dagger is a sword, so the sword
    // master's 10 counts, the axe master's does not, and the grandmaster's
    // 10 counts for any weapon but never for bare hands.
    hero->setTrait(TraitID::WEAPON_GRANDMASTER);
    EXPECT_EQ(heroAttribute(*hero, facts, A::MELEE_HIT_CHANCE, nullptr), 15) << "unarmed: no grandmastery";
    // Removed before the armed value is taken, or its 10 would already be part of the base.
    hero->setTrait(TraitID::WEAPON_GRANDMASTER, 0);
    wield(ItemType::MELEE_WEAPON, ItemKind::WEAPON_DAGGER);
    // Serves as the base for the checks below, which then test only what each mastery adds. The
    // last one shows that the two tens add up.
    int const armed = heroAttribute(*hero, facts, A::MELEE_HIT_CHANCE, nullptr);
    hero->setTrait(TraitID::AXE_MASTER);
    EXPECT_EQ(heroAttribute(*hero, facts, A::MELEE_HIT_CHANCE, nullptr), armed) << "a dagger is no axe";
    hero->setTrait(TraitID::SWORD_MASTER);
    EXPECT_EQ(heroAttribute(*hero, facts, A::MELEE_HIT_CHANCE, nullptr), armed + 10);
    hero->setTrait(TraitID::WEAPON_GRANDMASTER);
    EXPECT_EQ(heroAttribute(*hero, facts, A::MELEE_HIT_CHANCE, nullptr), armed + 20);
}

// What only a hero adds to its attributes, each on its own: a glowing weapon
// 7 light, the goddess of healing 3 health and the god of magic 2 mana for each
// of their bonuses (2 and 3 in these facts).
TEST_F(DamageRangeTest, AGlowingWeaponAndTheGodsBonusesAddTheirShare) {
    // One bonus at a time: either a trait or a special of the weapon is set, and added is the
    // expected difference. Special 8 is there to show that only 7 glows.
    struct Case {
        A::Enum id;
        std::optional<TraitID::Enum> trait;
        std::optional<uint8_t> special;
        int added;
    };
    for (Case const& c : {Case{A::LIGHT_LEVEL, std::nullopt, 7, 7}, Case{A::LIGHT_LEVEL, std::nullopt, 8, 0},
                          Case{A::MAX_HEALTH, TraitID::GODDESS_OF_HEALING, std::nullopt, 6},
                          Case{A::MAX_MANA, TraitID::GOD_OF_MAGIC, std::nullopt, 6}}) {
        // The cases share one hero, so what the case before set is cleared before the starting
        // value is read.
        hero->traitLevels = {};
        hero->specials.clear();
        int const before = heroAttribute(*hero, facts, c.id, nullptr);
        if (c.trait) hero->setTrait(*c.trait);
        if (c.special) hero->specials = {*c.special};
        EXPECT_EQ(heroAttribute(*hero, facts, c.id, nullptr), before + c.added) << int(c.id);
    }
}

TEST_F(DamageRangeTest, EncumbranceNeverHelps) {
    TestCharacter packer;
    packer.addEffect(SpellID::AGILE, {{A::MAX_CARRY_WEIGHT, 75}, {A::ENCUMBERANCE, 3}});
    facts.carried = 8000;
    EXPECT_EQ(heroAttribute(packer, facts, A::ENCUMBERANCE, nullptr), 0) << "3 - 1 = 2, never positive";
    // With the effect's 3 gone, the weight's penalty of 1 stands alone and is kept, since only
    // positive totals are cut to 0.
    packer.spellEffects.back().setAttributeModifier(A::ENCUMBERANCE, 0);
    EXPECT_EQ(heroAttribute(packer, facts, A::ENCUMBERANCE, nullptr), -1);
    // The limit lies between 7400 and 8000 here. Below it there is no penalty, and the breakdown
    // leaves out the line for it.
    facts.carried = 7400;
    std::string breakdown;
    EXPECT_EQ(heroAttribute(packer, facts, A::ENCUMBERANCE, &breakdown), 0);
    EXPECT_EQ(breakdown.find(tr("[ATTRIBUTE_MAX_CARRY_WEIGHT]")), std::string::npos);
}

TEST_F(DamageRangeTest, SummonedCreatureDamage) {
    hero->level = 10;
    hero->baseAttributes[A::STRENGTH] = 5;
    std::string breakdown;
    // Strength 5 raises the base 4-8 by 20%: 4.8 is cut to 4 and 9.6 to 9.
    EXPECT_EQ(summonedDamage(*hero, &breakdown), (std::pair{4, 9}));
    EXPECT_EQ(breakdown, tr("[STAT_BASE]") + ": 4-8\n" + tr("[ATTRIBUTE_MELEE_DAMAGE_BONUS]") + ": 0\n" +
                             tr("[ATTRIBUTE_STRENGTH]") + ": 20%\n" + yellowCode + tr("[STAT_TOTAL]") + ": 4-9\n");
}

}  // namespace vorrak::Creatures
