// The White school through the running game: one row per spell, each in a
// fresh seeded game, checking what the spell changes.
#include "school_fixture.h"

using namespace vorrak::ability;
namespace CreatureType = vorrak::Creatures::CreatureType;
using S = SpellID;

namespace {

class WhiteSchool : public vorrak::testing::SchoolGame {};

using Row = vorrak::testing::SchoolGame::SpellRow;

}  // namespace

TEST_F(WhiteSchool, EverySpellChangesWhatItShould) {
    constexpr uint8_t SANCTUM = 51;
    std::shared_ptr<vorrak::Creatures::Monster> undead, far;
    auto const self = [] { return Position2D<short>{10, 10}; };
    std::vector<Row> const rows = {
        {S::WORD_OF_HEALING, 30, [&] { hero->setHitPoints(5); return self(); },
         [&] {
             EXPECT_GE(hero->getHitPoints(), 5 + 11);
             EXPECT_LE(hero->getHitPoints(), 5 + 18);
             bool announced = false;
             for (int amount = 11; amount <= 18; ++amount)
                 announced |= logged(vorrak::formatTranslated("[CHARACTER_WAS_HEALED]", hero->getName(), amount));
             EXPECT_TRUE(announced);
         }},
        {S::POISON_PROTECTION, 10, self,
         [&] {
             ASSERT_TRUE(hero->hasSpellEffect(S::POISON_PROTECTION));
             EXPECT_EQ(hero->getSpellEffectDuration(S::POISON_PROTECTION), 10 / 2 + 4 + 1);
             EXPECT_EQ(shown.sounds.front(), 71);
         }},
        {S::VITALITY, 40, self,
         [&] {
             EXPECT_EQ(int(hero->getHitPoints()), hero->getAttribute(AttributeID::MAX_HEALTH));
             EXPECT_TRUE(hero->hasSpellEffect(S::VITALITY));
         }},
        {S::GUIDANCE, 25, self,
         [&] {
             auto const& effects = hero->getSpellEffects();
             auto it = std::find(effects.begin(), effects.end(), S::GUIDANCE);
             ASSERT_NE(it, effects.end());
             EXPECT_EQ(it->getAttributeModifiers().size(), 7u);
             EXPECT_EQ(it->getAttributeModifier(AttributeID::DODGE_CHANCE), 5);
         }},
        {S::RESTORATION, 10,
         [&] {
             hero->addSpellEffect(S::STATUS_POISONED, 5, false, {});
             hero->addSpellEffect(S::FEAR, 5, false, {});
             hero->addSpellEffect(S::STATUS_BLEEDING, 5, false, {});
             return self();
         },
         [&] {
             EXPECT_FALSE(hero->hasSpellEffect(S::STATUS_POISONED));
             EXPECT_FALSE(hero->hasSpellEffect(S::FEAR));
             EXPECT_FALSE(hero->hasSpellEffect(S::STATUS_BLEEDING));
         }},
        {S::BANISH_UNDEAD, 10, [&] { undead = spawn(13, 10, CreatureType::UNDEAD); return Position2D<short>{13, 10}; },
         [&] { EXPECT_FALSE(undead->isAlive()); }},
        {S::FIND_SANCTUM, 10,
         [&] {
             tile(20, 5).foreground = SANCTUM;
             tile(5, 25).foreground = SANCTUM;
             return self();
         },
         [&] {
             EXPECT_NE(level().getExplored({5, 25}), 0) << "the sanctum with the smallest x";
             EXPECT_EQ(level().getExplored({20, 5}), 0);
         }},
        {S::REMOVE_CURSES, 46,
         [&] {
             for (auto curse : {S::CURSE_OF_ODIN, S::CURSE_OF_THOR, S::CURSE_OF_HEX})
                 hero->addSpellEffect(curse, 50, false, {});
             return self();
         },
         [&] {
             int left = 0;
             for (auto curse : {S::CURSE_OF_ODIN, S::CURSE_OF_THOR, S::CURSE_OF_HEX}) left += hero->hasSpellEffect(curse);
             EXPECT_EQ(left, 1) << "power 46 lifts two curses";
         }},
        {S::TRUE_HEALING, 1, [&] { hero->setHitPoints(1); return self(); },
         [&] {
             EXPECT_EQ(int(hero->getHitPoints()), hero->getAttribute(AttributeID::MAX_HEALTH));
             EXPECT_TRUE(logged(vorrak::formatTranslated("[CHARACTER_RESTORE_ALL_LIFE]", hero->getName())));
         }},
        {S::SUMMON_ANGEL, 10, [&] { tile(10, 14).foreground = SANCTUM; return Position2D<short>{10, 14}; },
         [&] { EXPECT_EQ(summonCount(SummonType::ANGEL), 1); }},
        {S::SUMMON_ANGEL, 10, [&] { return Position2D<short>{10, 14}; },
         [&] {
             EXPECT_EQ(summonCount(SummonType::ANGEL), 0);
             EXPECT_TRUE(logged(tr("[SPELL_INVALID_TARGET]")));
         },
         false},
        {S::EXORCISM, 0,
         [&] {
             undead = spawn(13, 12, CreatureType::UNDEAD);
             far = spawn(17, 10, CreatureType::UNDEAD);
             return self();
         },
         [&] {
             EXPECT_FALSE(undead->isAlive()) << "five steps away";
             EXPECT_TRUE(far->isAlive()) << "seven steps away";
         }},
        {S::SANCTUARY, 10,
         [&] {
             tile(20, 12).foreground = SANCTUM;
             level().markExplored({20, 12}, false);
             return self();
         },
         [&] { EXPECT_EQ(hero->getPosition(), (Position2D<short>{20, 12})); }},
        {S::SANCTUARY, 10, [&] { tile(20, 12).foreground = SANCTUM; return self(); },
         [&] {
             EXPECT_EQ(hero->getPosition(), (Position2D<short>{10, 10})) << "an unexplored sanctum is not known";
             EXPECT_TRUE(logged(tr("[CHARACTER_FAILS_SPELL]")));
         }},
        {S::BRAVERY, 20, self,
         [&] {
             EXPECT_TRUE(hero->isImmuneToFear());
             auto const& effects = hero->getSpellEffects();
             auto it = std::find(effects.begin(), effects.end(), S::BRAVERY);
             ASSERT_NE(it, effects.end());
             EXPECT_EQ(it->getAttributeModifier(AttributeID::ATTACK), 20);
             EXPECT_EQ(it->getAttributeModifier(AttributeID::MELEE_DAMAGE_BONUS), 4);
         }},
        {S::FIND_EXIT, 5, self, [&] { EXPECT_EQ(hero->getSpellEffectDuration(S::FIND_EXIT), 5 + 5 + 1); }},
        {S::PROTECTION_FROM_DEATH, 10, self,
         [&] { EXPECT_EQ(hero->getSpellEffectDuration(S::PROTECTION_FROM_DEATH), 10 / 5 + 3 + 1); }},
    };
    runSpellRows(rows);
}

TEST_F(WhiteSchool, RemoveCursesNeedsPowerAndExorcismSparesTheResistant) {
    for (auto curse : {S::CURSE_OF_ODIN, S::CURSE_OF_THOR}) hero->addSpellEffect(curse, 50, false, {});
    EXPECT_TRUE(cast(S::REMOVE_CURSES, 34));
    EXPECT_TRUE(hero->hasSpellEffect(S::CURSE_OF_ODIN) && hero->hasSpellEffect(S::CURSE_OF_THOR));
    EXPECT_TRUE(cast(S::REMOVE_CURSES, 35));
    EXPECT_EQ(hero->hasSpellEffect(S::CURSE_OF_ODIN) + hero->hasSpellEffect(S::CURSE_OF_THOR), 1);

    auto const undead = spawn(12, 10, CreatureType::UNDEAD);
    undead->addSpellEffect(S::MAGIC_BANDAGE, 50, false, {AttributeModifier{AttributeID::MAGIC_RESISTANCE, 100}});
    ASSERT_GE(undead->getResistance(DamageType::MAGIC), 100.0f);
    EXPECT_TRUE(cast(S::EXORCISM, 10));
    EXPECT_TRUE(undead->isAlive());
}
