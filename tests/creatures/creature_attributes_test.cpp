#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "creatures/attribute_table.h"
#include "creatures/creature_attributes.h"
#include "creatures/trait_table.h"
#include "engine/resource_manager.h"
#include "graphics/colour.h"

using namespace vorrak::Creatures;
using vorrak::ability::SpellID;
using A = AttributeID;

namespace {

// A character made of plain fields; other attributes are computed by the
// rules themselves, as the real character does.
struct FakeCharacter : AttributeInputs {
    std::array<int16_t, 40> base{};
    std::set<TraitID::Enum> traits;
    std::set<PerkID::Enum> perks;
    std::set<SpellID::Enum> effects;
    std::set<SpellID::Enum> songs;
    std::vector<std::tuple<A::Enum, int, std::string>> modifiers;
    uint8_t stance = 0;
    uint8_t level = 1;
    int depth = 0;
    int misses = 0;
    int hitPoints = 10;
    int weaponKind = -1;

    int16_t baseAttribute(A::Enum id) const override { return id < 40 ? base[id] : 0; }
    int16_t attribute(A::Enum id) const override { return computeCharacterAttribute(*this, id, nullptr); }
    uint8_t traitLevel(TraitID::Enum t) const override { return traits.count(t) ? 1 : 0; }
    bool hasPerk(PerkID::Enum p) const override { return perks.count(p) != 0; }
    uint8_t combatStance() const override { return stance; }
    uint8_t characterLevel() const override { return level; }
    bool hasEffect(SpellID::Enum e) const override { return effects.count(e) != 0; }
    bool isSpellsongActive(SpellID::Enum s) const override { return songs.count(s) != 0; }
    int depthMalus() const override { return depth; }
    int missStreak() const override { return misses; }
    int currentHitPoints() const override { return hitPoints; }
    int meleeWeaponKind() const override { return weaponKind; }
    void forEachEffectModifier(A::Enum id, bool withLabels,
                               std::function<void(int, std::string const&)> const& add) const override {
        static std::string const none;
        for (auto const& [attribute, value, label] : modifiers) {
            if (attribute == id) add(value, withLabels ? label : none);
        }
    }

    int value(A::Enum id) const { return computeCharacterAttribute(*this, id, nullptr); }
};

class CharacterAttributesTest : public ::testing::Test {
protected:
    void SetUp() override {
        initializeAttributes();
        initializeTraits();
    }
    FakeCharacter c;
};

std::string const green = vorrak::graphics::Colour{0, 255, 0}.toTextCode();
std::string const red = vorrak::graphics::Colour{255, 0, 0}.toTextCode();
std::string const white = vorrak::graphics::Colour{255, 255, 255}.toTextCode();

std::string text(char const* key) { return ResourceManager::getString(StringID(key)); }

}  // namespace

TEST_F(CharacterAttributesTest, GrowingTraitsFollowTheCharacterLevel) {
    c.traits = {TraitID::COMBAT_TRAINING};
    c.level = 1;
    EXPECT_EQ(c.value(A::ATTACK), 10);
    c.level = 9;
    EXPECT_EQ(c.value(A::ATTACK), 14);
    c.misses = 3;
    EXPECT_EQ(c.value(A::ATTACK), 14) << "the streak counts only with COMBAT_EXPERTISE";
    c.traits.insert(TraitID::COMBAT_EXPERTISE);
    EXPECT_EQ(c.value(A::ATTACK), 29);
    c.misses = 0;
    EXPECT_EQ(c.value(A::ATTACK), 14);
}

