/*
 * Checks the attribute rules by handing computeCharacterAttribute a character made of plain fields
 * and comparing the number, and in some tests the explanation text, with values worked out by
 * hand. The fake answers from its own sets and numbers but sends questions about other attributes
 * back into the rules, so one case can run through a chain of them. The attribute and trait tables
 * have to be filled before a value is asked for, which the fixture does ahead of each of its
 * tests. Most checks are rows of a table that change a fresh character, so no state passes from
 * row to row.
 */
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "creatures/attribute_table.h"
#include "creatures/creature_attributes.h"
#include "creatures/trait_table.h"
#include "engine/resource_manager.h"
#include "support/test_support.h"
#include "graphics/colour.h"

namespace vorrak::Creatures {
using vorrak::ability::SpellID;
using A = AttributeID;

namespace {

// A character made of plain fields; other attributes are computed by the
// rules themselves, as the real character does.
struct FakeCharacter : AttributeInputs {
    // Indexed by attribute id. Ids from 40 up have no slot, and baseAttribute answers 0 for them
    // instead of reading past the end.
    std::array<int16_t, 40> base{};
    std::set<TraitID::Enum> traits;
    std::set<PerkID::Enum> perks;
    std::set<SpellID::Enum> effects;
    std::set<SpellID::Enum> songs;
    // Attribute, amount and label of each effect. The order matters to the text tests, since
    // forEachEffectModifier reports them as they stand here.
    std::vector<std::tuple<A::Enum, int, std::string>> modifiers;
    uint8_t stance = 0;
    uint8_t level = 1;
    int depth = 0;
    int misses = 0;
    int hitPoints = 10;
    int weaponKind = -1;

