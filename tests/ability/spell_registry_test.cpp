#include <gtest/gtest.h>

#include <set>
#include <string>

#include "ability/spell_profile.h"
#include "graphics/texture.h"
#include "support/test_support.h"

using namespace vorrak::ability;
using vorrak::testing::LogCapture;

namespace {

class SpellRegistryTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        LogCapture capture;
        SpellProfile::initializeSpells();
        loadLines = new std::vector<LogCapture::Line>(capture.lines());
    }
    static void TearDownTestSuite() {
        delete loadLines;
        loadLines = nullptr;
    }
    static SpellProfile const& profile(SpellID::Enum id) {
        SpellProfile const* found = SpellProfile::getSpellProfile(id);
        EXPECT_NE(found, nullptr) << id;
        return *found;
    }
    static inline std::vector<LogCapture::Line>* loadLines = nullptr;
};

// The school of each id group, by the function that defines the group.
SpellSchool::Enum expectedSchool(int id) {
    struct Group {
        int first, last;
        SpellSchool::Enum school;
    };
    static Group const groups[] = {
        {0, 14, SpellSchool::BASIC_MAGIC},     {15, 28, SpellSchool::AIR_MAGIC},
        {29, 43, SpellSchool::EARTH_MAGIC},    {44, 57, SpellSchool::FIRE_MAGIC},
        {58, 72, SpellSchool::WATER_MAGIC},    {73, 86, SpellSchool::ILLUSION},
        {87, 101, SpellSchool::STAR_MAGIC},    {102, 116, SpellSchool::WITCHCRAFT},
        {117, 131, SpellSchool::BLACK_MAGIC},  {132, 146, SpellSchool::WHITE_MAGIC},
        {147, 159, SpellSchool::TIME_MAGIC},   {160, 174, SpellSchool::WARLOCK},
        {175, 189, SpellSchool::HIGH_MAGIC},   {190, 207, SpellSchool::DRUID_MAGIC},
        {208, 222, SpellSchool::SPELLSONGS},
        {302, 309, SpellSchool::DIVINE_MAGIC}, {310, 323, SpellSchool::COMBAT_STYLE},
        {324, 347, SpellSchool::CURSE},
    };
    for (auto const& group : groups) {
        if (id >= group.first && id <= group.last) return group.school;
    }
    return SpellSchool::SPECIAL;
}

}  // namespace

TEST(SpellDuration, TurnsFollowTheDurationClass) {
    using D = AbilityDuration;
    struct Case {
        D::Enum duration;
        int power;
        int turns;
    };
    Case const cases[] = {
        {D::FLEETING, 0, 3},   {D::SHORT, 0, 3},       {D::MEDIUM, 0, 4},        {D::LONG, 0, 5},
        {D::FLEETING, 20, 7},  {D::SHORT, 20, 9},      {D::MEDIUM, 20, 14},      {D::LONG, 20, 25},
        {D::FLEETING, -7, 2},  {D::MEDIUM, -3, 3},     {D::LONG, -9, -4},        {D::PERMANENT, 0, 32767},
        {D::PERMANENT, 500, 32767}, {D::NOT_APPLICABLE, 50, 0}, {D::SPECIAL, 50, 0},
        {static_cast<D::Enum>(7), 50, 0}, {static_cast<D::Enum>(255), 50, 0},
    };
    for (auto const& [duration, power, turns] : cases) {
        EXPECT_EQ(SpellProfile::calculateDuration(duration, power), turns)
            << int(duration) << " at power " << power;
    }
}

TEST(SpellManaCost, ElderWeaveAndWellApplyInOrder) {
    CasterManaTraits const none{}, elder{true, false, false}, weave{false, true, false},
        well{false, false, true}, elderWeave{true, true, false}, all{true, true, true};
    struct Case {
        int base;
        CasterManaTraits caster;
        int cost;
    };
    Case const cases[] = {
        {0, none, 0},   {0, elder, 0},  {0, weave, 0},  {0, well, 0},        {0, all, 0},
        {5, none, 5},   {1, elder, 0},  {1, elderWeave, 2},
        {3, weave, 5},  {4, weave, 6},  {7, weave, 10}, {10, weave, 15},
        {15, well, 10}, {10, well, 7},  {3, well, 2},   {2, well, 2},        {6, all, 5},
    };
    for (auto const& [base, caster, cost] : cases) {
        EXPECT_EQ(SpellProfile::calculateManaCost(base, caster), cost)
            << "base " << base << " elder " << caster.elderMagic << " weave " << caster.weaveMagic
            << " well " << caster.manaWell;
    }
}