// Each case sets up one character and names the value the rules must give.
TEST_F(CharacterAttributesTest, RulesCapsAndFloors) {
    struct Case {
        char const* what;
        std::function<void(FakeCharacter&)> setup;
        A::Enum id;
        int expected;
    };
    std::vector<Case> const cases{
        {"encumbrance takes a truncated share of attack",
         [](FakeCharacter& f) {
             f.base[A::ATTACK] = 37;
             f.modifiers = {{A::ENCUMBERANCE, -20, "load"}};
         },
         A::ATTACK, 30},
        {"hedge wizard brings spell power down to 30",
         [](FakeCharacter& f) {
             f.base[A::SPELL_POWER] = 45;
             f.traits = {TraitID::HEDGE_WIZARD};
         },
         A::SPELL_POWER, 30},
        {"hedge wizard leaves 25 alone",
         [](FakeCharacter& f) {
             f.base[A::SPELL_POWER] = 25;
             f.traits = {TraitID::HEDGE_WIZARD};
         },
         A::SPELL_POWER, 25},
        {"no magic zeroes spell power",
         [](FakeCharacter& f) {
             f.base[A::SPELL_POWER] = 25;
             f.traits = {TraitID::NO_MAGIC};
             f.modifiers = {{A::SPELL_POWER, 10, "boost"}};
         },
         A::SPELL_POWER, 0},
        {"no magic zeroes mana",
         [](FakeCharacter& f) {
             f.base[A::MAX_MANA] = 25;
             f.traits = {TraitID::NO_MAGIC, TraitID::MANA};
         },
         A::MAX_MANA, 0},
        {"health floor 1", [](FakeCharacter& f) { f.base[A::MAX_HEALTH] = -5; }, A::MAX_HEALTH, 1},
        {"paralysis holds energy at 5",
         [](FakeCharacter& f) {
             f.base[A::MAX_ENERGY] = 40;
             f.effects = {SpellID::STATUS_PARALYZED};
         },
         A::MAX_ENERGY, 5},
        {"mana floor 0", [](FakeCharacter& f) { f.base[A::MAX_MANA] = -3; }, A::MAX_MANA, 0},
        {"melee critical cap 25",
         [](FakeCharacter& f) { f.modifiers = {{A::MELEE_CRITICAL_CHANCE, 60, "x"}}; }, A::MELEE_CRITICAL_CHANCE,
         25},
        {"melee critical cap 45 for assassins",
         [](FakeCharacter& f) {
             f.modifiers = {{A::MELEE_CRITICAL_CHANCE, 60, "x"}};
             f.traits = {TraitID::ASSASSINATE};
         },
         A::MELEE_CRITICAL_CHANCE, 45},
        {"block cap 75", [](FakeCharacter& f) { f.modifiers = {{A::BLOCK_CHANCE, 90, "x"}}; }, A::BLOCK_CHANCE, 75},
        {"ambush floor -60", [](FakeCharacter& f) { f.modifiers = {{A::AMBUSH_REDUCTION, -150, "x"}}; },
         A::AMBUSH_REDUCTION, -60},
        {"assassinate divides twice",
         [](FakeCharacter& f) {
             f.base[A::DEXTERITY] = 19;
             f.base[A::LUCK] = 19;
             f.traits = {TraitID::ASSASSINATE};
         },
         A::MELEE_CRITICAL_CHANCE, 1 + 1 + 2},
        {"sharpshooter divides the sum once",
         [](FakeCharacter& f) {
             f.base[A::DEXTERITY] = 19;
             f.base[A::LUCK] = 19;
             f.traits = {TraitID::SHARPSHOOTER};
         },
         A::RANGED_CRITICAL_CHANCE, 1 + 1 + 3},
        {"depth lowers trap finding",
         [](FakeCharacter& f) {
             f.base[A::FIND_TRAPS] = 20;
             f.depth = 5;
         },
         A::FIND_TRAPS, 15},
        {"unlucky costs more deeper down",
         [](FakeCharacter& f) {
             f.traits = {TraitID::UNLUCKY};
             f.depth = 5;
         },
         A::LUCK, -20},
        {"defensive stance doubles dodge after the curse",
         [](FakeCharacter& f) {
             f.base[A::DEXTERITY] = 10;
             f.stance = 2;
         },
         A::DODGE_CHANCE, 40},
        {"offensive stance halves dodge", [](FakeCharacter& f) {
             f.base[A::DEXTERITY] = 10;
             f.base[A::LUCK] = 10;
             f.stance = 1;
         },
         A::DODGE_CHANCE, 11},
        {"resistances read the block chance",
         [](FakeCharacter& f) {
             f.traits = {TraitID::SHIELD_MASTERY, TraitID::PARRY, TraitID::VAMPIRISM};
         },
         A::FIRE_RESISTANCE, 7 - 100},
        {"berserk grows with the wounds",
         [](FakeCharacter& f) {
             f.base[A::STRENGTH] = 8;
             f.base[A::MAX_HEALTH] = 30;
             f.hitPoints = 10;
             f.traits = {TraitID::BERSERK};
         },
         A::MELEE_DAMAGE_BONUS, 2 + 10},
        {"weapon mastery needs the weapon of its kind",
         [](FakeCharacter& f) {
             f.base[A::ATTACK] = 10;
             f.traits = {TraitID::SWORD_MASTER, TraitID::AXE_MASTER, TraitID::WEAPON_GRANDMASTER};
             f.weaponKind = 2;
         },
         A::MELEE_HIT_CHANCE, 20 + 10 + 10},
        {"counterstrike gives no extra attacks",
         [](FakeCharacter& f) {
             f.base[A::NUMBER_OF_ATTACKS] = 1;
             f.base[A::ATTACK] = 50;
             f.stance = 5;
         },
         A::NUMBER_OF_ATTACKS, 1},
        {"attack and dual weapons add attacks",
         [](FakeCharacter& f) {
             f.base[A::NUMBER_OF_ATTACKS] = 1;
             f.base[A::ATTACK] = 50;
             f.base[A::DEXTERITY] = 30;
             f.traits = {TraitID::DUAL_WEAPON_FIGHTING};
         },
         A::NUMBER_OF_ATTACKS, 1 + 2 + 1},
        {"unobservant at 0 or below still lowers ambush reduction",
         [](FakeCharacter& f) { f.traits = {TraitID::UNOBSERVANT}; }, A::AMBUSH_REDUCTION, -60},
        {"unobservant halves a positive ambush reduction",
         [](FakeCharacter& f) {
             f.base[A::PERCEPTION] = 7;
             f.traits = {TraitID::UNOBSERVANT};
         },
         A::AMBUSH_REDUCTION, 21 - 10},
        {"ids past the table keep base and effects",
         [](FakeCharacter& f) { f.modifiers = {{A::Enum(45), 4, "x"}}; }, A::Enum(45), 4},
    };
    for (auto const& test : cases) {
        SCOPED_TRACE(test.what);
        FakeCharacter f;
        test.setup(f);
        EXPECT_EQ(f.value(test.id), test.expected);
        std::string breakdown;
        EXPECT_EQ(computeCharacterAttribute(f, test.id, &breakdown), test.expected)
            << "the breakdown must not change the value";
    }
}