    int16_t baseAttribute(A::Enum id) const override { return id < 40 ? base[id] : 0; }
    // Goes back into the rules without a breakdown, so that an attribute built on another one sees
    // its final value, and nothing of that inner calculation lands in the text of the outer one.
    int16_t attribute(A::Enum id) const override { return computeCharacterAttribute(*this, id, nullptr); }
    int16_t attributeWithoutMissStreak(A::Enum id) const override {
        // Works on a copy whose streak is 0, leaving this character as it is. The difference to
        // attribute() is what the misses contribute: with ATTACK 20, the trait and two misses, 30
        // against 20.
        FakeCharacter steady = *this;
        steady.misses = 0;
        return computeCharacterAttribute(steady, id, nullptr);
    }
    // A trait is either absent or at level 1 here; higher trait levels can't be set up with this
    // fake.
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
    // Expected names are looked up through the same tables as the calculated text, so both sides
    // need them filled first.
    void SetUp() override {
        initializeAttributes();
        initializeTraits();
    }
    FakeCharacter c;
};

// Green marks a gain, red a loss and white a contribution of 0. The codes hold raw colour bytes,
// zero bytes among them, so they have to stay std::string and never pass through a C string.
std::string const green = vorrak::graphics::Colour{0, 255, 0}.toTextCode();
std::string const red = vorrak::graphics::Colour{255, 0, 0}.toTextCode();
std::string const white = vorrak::graphics::Colour{255, 255, 255}.toTextCode();

// Expected lines go through the game's own text lookup, so they don't tie the tests to the wording
// of one language.
std::string text(char const* key) { return ResourceManager::getString(StringID(key)); }

}  // namespace

TEST_F(CharacterAttributesTest, GrowingTraitsFollowTheCharacterLevel) {
    c.traits = {TraitID::COMBAT_TRAINING};
    c.level = 1;
    EXPECT_EQ(c.value(A::ATTACK), 10);
    // The trait starts at 10 and has gained 4 by level 9; the level 4 character further down gets
    // 12. All three fit 10 plus half the level, rounded down.
    c.level = 9;
    EXPECT_EQ(c.value(A::ATTACK), 14);
    c.misses = 3;
    EXPECT_EQ(c.value(A::ATTACK), 14) << "the streak counts only with COMBAT_EXPERTISE";
    // Three misses at 5 points each: 14 + 15 = 29. Back at 0 misses the trait alone adds nothing.
    c.traits.insert(TraitID::COMBAT_EXPERTISE);
    EXPECT_EQ(c.value(A::ATTACK), 29);
    c.misses = 0;
    EXPECT_EQ(c.value(A::ATTACK), 14);
}

// Each case sets up one character and names the value the rules must give.
TEST_F(CharacterAttributesTest, RulesCapsAndFloors) {
    struct Case {
        char const* what;
        // Gets a default FakeCharacter and changes only what the case is about, so anything not
        // mentioned is 0, empty or the field's default.
        std::function<void(FakeCharacter&)> setup;
        A::Enum id;
        int expected;
    };
    std::vector<Case> const cases{
        {"encumbrance takes a truncated share of attack",
         [](FakeCharacter& f) {
             // The load takes 20 percent of 37, which is 7.4; cut to 7 it leaves 30.
             f.base[A::ATTACK] = 37;
             f.modifiers = {{A::ENCUMBERANCE, -20, "load"}};
         },
         A::ATTACK, 30},
        {"hedge wizard brings spell power down to 30",
         [](FakeCharacter& f) {
             // The trait is a ceiling of 30 and not a fixed loss: 45 drops by 15, while the 25 of
             // the next case is below the ceiling and stays.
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
             // A bonus from an effect must not bring the value back: 25 + 10 is still 0 without
             // magic.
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
             // The same 60 as in the case before, where it ended at 25; the trait lifts the
             // ceiling to 45 but doesn't remove it.
             f.modifiers = {{A::MELEE_CRITICAL_CHANCE, 60, "x"}};
             f.traits = {TraitID::ASSASSINATE};
         },
         A::MELEE_CRITICAL_CHANCE, 45},
        {"block cap 75", [](FakeCharacter& f) { f.modifiers = {{A::BLOCK_CHANCE, 90, "x"}}; }, A::BLOCK_CHANCE, 75},
        {"ambush floor -60", [](FakeCharacter& f) { f.modifiers = {{A::AMBUSH_REDUCTION, -150, "x"}}; },
         A::AMBUSH_REDUCTION, -60},
        {"assassinate divides twice",
         [](FakeCharacter& f) {
             // 19 / 10 is 1 for DEXTERITY and 1 for LUCK, and the trait adds the same two
             // quotients again, 4 in all. Dividing the sum, 38 / 10 = 3, would give 5.
             f.base[A::DEXTERITY] = 19;
             f.base[A::LUCK] = 19;
             f.traits = {TraitID::ASSASSINATE};
         },
         A::MELEE_CRITICAL_CHANCE, 1 + 1 + 2},
        {"sharpshooter divides the sum once",
         [](FakeCharacter& f) {
             // Same numbers as the assassin's case, but here the trait's share is (19 + 19) / 10 =
             // 3, so the total is 5. The two rounding orders are easy to swap by accident.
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
             // The trait costs 15 and the depth malus of 5 on top of it.
             f.traits = {TraitID::UNLUCKY};
             f.depth = 5;
         },
         A::LUCK, -20},
        {"defensive stance doubles dodge after the curse",
         [](FakeCharacter& f) {
             // The dodge before the stance is 20. The dodge cases in these tables fit 10 +
             // DEXTERITY + LUCK / 5.
             f.base[A::DEXTERITY] = 10;
             f.stance = 2;
         },
         A::DODGE_CHANCE, 40},
        {"offensive stance halves dodge", [](FakeCharacter& f) {
             // 10 + 10 + 10 / 5 = 22 before the stance, halved to 11.
             f.base[A::DEXTERITY] = 10;
             f.base[A::LUCK] = 10;
             f.stance = 1;
         },
         A::DODGE_CHANCE, 11},
        {"resistances read the block chance",
         [](FakeCharacter& f) {
             // PARRY gives a block chance of 15, and SHIELD_MASTERY passes on half of it, 7 after
             // rounding. The rule has to ask for the finished block chance to see PARRY at all;
             // VAMPIRISM then takes 100.
             f.traits = {TraitID::SHIELD_MASTERY, TraitID::PARRY, TraitID::VAMPIRISM};
         },
         A::FIRE_RESISTANCE, 7 - 100},
        {"berserk grows with the wounds",
         [](FakeCharacter& f) {
             // STRENGTH 8 gives 2, and the 20 hit points missing from 30 give half their number,
             // 10.
             f.base[A::STRENGTH] = 8;
             f.base[A::MAX_HEALTH] = 30;
             f.hitPoints = 10;
             f.traits = {TraitID::BERSERK};
         },
         A::MELEE_DAMAGE_BONUS, 2 + 10},
        {"weapon mastery needs the weapon of its kind",
         [](FakeCharacter& f) {
             // ATTACK counts double in the hit chance, 20 here. Both weapon masteries are present
             // but one weapon kind can match just one of them, which adds 10; the grandmaster adds
             // another 10.
             f.base[A::ATTACK] = 10;
             f.traits = {TraitID::SWORD_MASTER, TraitID::AXE_MASTER, TraitID::WEAPON_GRANDMASTER};
             f.weaponKind = 2;
         },
         A::MELEE_HIT_CHANCE, 20 + 10 + 10},
        {"counterstrike gives no extra attacks",
         [](FakeCharacter& f) {
             // ATTACK 50 is worth two more attacks, as the next case shows with the same number;
             // this stance gives up both.
             f.base[A::NUMBER_OF_ATTACKS] = 1;
             f.base[A::ATTACK] = 50;
             f.stance = 5;
         },
         A::NUMBER_OF_ATTACKS, 1},
        {"attack and dual weapons add attacks",
         [](FakeCharacter& f) {
             // ATTACK 50 adds 2, and dual weapons with DEXTERITY 30 add 1 more.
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
             // PERCEPTION 7 gives 21, and the trait takes 21 / 2 = 10. Halving has no use at 0 or
             // below, so the case before gets a fixed loss instead.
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
        // The second run asks for the text as well: writing lines and adding up must stay in step,
        // so a rule that only counts in one of the two modes fails here.
        std::string breakdown;
        EXPECT_EQ(computeCharacterAttribute(f, test.id, &breakdown), test.expected)
            << "the breakdown must not change the value";
    }
}

TEST_F(CharacterAttributesTest, BreakdownTextIsByteExact) {
    c.base[A::ATTACK] = 37;
    c.level = 1;
    c.traits = {TraitID::COMBAT_TRAINING};
    // One gain and one loss, so that both colours show up and the order of the effects is fixed as
    // well.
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
    // Checks the code itself and not just that both sides use the same one: a marker byte, then
    // red, green and blue. The explicit length of 4 is needed because the literal holds zero
    // bytes.
    EXPECT_EQ(std::string(breakdown.data() + breakdown.find('\x1F'), 4), std::string("\x1F\x00\xFF\x00", 4));
}

TEST_F(CharacterAttributesTest, BreakdownLinesOfCapsStancesAndFixedLabels) {
    c.base[A::SPELL_POWER] = 45;
    c.traits = {TraitID::HEDGE_WIZARD};
    std::string breakdown;
    EXPECT_EQ(computeCharacterAttribute(c, A::SPELL_POWER, &breakdown), 30);
    // The ceiling of a trait is written as the loss it caused, 30 - 45 = -15, so the lines still
    // add up to the value.
    EXPECT_NE(breakdown.find(red + text("[TRAIT_HEDGE_WIZARD]") + ": -15\n"), std::string::npos) << breakdown;

    FakeCharacter deep;
    deep.base[A::FIND_TRAPS] = 20;
    breakdown.clear();
    computeCharacterAttribute(deep, A::FIND_TRAPS, &breakdown);
    // The depth line is the last one and is written even when the malus is 0, in white.
    EXPECT_TRUE(breakdown.ends_with(white + text("[DUNGEON_LEVEL]") + ": 0\n")) << breakdown;

    // A cap writes no line of its own.
    FakeCharacter block;
    // The lines add up to 90 while the value is 75; unlike the hedge wizard's ceiling, this one
    // can't be read from the text.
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

// What COMBAT_EXPERTISE's misses in a row add to ATTACK changes from swing to
// swing with nothing else on screen changing. The hit chances' explanations
// name that part on a line of its own, with the misses it counts, even at 0;
// ATTACK's line keeps the rest, and the lines add up to the value rolled.
TEST_F(CharacterAttributesTest, HitChancesNameTheMissStreaksPartOfAttack) {
    {
        vorrak::testing::TempDir folder;
        auto const previous = std::filesystem::current_path();
        // The language file is looked up relative to the working directory, so the test steps into
        // the folder just for the load. The block ends the folder's life straight after, and by
        // then the working directory is the old one again.
        std::filesystem::current_path(folder.path());
        vorrak::testing::writeFile(folder.path() / "languages" / "english" / "language.txt",
                                   "[MISSES_IN_A_ROW]: \"{}|{}\"\n");
        ResourceManager::loadLanguage("english");
        std::filesystem::current_path(previous);
    }
    std::string const& attack = attributeDefinitions[A::ATTACK].getName();
    // The template above joins the trait's name and the number of misses with a bar, so name plus
    // bar can occur only in the streak's own line.
    std::string const expertise = traitDefinitions[TraitID::COMBAT_EXPERTISE].getName() + "|";
    struct Case {
        char const* what;
        A::Enum id;
        bool expert;
        int misses;
        uint8_t stance;
        int load;
        // attackPart is twice the ATTACK a character without misses would have, and streakPart is
        // the rest up to total. Three misses in the defensive stance: ATTACK 20 + 15 = 35 loses 17
        // and leaves 18, a hit chance of 36; without misses 20 loses 10, which gives 20. The
        // streak's line therefore says 16, not 30.
        int attackPart;
        int streakPart;  // no line without the trait
        int total;
    };
    // ATTACK 20, +5 a miss; the offensive stance adds half of what was built,
    // the defensive one takes half; the load takes its share of it.
    Case const cases[] = {
        {"no misses yet", A::MELEE_HIT_CHANCE, true, 0, 0, 0, 40, 0, 40},
        {"two misses", A::MELEE_HIT_CHANCE, true, 2, 0, 0, 40, 20, 60},
        {"two misses, offensive", A::MELEE_HIT_CHANCE, true, 2, 1, 0, 60, 30, 90},
        {"three misses, defensive", A::MELEE_HIT_CHANCE, true, 3, 2, 0, 20, 16, 36},
        // The load takes int(-10 x 20 x 0.01f) = -1 of 20, but -2 of 25: the
        // miss is worth 4 ATTACK here, and the lines say so.
        {"one miss under a load", A::MELEE_HIT_CHANCE, true, 1, 0, -10, 38, 8, 46},
        {"two misses, shooting", A::RANGED_HIT_CHANCE, true, 2, 0, 0, 40, 20, 60},
        {"misses count nothing without the trait", A::MELEE_HIT_CHANCE, false, 2, 0, 0, 40, 0, 40},
    };
    for (Case const& test : cases) {
        SCOPED_TRACE(test.what);
        FakeCharacter f;
        f.base[A::ATTACK] = 20;
        if (test.expert) f.traits = {TraitID::COMBAT_EXPERTISE};
        f.misses = test.misses;
        f.stance = test.stance;
        // A load of 0 adds no modifier at all, so the plain rows run without any effect.
        if (test.load != 0) f.modifiers = {{A::ENCUMBERANCE, test.load, "load"}};
        std::string breakdown;
        EXPECT_EQ(computeCharacterAttribute(f, test.id, &breakdown), test.total);
        EXPECT_EQ(f.value(test.id), test.total);
        EXPECT_NE(breakdown.find(green + attack + ": " + std::to_string(test.attackPart) + "\n"), std::string::npos)
            << breakdown;
        // Searched without a colour code, because the part may be 0 and then has a different
        // colour.
        std::string const streakLine = expertise + std::to_string(test.misses) + ": " + std::to_string(test.streakPart) + "\n";
        EXPECT_EQ(breakdown.find(streakLine) != std::string::npos, test.expert) << breakdown;
        // Looks for the line with any count, so a character without the trait can't slip through
        // with a wrong number of misses.
        EXPECT_EQ(breakdown.find(expertise) != std::string::npos, test.expert) << breakdown;
    }

    // ATTACK's own explanation names the streak as well, also before a miss.
    FakeCharacter f;
    f.base[A::ATTACK] = 20;
    f.traits = {TraitID::COMBAT_EXPERTISE};
    for (int misses : {0, 3}) {
        f.misses = misses;
        std::string breakdown;
        computeCharacterAttribute(f, A::ATTACK, &breakdown);
        // The line is there before the first miss too, with 0 in white; three misses write 15 in
        // green.
        std::string const colour = misses == 0 ? white : green;
        EXPECT_NE(breakdown.find(colour + expertise + std::to_string(misses) + ": " + std::to_string(misses * 5) + "\n"),
                  std::string::npos)
            << breakdown;
    }
    // Drops the language loaded above, so that later tests don't find this test's template. The
    // checks before it are all EXPECTs, so a failed one still gets here.
    ResourceManager::cleanUp();
}

TEST_F(CharacterAttributesTest, NoMagicLeavesTheBreakdownUntouched) {
    c.traits = {TraitID::NO_MAGIC};
    // The rule answers before it touches the text: not even the heading is written, whereas the
    // calculations that run through replace what was there.
    std::string breakdown = "unchanged";
    EXPECT_EQ(computeCharacterAttribute(c, A::MAX_MANA, &breakdown), 0);
    EXPECT_EQ(breakdown, "unchanged");
}

TEST(AttributeContribution, ColourFollowsTheSign) {
    int total = 5;
    std::string out;
    addAttributeContribution(&out, total, -2, "Curse");
    addAttributeContribution(&out, total, 0, "Nothing");
    // Without a string the amount still counts: 5 - 2 + 0 + 4 = 7, while the text has two lines.
    addAttributeContribution(nullptr, total, 4, "Unseen");
    EXPECT_EQ(total, 7);
    EXPECT_EQ(out, red + "Curse: -2\n" + white + "Nothing: 0\n");
}

// Every row of the rule tables with all of its contributions switched on, on
// one seasoned character (level 4: growing traits give 12; dungeon depth 3).
TEST_F(CharacterAttributesTest, EveryRowWithAllItsContributions) {
    using T = TraitID;
    using S = SpellID;
    struct Case {
        A::Enum id;
        std::vector<T::Enum> traits;
        std::vector<S::Enum> effects;  // curses and conditions
        std::vector<S::Enum> songs;
        std::vector<PerkID::Enum> perks;
        uint8_t stance;
        // Written as a sum in the order of the rules where that matters, so a failing row shows
        // which step moved.
        int expected;
    };
    // The ATTACK row shows why the order counts. Base, traits, streak and drums make 87; the load
    // takes int(8.7) = 8 of that, the curse 50, which leaves 29, and the offensive stance adds
    // half of this, 14. Doing the stance before the curse would give a different number. Rows that
    // halve at the end, such as 37 - 18, round the part taken away down.
    std::vector<Case> const cases{
        {A::STRENGTH, {T::STRONG, T::DRAGON_BLOOD}, {}, {}, {}, 0, 12 + 12 + 5},
        {A::DEXTERITY, {T::AGILE, T::DRAGON_BLOOD}, {S::CURSE_OF_SKADI}, {}, {}, 0, 37 - 18},
        {A::PERCEPTION, {T::PERCEPTIVE, T::DRAGON_BLOOD, T::NEAR_SIGHTED}, {}, {}, {}, 0, 27 - 13},
        {A::LUCK, {T::UNLUCKY, T::LUCKY, T::BLESSED, T::ELF_BLOOD}, {S::CURSE_OF_FORTUNA}, {}, {}, 0,
         10 - 15 - 2 + 12 + 10 + 5 - 50},
        {A::SPELL_POWER, {T::MAGIC_TALENT, T::ELDER_MAGIC, T::ELF_BLOOD}, {S::CURSE_OF_ODIN}, {}, {}, 0,
         42 + 21},
        {A::MAX_HEALTH, {T::CONSTITUTION, T::STURDY}, {}, {}, {PerkID::FORTITUDE}, 0, 40 + 12 + 6 + 5},
        {A::MAX_ENERGY, {}, {}, {S::THE_ENDLESS_MARCH}, {}, 0, 30 + 15 - 2},
        {A::MAX_MANA, {T::MANA, T::ELF_BLOOD}, {}, {}, {}, 0, 20 + 12 + 5},
        {A::ATTACK,
         {T::COMBAT_TRAINING, T::COMBAT_EXPERTISE, T::DRAGON_BLOOD, T::BLOODLUST, T::DUELIST},
         {S::CURSE_OF_THOR},
         {S::WAR_DRUMS},
         {},
         1,
         (87 - 8 - 50) + 14},
        {A::MELEE_DAMAGE_BONUS, {T::BERSERK}, {}, {S::WAR_DRUMS}, {}, 0, 3 + 5 + 4},
        // The load costs ATTACK 2 of its 30: -10 x (30 x 0.01) in single precision is just above -3.
        {A::MELEE_HIT_CHANCE, {T::POLEARM_MASTER, T::WEAPON_GRANDMASTER}, {}, {}, {}, 7, 76 - 38},
        {A::MELEE_HIT_CHANCE, {}, {}, {}, {}, 12, 56 - 28},
        {A::MELEE_CRITICAL_CHANCE, {T::ASSASSINATE}, {}, {}, {}, 7, 6 + 3},
        {A::RANGED_DAMAGE_BONUS, {T::PRECISE_SHOT, T::ARCANE_SHOT}, {}, {S::WAR_DRUMS}, {}, 0, 2 + 5 + 4},
        {A::RANGED_HIT_CHANCE, {T::PRECISE_SHOT, T::ARCHERY, T::ONE_EYED}, {}, {}, {}, 0, 76 - 38},
        {A::RANGED_CRITICAL_CHANCE, {T::SHARPSHOOTER}, {}, {}, {}, 0, 3 + 3},
        {A::DODGE_CHANCE, {}, {S::CURSE_OF_TYR}, {}, {}, 9, -18 + 9},
        {A::DODGE_CHANCE, {}, {}, {}, {}, 2, 32 * 2},
        {A::BLOCK_CHANCE, {T::PARRY}, {S::CURSE_OF_TYR}, {}, {}, 0, 15 - 50},
        {A::ARMOUR, {T::DRAGON_BLOOD}, {}, {S::RALLYING_FANFARE}, {}, 0, 5 + 4 + 6},
        {A::NUMBER_OF_ATTACKS, {T::DUAL_WEAPON_FIGHTING}, {}, {}, {}, 0, 1 + 1 + 0},
        {A::FIRE_RESISTANCE, {T::DRAGON_BLOOD, T::SHIELD_MASTERY, T::TROLL_BLOOD}, {}, {S::FLAME_DANCE},
         {PerkID::ELEMENTAL_ATTUNEMENT}, 0, 50 + 0 + 10 - 50 + 25},
        {A::COLD_RESISTANCE, {T::OLD_GODS, T::VAMPIRISM}, {}, {}, {PerkID::ELEMENTAL_ATTUNEMENT}, 0, 110},
        {A::POISON_RESISTANCE, {T::POISON_RESISTANCE, T::POISON_WEAKNESS, T::VAMPIRISM, T::DRUNKEN_MASTER}, {}, {},
         {}, 0, 15},
        {A::LIGHTNING_RESISTANCE, {T::GENIEKIND}, {}, {}, {PerkID::ELEMENTAL_ATTUNEMENT}, 0, 60},
        {A::PHYSICAL_RESISTANCE, {T::FRAIL}, {}, {}, {}, 0, -50},
        {A::MAGIC_RESISTANCE, {T::MAGIC_RESISTANCE, T::MAGIC_WEAKNESS}, {}, {}, {}, 0, -30},
        {A::LIGHT_LEVEL, {}, {}, {S::SERENADE_OF_HOPE}, {}, 0, 1 + 3},
        {A::ARMOUR_REGENERATION, {}, {}, {S::RALLYING_FANFARE}, {}, 0, 10 + 5},
        {A::FIND_TRAPS, {T::DANGER_SENSE, T::TRAP_EXPERTISE, T::UNOBSERVANT}, {}, {}, {}, 0, 20 + 20 + 70 + 20 - 100 - 2},
        {A::FIND_SECRETS, {T::SENSE_EARTH, T::SPELUNKER, T::TREASURE_HUNTER, T::UNOBSERVANT}, {}, {S::SECRET_RHYMES},
         {}, 0, 20 + 30 + 20 + 50 + 35 - 100 - 2},
        {A::AMBUSH_REDUCTION, {T::DANGER_SENSE, T::SENSE_MONSTERS, T::UNOBSERVANT}, {S::CURSE_OF_HEIMDALL}, {}, {}, 0,
         30 - 15},
        {A::THEFT_RESISTANCE, {T::BOUNTY_HUNTER, T::UNOBSERVANT}, {}, {}, {}, 0, -20},
        {A::SNEAK_CHANCE, {T::STEALTHY}, {}, {}, {}, 0, 20 + 10 + 45 - 10},
        {A::PICK_POCKETS, {T::THIEVERY}, {}, {}, {}, 0, 40 + 10},
        {A::PICK_POCKETS, {}, {}, {}, {}, 0, 0},
        {A::SPELL_CAST_CHANCE, {T::SORCERY}, {}, {}, {}, 0, 50 + 2 - 10},
        {A::GOLD_FIND, {T::TREASURE_HUNTER, T::GOD_OF_WEALTH, T::POVERTY}, {S::CURSE_OF_THE_LEPERCHAUN}, {}, {}, 0,
         30 + 25 + 25 - 50 - 100},
        {A::LORE_GAIN, {T::LORE_MASTER, T::FAST_LEARNER, T::STUPID}, {}, {}, {PerkID::PHILOSOPHY}, 0, 100 + 30 + 10 - 50},
    };
    // This c hides the fixture's character; the one under test is f, built anew for each row.
    for (auto const& c : cases) {
        SCOPED_TRACE(attributeIDNames[c.id]);
        FakeCharacter f;
        // The common starting values. A row's first number usually comes from here, such as 12 for
        // STRENGTH or 40 for MAX_HEALTH.
        f.base[A::ATTACK] = 30;
        f.base[A::STRENGTH] = 12;
        f.base[A::DEXTERITY] = 20;
        f.base[A::PERCEPTION] = 10;
        f.base[A::LUCK] = 10;
        f.base[A::SPELL_POWER] = 20;
        f.base[A::MAX_HEALTH] = 40;
        f.base[A::MAX_ENERGY] = 30;
        f.base[A::MAX_MANA] = 20;
        f.base[A::LIGHT_LEVEL] = 1;
        f.base[A::NUMBER_OF_ATTACKS] = 1;
        f.base[A::ARMOUR_REGENERATION] = 10;
        f.base[A::FIND_TRAPS] = 20;
        f.level = 4;
        // The malus the rules see is 2, the -2 in the rows for luck, traps and secrets.
        f.depth = 2;
        f.misses = 2;
        // Ten hit points below the base maximum, so BERSERK has wounds to count: 10 / 2 = 5.
        f.hitPoints = 30;
        // Kind 4 is the one POLEARM_MASTER answers to, and it is set for that row alone. With -1
        // no mastery can match.
        f.weaponKind = c.id == A::MELEE_HIT_CHANCE && c.stance == 7 ? 4 : -1;
        // The load is active in all rows and reaches values built on ATTACK: 30 becomes 28, so a
        // bare hit chance starts at 56. The ward is the 6 in the ARMOUR row.
        f.modifiers = {{A::ENCUMBERANCE, -10, "load"}, {A::MAGIC_ARMOUR, 6, "ward"}};
        f.traits = {c.traits.begin(), c.traits.end()};
        f.effects = {c.effects.begin(), c.effects.end()};
        f.songs = {c.songs.begin(), c.songs.end()};
        f.perks = {c.perks.begin(), c.perks.end()};
        f.stance = c.stance;
        EXPECT_EQ(f.value(c.id), c.expected);
    }
}

}  // namespace vorrak::Creatures