TEST_F(SpellRegistryTest, LoadsEveryIdWithoutAnError) {
    bool announced = false;
    for (auto const& line : *loadLines) {
        EXPECT_NE(line.level, LogLevel::ERROR) << line.text;
        // Icon files come with the asset folder, which the tests do not have.
        if (!line.text.starts_with("File does not exist")) {
            EXPECT_NE(line.level, LogLevel::WARNING) << line.text;
        }
        announced |= line.level == LogLevel::INFO && line.text == "Loading 359 spells and abilities";
    }
    EXPECT_TRUE(announced);
    EXPECT_EQ(SpellProfile::spellProfiles.size(), 359u);
    EXPECT_EQ(SpellProfile::getSpellProfile(static_cast<SpellID::Enum>(359)), nullptr);
}

TEST_F(SpellRegistryTest, EveryProfileIsConsistentWithItsId) {
    std::set<std::string> names;
    for (int i = 0; i < SpellID::COUNT; ++i) {
        auto id = static_cast<SpellID::Enum>(i);
        SCOPED_TRACE(i);
        SpellProfile const& spell = profile(id);
        std::string name(spellIDNames[id]);
        EXPECT_TRUE(names.insert(name).second) << "name used twice: " << name;
        EXPECT_EQ(spell.getSpellID(), id);
        EXPECT_EQ(spell.getNameKey().view(), "[SPELL_" + name + "]");
        EXPECT_EQ(spell.getDescriptionKey().view(), "[SPELL_" + name + "_DESCRIPTION]");
        EXPECT_EQ(spell.getSchool(), expectedSchool(i));

        std::string school(spell.getSchool().getEnumName());
        ASSERT_NE(spell.getIcon(), nullptr);
        EXPECT_TRUE(spell.getIcon()->getPath().ends_with(
            "graphics/spells/SPELL_SCHOOL_" + school + "/SPELL_" + name + ".png"))
            << spell.getIcon()->getPath();

        // A school spell has a level of 1 to 15; everything else has level 0.
        bool learnable = spell.getSchool().getRequiredTrait() != TraitID::NR_OF_PLAYER_TRAITS ||
                         spell.getSchool() == SpellSchool::BASIC_MAGIC;
        if (learnable) {
            EXPECT_GE(spell.getLevel(), 1);
            EXPECT_LE(spell.getLevel(), 15);
        } else if (i != SpellID::DRAIN_MANA && i != SpellID::DISPEL) {
            EXPECT_EQ(spell.getLevel(), 0);
        }
        EXPECT_LE(spell.getBaseManaCost(), 50);
        // Only status effects and the plain curses exist solely as effects.
        bool effectOnly = (i >= SpellID::CURSE_OF_KVASIR && i <= SpellID::CURSE_OF_THE_DWARVES) ||
                          i >= SpellID::STATUS_POISONED;
        EXPECT_EQ(spell.getTargetType() == SpellTargetType::EFFECT, effectOnly);
        EXPECT_FALSE(spell.isPhysical());
        EXPECT_FALSE(spell.cursorRenderer);
    }
}