TEST_F(CharacterAttributesTest, BreakdownTextIsByteExact) {
    c.base[A::ATTACK] = 37;
    c.level = 1;
    c.traits = {TraitID::COMBAT_TRAINING};
    c.modifiers = {{A::ATTACK, 3, "Blessing"}, {A::ATTACK, -40, "Weakness"}};
    std::string breakdown = "old text is replaced";
    int16_t const value = computeCharacterAttribute(c, A::ATTACK, &breakdown);
    // 37 + 3 - 40 + 10 = 10, then an encumbrance of 0 still writes its line.
    EXPECT_EQ(value, 10);
    std::string const expected = "-" + text("[ATTRIBUTE_ATTACK]") + "-\n" + text("[STAT_BASE]") + ": 37\n" + green +
                                 "Blessing: 3\n" + red + "Weakness: -40\n" + green +
                                 text("[TRAIT_COMBAT_TRAINING]") + ": 10\n" + white +
                                 text("[ATTRIBUTE_ENCUMBERANCE]") + ": 0\n";
    EXPECT_EQ(breakdown, expected);
    EXPECT_EQ(std::string(breakdown.data() + breakdown.find('\x1F'), 4), std::string("\x1F\x00\xFF\x00", 4));
}

TEST_F(CharacterAttributesTest, BreakdownLinesOfCapsStancesAndFixedLabels) {
    c.base[A::SPELL_POWER] = 45;
    c.traits = {TraitID::HEDGE_WIZARD};
    std::string breakdown;
    EXPECT_EQ(computeCharacterAttribute(c, A::SPELL_POWER, &breakdown), 30);
    EXPECT_NE(breakdown.find(red + text("[TRAIT_HEDGE_WIZARD]") + ": -15\n"), std::string::npos) << breakdown;

    FakeCharacter deep;
    deep.base[A::FIND_TRAPS] = 20;
    breakdown.clear();
    computeCharacterAttribute(deep, A::FIND_TRAPS, &breakdown);
    EXPECT_TRUE(breakdown.ends_with(white + text("[DUNGEON_LEVEL]") + ": 0\n")) << breakdown;

    // A cap writes no line of its own.
    FakeCharacter block;
    block.modifiers = {{A::BLOCK_CHANCE, 90, "Shield"}};
    breakdown.clear();
    EXPECT_EQ(computeCharacterAttribute(block, A::BLOCK_CHANCE, &breakdown), 75);
    EXPECT_EQ(breakdown, "-" + text("[ATTRIBUTE_BLOCK_CHANCE]") + "-\n" + text("[STAT_BASE]") + ": 0\n" + green +
                             "Shield: 90\n");

    FakeCharacter philosopher;
    philosopher.perks = {PerkID::PHILOSOPHY};
    breakdown.clear();
    EXPECT_EQ(computeCharacterAttribute(philosopher, A::LORE_GAIN, &breakdown), 10);
    EXPECT_TRUE(breakdown.ends_with(green + text("[PERK_PHILOSOPHY]") + ": 10\n")) << breakdown;
}

TEST_F(CharacterAttributesTest, NoMagicLeavesTheBreakdownUntouched) {
    c.traits = {TraitID::NO_MAGIC};
    std::string breakdown = "unchanged";
    EXPECT_EQ(computeCharacterAttribute(c, A::MAX_MANA, &breakdown), 0);
    EXPECT_EQ(breakdown, "unchanged");
}

TEST(AttributeContribution, ColourFollowsTheSign) {
    int total = 5;
    std::string out;
    addAttributeContribution(&out, total, -2, "Curse");
    addAttributeContribution(&out, total, 0, "Nothing");
    addAttributeContribution(nullptr, total, 4, "Unseen");
    EXPECT_EQ(total, 7);
    EXPECT_EQ(out, red + "Curse: -2\n" + white + "Nothing: 0\n");
}
