// The Divine school in a seeded running game as the menus install it: one row
// per ability with the state it changes, the once-per-level rule through the
// quick bar, and the shrines' use of the blessings' effects.
#include <gtest/gtest.h>

#include "school_fixture.h"
#include "world/tile_world.h"

namespace vorrak::testing {
using vorrak::Creatures::Creature;
using A = AttributeID;

namespace {
// The rows of this fixture differ from those of the Black and Druid tests: the check also receives
// whether the cast succeeded.
class DivineSchool : public ArcaneSchoolTest {};
}  // namespace

// The power is 0 in each row because these abilities take their strength from the hero's level or
// from fixed amounts. The hero starts at level 1, which the figures for war and the mystic attack
// assume.
TEST_F(DivineSchool, EachAbilityChangesWhatItShould) {
    vorrak::testing::EnglishTexts english;  // the messages with their names and figures
    std::shared_ptr<Creature> ogre;
    int before = 0;
    std::vector<Row> const rows = {
        {SpellID::BLESSING_OF_HEALTH, 0,
         [&] {
             // The extra 30 tells the two possible maxima apart: a heal to the base maximum would
             // stop at 100, while one that counts the bonus reaches 130.
             hero->addSpellEffect(SpellID::MAGE_ARMOUR, 10, false, {AttributeModifier{A::MAX_HEALTH, 30}});
             hero->setHitPoints(2);
             return hero->getPosition();
         },
         [&](bool done) {
             EXPECT_TRUE(done);
             EXPECT_EQ(hero->getHitPoints(), 130) << "the effective maximum, bonuses included";
             EXPECT_TRUE(logged(vorrak::formatTranslated("[CHARACTER_RESTORE_ALL_LIFE]", hero->getName())));
         }},
        {SpellID::BLESSING_OF_WAR, 0, [&] { return hero->getPosition(); },
         [&](bool done) {
             EXPECT_TRUE(done);
             EXPECT_EQ(bonusOf(SpellID::BLESSING_OF_WAR, A::ATTACK), 25);
             EXPECT_EQ(bonusOf(SpellID::BLESSING_OF_WAR, A::MELEE_DAMAGE_BONUS), 5) << "level 1";
             EXPECT_EQ(bonusOf(SpellID::BLESSING_OF_WAR, A::RANGED_DAMAGE_BONUS), 5);
             EXPECT_EQ(turnsOf(*hero, SpellID::BLESSING_OF_WAR), 30);
         }},
        {SpellID::BLESSING_OF_WEALTH, 0, [&] { return hero->getPosition(); },
         [&](bool done) {
             EXPECT_TRUE(done);
             EXPECT_EQ(bonusOf(SpellID::BLESSING_OF_WEALTH, A::GOLD_FIND), 100);
         }},
        {SpellID::BLESSING_OF_SECRETS, 0, [&] { return hero->getPosition(); },
         [&](bool done) {
             EXPECT_TRUE(done);
             EXPECT_EQ(bonusOf(SpellID::BLESSING_OF_SECRETS, A::FIND_SECRETS), 50);
             EXPECT_EQ(bonusOf(SpellID::BLESSING_OF_SECRETS, A::FIND_TRAPS), 50);
         }},
        {SpellID::BLESSING_OF_MAGIC, 0, [&] { hero->mana = 0; return hero->getPosition(); },
         [&](bool done) {
             EXPECT_TRUE(done);
             EXPECT_EQ(hero->getMana(), hero->getAttribute(A::MAX_MANA));
         }},
        {SpellID::BLESSING_OF_WISDOM, 0, [&] { return hero->getPosition(); },
         [&](bool done) {
             EXPECT_TRUE(done);
             // The setup never grants this perk, so holding it can only come from the blessing.
             EXPECT_TRUE(hero->hasPerk(PerkID::ALCHEMICAL_AUGUMENTATION)) << "every perk counts as held";
         }},
        {SpellID::MYSTIC_ATTACK, 0,
         [&] {
             // With no armour in the way, the two points the blow costs show directly in the
             // hero's health.
             hero->setArmour(0);
             ogre = monsterAt(0, 3);
             before = ogre->getHitPoints();
             return ogre->getPosition();
         },
         [&](bool done) {
             EXPECT_TRUE(done);
             EXPECT_EQ(hero->getHitPoints(), hero->getAttribute(A::MAX_HEALTH) - 2) << "the blow costs its user";
             int const taken = before - ogre->getHitPoints();
             EXPECT_GE(taken, 4) << "level 1: 4 to 8";
             EXPECT_LE(taken, 8);
         }},
        {SpellID::MYSTIC_POWER, 0,
         [&] {
             hero->setHitPoints(15);
             hero->mana = 0;
             return hero->getPosition();
         },
         [&](bool done) {
             EXPECT_TRUE(done);
             // The hero starts with 15 hit points and gets 15 mana, yet loses only 14, because the
             // price stops short of killing.
             EXPECT_EQ(hero->getHitPoints(), 1) << "at least one hit point stays";
             EXPECT_EQ(hero->getMana(), 15);
         }},
    };
    runTable(rows);
}

// The mystic blow deals U[level + 3, 2 x (level + 3)] TRUE damage: seeded
// blows at one ogre show the whole range at two levels of the user.
TEST_F(DivineSchool, TheMysticBlowFollowsItsUsersLevel) {
    struct Case {
        int levelsGained;
        int times;
        std::pair<int, int> range;
    };
    // The ends follow from the level: at level 1, 1 + 3 = 4 up to 8; at level 25, 25 + 3 = 28 up
    // to 56. The second range holds 29 values instead of 5, so it needs far more blows before both
    // ends turn up.
    for (Case const& c : {Case{0, 60, {4, 8}}, Case{24, 250, {28, 56}}}) {
        SCOPED_TRACE(::testing::Message() << "level " << c.levelsGained + 1);
        // The fixed seed repeats the same draws on each run, which is what allows an exact match
        // on both ends of the range.
        startGame(20261216);
        // The level is one more than this counter, so adding 24 makes a level 25 hero.
        hero->getQuestLog().addToCounter(vorrak::QuestLog::LEVELS_GAINED, uint32_t(c.levelsGained));
        auto const ogre = monsterAt(0, 3);
        openToHits(*ogre);
        int const full = ogre->getAttribute(A::MAX_HEALTH);
        EXPECT_EQ(spread(c.times,
                         [&] {
                             // Restoring the ogre before each blow keeps it alive through the
                             // whole series and lets the loss be measured from a known value.
                             ogre->setHitPoints(full);
                             // The hero is reset too: 60 blows at 2 points each would cost 120
                             // life, more than the hero has.
                             hero->setHitPoints(50);
                             EXPECT_TRUE(cast(SpellID::MYSTIC_ATTACK, 0, ogre->getPosition()));
                             EXPECT_EQ(hero->getHitPoints(), 48) << "each blow costs its user 2";
                             return full - ogre->getHitPoints();
                         }),
                  c.range);
    }
}

TEST_F(DivineSchool, BlessingsLastByLevelAndComeOncePerLevel) {
    auto const* war = SpellProfile::getSpellProfile(SpellID::BLESSING_OF_WAR);
    // The profile pointer is tested before it is used, and a failure ends the test here instead of
    // dereferencing null below.
    ASSERT_TRUE(war && war->isOncePerLevel());
    EXPECT_FALSE(SpellProfile::getSpellProfile(SpellID::MYSTIC_ATTACK)->isOncePerLevel());
    EXPECT_TRUE(SpellProfile::getSpellProfile(SpellID::MYSTIC_ATTACK)->isPhysical());

    // Through the quick bar: the first use works, the second on this level is refused.
    hero->energy = 35;
    hero->prepareSpell(SpellID::BLESSING_OF_WAR, nullptr);
    ASSERT_TRUE(hero->getPreparedSpell());
    hero->castSpell(SpellID::BLESSING_OF_WAR, hero->getPosition(), nullptr);
    EXPECT_TRUE(hero->hasSpellEffect(SpellID::BLESSING_OF_WAR)) << "abilities are never miscast";
    EXPECT_EQ(hero->getMana(), 200) << "no mana";
    hero->prepareSpell(SpellID::BLESSING_OF_WAR, nullptr);
    // The refusal comes at preparation, before anything is cast, so the sign of it is that no
    // spell is left prepared.
    EXPECT_FALSE(hero->getPreparedSpell());
    EXPECT_TRUE(logged(vorrak::formatTranslated("[SPELL_ONCE_PER_LEVEL_ONLY]")));
    hero->resetLevelLimits();  // a new level
    hero->prepareSpell(SpellID::BLESSING_OF_WAR, nullptr);
    EXPECT_TRUE(hero->getPreparedSpell());

    // The length follows the level: 25 levels give + 10 for 42 turns.
    hero->removeSpellEffect(SpellID::BLESSING_OF_WAR);
    hero->getQuestLog().addToCounter(vorrak::QuestLog::LEVELS_GAINED, 24);
    ASSERT_EQ(hero->getLevel(), 25);
    EXPECT_TRUE(cast(SpellID::BLESSING_OF_WAR, 0));
    EXPECT_EQ(bonusOf(SpellID::BLESSING_OF_WAR, A::MELEE_DAMAGE_BONUS), 10);
    // Compare the first table: 5 damage for 30 turns at level 1 against 10 for 42 turns here.
    EXPECT_EQ(turnsOf(*hero, SpellID::BLESSING_OF_WAR), 42);
}

TEST_F(DivineSchool, NoMagicAndTheShrines) {
    hero->setTrait(TraitID::NO_MAGIC);
    hero->mana = 0;
    // The cast reports success although a hero with this trait gets no mana, so a caller can't
    // read a true result as proof that something was restored.
    EXPECT_TRUE(cast(SpellID::BLESSING_OF_MAGIC, 0)) << "the use is spent";
    EXPECT_EQ(hero->getMana(), 0);
    EXPECT_TRUE(shown.messages.empty()) << "no star, no message";

    // A shrine runs the blessings' effects directly through the installed tile world.
    hero->setTrait(TraitID::NO_MAGIC, 0);
    hero->setHitPoints(3);
    // This path goes through the tile world instead of the hero's own casting, so nothing is
    // prepared beforehand.
    vorrak::level::TileWorld::current().applySpellToSelf(SpellID::BLESSING_OF_HEALTH, *hero, 0);
    vorrak::level::TileWorld::current().applySpellToSelf(SpellID::BLESSING_OF_MAGIC, *hero, 0);
    EXPECT_EQ(hero->getHitPoints(), hero->getAttribute(A::MAX_HEALTH));
    EXPECT_EQ(hero->getMana(), hero->getAttribute(A::MAX_MANA));
}

}  // namespace vorrak::testing