TEST_F(SpellRegistryTest, ProfilesCarryTheirConstructorValues) {
    using D = AbilityDuration;
    using T = SpellTargetType;
    struct Case {
        SpellID::Enum id;
        int level;
        SpellSchool::Enum school;
        T::Enum target;
        D::Enum duration;
        int mana;
        bool crystal;
    };
    Case const cases[] = {
        {SpellID::POISON_PROTECTION, 2, SpellSchool::WHITE_MAGIC, T::SELF, D::MEDIUM, 3, false},
        {SpellID::HEAL_WOUNDS, 3, SpellSchool::BASIC_MAGIC, T::FRIENDLY, D::NOT_APPLICABLE, 4, true},
        {SpellID::GENOCIDE, 15, SpellSchool::BLACK_MAGIC, T::ENEMY, D::PERMANENT, 50, false},
        {SpellID::CONJURE_MAGIC_WEAPON_EFFECT, 0, SpellSchool::SPECIAL, T::ITEM, D::NOT_APPLICABLE, 0, false},
        {SpellID::DIRGE_OF_DEATH, 15, SpellSchool::SPELLSONGS, T::SELF, D::NOT_APPLICABLE, 0, false},
        {SpellID::ARCANE_SHOT, 0, SpellSchool::SPECIAL, T::ENEMY, D::NOT_APPLICABLE, 1, false},
        {SpellID::BAT_SHAPE, 0, SpellSchool::SPECIAL, T::SELF, D::NOT_APPLICABLE, 6, false},
        {SpellID::DRAIN_MANA, 3, SpellSchool::SPECIAL, T::ENEMY, D::NOT_APPLICABLE, 0, false},
        {SpellID::SUMMON_MONSTER, 0, SpellSchool::SPECIAL, T::ANY, D::NOT_APPLICABLE, 0, false},
        {SpellID::INTOXICATE, 0, SpellSchool::SPECIAL, T::SELF, D::LONG, 0, false},
        {SpellID::HEALING_HERBS, 0, SpellSchool::SPECIAL, T::FRIENDLY, D::NOT_APPLICABLE, 0, false},
        {SpellID::MYSTIC_ATTACK, 0, SpellSchool::DIVINE_MAGIC, T::ENEMY, D::NOT_APPLICABLE, 0, false},
        {SpellID::COMBAT_STYLE_LUNGE, 0, SpellSchool::COMBAT_STYLE, T::SELF, D::NOT_APPLICABLE, 0, false},
        {SpellID::CURSE_OF_THE_LEPERCHAUN, 0, SpellSchool::CURSE, T::EFFECT, D::NOT_APPLICABLE, 0, false},
        {SpellID::CURSE_CHICKEN, 0, SpellSchool::CURSE, T::ENEMY, D::NOT_APPLICABLE, 0, false},
        {SpellID::STATUS_WET, 0, SpellSchool::SPECIAL, T::EFFECT, D::NOT_APPLICABLE, 0, false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(spellIDNames[c.id]);
        SpellProfile const& spell = profile(c.id);
        EXPECT_EQ(spell.getLevel(), c.level);
        EXPECT_EQ(spell.getSchool(), c.school);
        EXPECT_EQ(spell.getTargetType(), c.target);
        EXPECT_EQ(spell.getDuration(), c.duration);
        EXPECT_EQ(spell.getBaseManaCost(), c.mana);
        EXPECT_EQ(spell.requiresCrystal(), c.crystal);
    }
    EXPECT_EQ(profile(SpellID::CURSE_OF_THE_LEPERCHAUN).getNameKey().view(),
              "[SPELL_CURSE_OF_THE_LEPERCHAUN]");
    EXPECT_EQ(profile(SpellID::SACRFICIAL_PRAYER).getNameKey().view(), "[SPELL_SACRFICIAL_PRAYER]");
    EXPECT_EQ(profile(SpellID::HEAL_WOUNDS).getName(), "[SPELL_HEAL_WOUNDS]");
    EXPECT_EQ(profile(SpellID::ARCANE_BOLT).getTargetTypeName(), "[TARGET_TYPE_ENEMY]");
    EXPECT_EQ(SpellProfile::iconPath(SpellID::HEAL_WOUNDS, SpellSchool::BASIC_MAGIC),
              std::filesystem::path("spells/SPELL_SCHOOL_BASIC_MAGIC/SPELL_HEAL_WOUNDS.png"));
}

TEST_F(SpellRegistryTest, FlagsSetAfterConstruction) {
    std::set<int> const oncePerLevel{55, 57, 131, 157, 158, 159, 188, 256, 302, 303, 304, 305, 306, 307, 309};
    std::set<int> const freeActions{179, 182, 185, 243, 244, 247, 252, 253, 254, 256, 260, 264};
    for (int i = 0; i < SpellID::COUNT; ++i) {
        SpellProfile const& spell = profile(static_cast<SpellID::Enum>(i));
        EXPECT_EQ(spell.isOncePerLevel(), oncePerLevel.count(i) == 1) << spellIDNames[i];
        EXPECT_EQ(spell.consumesTurn(), freeActions.count(i) == 0) << spellIDNames[i];
    }
}

TEST_F(SpellRegistryTest, CurseListHoldsTheCursesInIdOrder) {
    auto const& curses = SpellProfile::getCurses();
    ASSERT_EQ(curses.size(), 24u);
    for (size_t k = 0; k < curses.size(); ++k) EXPECT_EQ(curses[k], SpellID::CURSE_OF_KVASIR + k);
    EXPECT_EQ(curses.back(), SpellID::CURSE_CHICKEN);
}

TEST_F(SpellRegistryTest, PlaceholderListAndReloading) {
    // Every id is still a placeholder until the definitions land; the list only shrinks.
    EXPECT_LE(SpellProfile::placeholderCount(), 359u);
    EXPECT_EQ(SpellProfile::isPlaceholder(SpellID::MOONLIGHT), SpellProfile::placeholderCount() == 359u);

    LogCapture capture;
    SpellProfile::initializeSpells();
    EXPECT_TRUE(capture.texts(LogLevel::ERROR).empty());
    for (auto const& text : capture.texts(LogLevel::WARNING)) EXPECT_TRUE(text.starts_with("File does not exist"));
    ASSERT_NE(SpellProfile::getSpellProfile(SpellID::FIREBALL), nullptr);
    EXPECT_EQ(SpellProfile::getSpellProfile(SpellID::FIREBALL)->getSpellID(), SpellID::FIREBALL);
    EXPECT_EQ(SpellProfile::getCurses().size(), 24u);
}
