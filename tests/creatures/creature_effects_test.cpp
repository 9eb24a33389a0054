// Status effects: adding and lengthening, sleep, healing, stealth, the inflicted
// conditions and the per-turn tick, all headless through the quiet presentation.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "../ability/ability_game.h"
#include "creatures/creature.h"
#include "creatures/monster.h"
#include "engine/random.h"
#include "engine/sound_ids.h"
#include "game/presentation.h"
#include "engine/resource_manager.h"
#include "support/scripted_draws.h"
#include "support/test_creature.h"
#include "support/test_support.h"
#include "world/level.h"
#include "world/tile.h"
#include "world/tile_rules.h"

using vorrak::ability::SpellID;
namespace CreatureType = vorrak::Creatures::CreatureType;
using vorrak::testing::TestCreature;
namespace fg = vorrak::level::tiles::fg;

namespace {

class effects : public ::testing::Test {
protected:
    void SetUp() override {
        globalRandom.seed(2024);
        hero.setHealth(40);
    }
    bool logged(std::string const& key) const {
        for (auto const& m : shown.messages)
            if (m.text == key) return true;
        return false;
    }
    vorrak::ScopedQuietPresentation shown;
    TestCreature hero;
};

}  // namespace

TEST_F(effects, repeatedApplicationsCombineByTheFlagOfTheEffectPresent) {
    hero.addSpellEffect(SpellID::MAGE_ARMOUR, 5, false, {{AttributeID::ARMOUR, 2}});
    EXPECT_EQ(hero.getSpellEffectDuration(SpellID::MAGE_ARMOUR), 6);
    hero.addSpellEffect(SpellID::MAGE_ARMOUR, 3, false, {{AttributeID::ARMOUR, 9}});
    EXPECT_EQ(hero.getSpellEffectDuration(SpellID::MAGE_ARMOUR), 6);
    EXPECT_EQ(hero.getAttribute(AttributeID::ARMOUR), 2);
    hero.addSpellEffect(SpellID::MAGE_ARMOUR, 6, false, {{AttributeID::ARMOUR, 7}});  // as long: not longer
    EXPECT_EQ(hero.getSpellEffectDuration(SpellID::MAGE_ARMOUR), 6);
    EXPECT_EQ(hero.getAttribute(AttributeID::ARMOUR), 2);
    hero.addSpellEffect(SpellID::MAGE_ARMOUR, 8, true, {{AttributeID::ARMOUR, 4}});  // flag of the call ignored
    EXPECT_EQ(hero.getSpellEffectDuration(SpellID::MAGE_ARMOUR), 8);
    EXPECT_EQ(hero.getAttribute(AttributeID::ARMOUR), 4);

    hero.addSpellEffect(SpellID::STATUS_POISONED, 32000, true, {});
    hero.addSpellEffect(SpellID::STATUS_POISONED, 1000, false, {});
    EXPECT_EQ(hero.getSpellEffectDuration(SpellID::STATUS_POISONED), SpellEffect::PERMANENT) << "capped, and now permanent";
    ASSERT_EQ(hero.getSpellEffects().size(), 2u);
    EXPECT_TRUE(hero.removeSpellEffect(SpellID::MAGE_ARMOUR));
    EXPECT_FALSE(hero.removeSpellEffect(SpellID::MAGE_ARMOUR));
    EXPECT_EQ(hero.getSpellEffects()[0].getSpellID(), SpellID::STATUS_POISONED);
}

TEST_F(effects, stabilizeDoublesTheNextNonCumulativeEffectOnce) {
    hero.addSpellEffect(SpellID::STABILIZE, 10, false, {});
    hero.addSpellEffect(SpellID::STATUS_BLEEDING, 4, true, {});
    EXPECT_TRUE(hero.hasSpellEffect(SpellID::STABILIZE)) << "a cumulative effect leaves it";
    hero.addSpellEffect(SpellID::HASTE, 4, false, {});
    EXPECT_EQ(hero.getSpellEffectDuration(SpellID::HASTE), 9);
    EXPECT_FALSE(hero.hasSpellEffect(SpellID::STABILIZE));

    hero.addSpellEffect(SpellID::STABILIZE, 10, false, {});
    hero.addLightEffect(SpellID::TORCH, 5, 3, {255, 255, 255});
    EXPECT_EQ(hero.getSpellEffectDuration(SpellID::TORCH), 11);
    hero.addLightEffect(SpellID::TORCH, 20, 9, {0, 0, 0});
    EXPECT_EQ(hero.getSpellEffectDuration(SpellID::TORCH), 20);
    EXPECT_EQ(hero.getSpellEffects().back().getLightRadius(), 3) << "only the duration changes";
    hero.addLightEffect(SpellID::TORCH, 4, 3, {255, 255, 255});
    EXPECT_EQ(hero.getSpellEffectDuration(SpellID::TORCH), 20) << "a shorter light leaves the longer";
}

TEST_F(effects, countdownPermanentEffectsAndTheCurses) {
    hero.addSpellEffect(SpellID::STEALTH, SpellEffect::PERMANENT, false, {});
    hero.addSpellEffect(SpellID::HASTE, 5, false, {});
    for (int turn = 1; turn <= 5; ++turn) hero.takeTurn();
    EXPECT_TRUE(hero.hasSpellEffect(SpellID::HASTE));
    hero.takeTurn();
    EXPECT_FALSE(hero.hasSpellEffect(SpellID::HASTE)) << "gone after six countdown steps";
    EXPECT_EQ(hero.getSpellEffectDuration(SpellID::STEALTH), SpellEffect::PERMANENT);
    hero.takeTurn();
    EXPECT_EQ(hero.getSpellEffectDuration(SpellID::STEALTH), SpellEffect::PERMANENT);

    TestCreature cursed;
    cursed.setHealth(40);
    cursed.addSpellEffect(SpellID::CURSE_OF_HLIN, SpellEffect::PERMANENT, false, {});
    cursed.addSpellEffect(SpellID::STEALTH, SpellEffect::PERMANENT, false, {});
    cursed.takeTurn();
    EXPECT_EQ(cursed.getSpellEffectDuration(SpellID::STEALTH), 32766) << "two steps at the first countdown";
    EXPECT_EQ(cursed.getSpellEffectDuration(SpellID::CURSE_OF_HLIN), 32766);
    // Only effects that do not add up run out faster: a cumulative one keeps
    // its one step a turn under the curse.
    cursed.addSpellEffect(SpellID::LEVITATE, 10, true, {});
    cursed.addSpellEffect(SpellID::HASTE, 10, false, {});
    int const cumulative = cursed.getSpellEffectDuration(SpellID::LEVITATE);
    int const single = cursed.getSpellEffectDuration(SpellID::HASTE);
    cursed.takeTurn();
    EXPECT_EQ(cumulative - cursed.getSpellEffectDuration(SpellID::LEVITATE), 1);
    EXPECT_EQ(single - cursed.getSpellEffectDuration(SpellID::HASTE), 2);

    // A curse that runs out in this countdown still takes its extra turn from the
    // effects listed after it.
    TestCreature ending;
    ending.setHealth(40);
    ending.addSpellEffect(SpellID::CURSE_OF_HLIN, 0, false, {});  // stored 1: spent now
    ending.addSpellEffect(SpellID::HASTE, 5, false, {});
    ending.addSpellEffect(SpellID::LEVITATE, 5, false, {});
    ending.takeTurn();
    EXPECT_FALSE(ending.hasSpellEffect(SpellID::CURSE_OF_HLIN));
    EXPECT_EQ(ending.getSpellEffectDuration(SpellID::HASTE), 4);
    EXPECT_EQ(ending.getSpellEffectDuration(SpellID::LEVITATE), 4);
}

TEST_F(effects, poisonTicksByItsTurnsAndLokiKeepsIt) {
    hero.addSpellEffect(SpellID::STATUS_POISONED, 44, true, {});  // stored 45
    hero.takeTurn();
    EXPECT_EQ(hero.getHitPoints(), 37);
    EXPECT_EQ(hero.getSpellEffectDuration(SpellID::STATUS_POISONED), 44);
    ASSERT_EQ(shown.pauses.size(), 1u);
    EXPECT_EQ(shown.pauses[0], std::chrono::milliseconds(300));

    hero.addSpellEffect(SpellID::CURSE_OF_LOKI, SpellEffect::PERMANENT, false, {});
    for (int i = 0; i < 3; ++i) hero.takeTurn();
    EXPECT_EQ(hero.getSpellEffectDuration(SpellID::STATUS_POISONED), 44);

    TestCreature monster(GameObject::MONSTER);
    monster.setHealth(40);
    monster.addSpellEffect(SpellID::STATUS_BLEEDING, 3, true, {});
    shown.clear();
    monster.takeTurn();
    EXPECT_EQ(monster.getHitPoints(), 39);
    EXPECT_TRUE(shown.pauses.empty()) << "monsters bleed without a pause";
}

// Bleeding goes past armour as well as resistance; an insect swarm bites the
// armour first, as any blow does.
TEST_F(effects, bleedingPassesArmourAndTheSwarmBitesIt) {
    hero.attributes[AttributeID::ARMOUR] = 20;
    hero.armourPoints = 20;
    hero.addSpellEffect(SpellID::STATUS_BLEEDING, 3, true, {});
    hero.takeTurn();
    EXPECT_EQ(hero.getHitPoints(), 39);
    EXPECT_EQ(hero.getArmour(), 20) << "the armour is not touched";

    hero.getSpellEffects().clear();
    hero.experienceLevel = 20;
    hero.addSpellEffect(SpellID::INSECT_SWARM, 10, false, {});
    hero.takeTurn();
    EXPECT_EQ(hero.getHitPoints(), 39) << "the armour takes the bites";
    EXPECT_LE(hero.getArmour(), 20 - 3 + 1);
    EXPECT_GE(hero.getArmour(), 20 - 10);
}

TEST_F(effects, healingAndTheHexCurse) {
    hero.hitPoints = 10;
    hero.heal(-1);
    EXPECT_EQ(hero.getHitPoints(), 10);
    ASSERT_EQ(shown.messages.size(), 1u);
    EXPECT_EQ(shown.messages[0].colour, vorrak::graphics::Colour(255, 0, 0));
    hero.heal(100);
    EXPECT_EQ(hero.getHitPoints(), 40);
    EXPECT_TRUE(logged("[CHARACTER_WAS_HEALED]"));
    hero.hitPoints = 10;
    hero.addSpellEffect(SpellID::CURSE_OF_HEX, 5, false, {});
    hero.heal(5);
    EXPECT_EQ(hero.getHitPoints(), 10);
}

// The line names what was gained: near full health the maximum takes the rest.
TEST_F(effects, aHealSaysWhatWasGained) {
    vorrak::testing::TempDir dir;
    vorrak::testing::writeFile(dir.path() / "heal.txt", "[CHARACTER_WAS_HEALED]: \"{} recovers {} health.\"\n");
    ResourceManager::loadLanguageFile(dir.path() / "heal.txt");
    struct Case { int16_t before, maximum; int amount; char const* gained; } const cases[] = {
        {19, 20, 17, "1"},
        {10, 40, 5, "5"},
        {40, 40, 5, "0"},
    };
    for (Case const& c : cases) {
        hero.setHealth(c.maximum);
        hero.hitPoints = c.before;
        shown.clear();
        hero.heal(c.amount);
        ASSERT_EQ(shown.messages.size(), 1u);
        EXPECT_EQ(shown.messages[0].text, hero.getName() + " recovers " + c.gained + " health.");
    }
    ResourceManager::cleanUp();
}

TEST_F(effects, sneakingPastAnObserver) {
    TestCreature observer(GameObject::MONSTER);
    observer.attributes = {{AttributeID::FIND_SECRETS, 20}};
    hero.attributes[AttributeID::SNEAK_CHANCE] = 150;
    // Capped at 80 without STEALTHY: count the rolls above 80 that are noticed.
    int noticed = 0;
    for (int i = 0; i < 400; ++i) noticed += hero.sneakPast(observer) ? 0 : 1;
    EXPECT_GT(noticed, 40);
    EXPECT_LT(noticed, 130);
    EXPECT_TRUE(logged("[CREATURE_DETECTED]"));
    EXPECT_TRUE(observer.hasSpellEffect(SpellID::STATUS_ALERT)) << "a monster awake when woken becomes alert";

    hero.traits[TraitID::STEALTHY] = 1;
    for (int i = 0; i < 200; ++i) ASSERT_TRUE(hero.sneakPast(observer));
    TestCreature spider(GameObject::MONSTER);
    spider.creatureTypes = {CreatureType::SPIDER};
    TestCreature ghoul(GameObject::MONSTER);
    ghoul.creatureTypes = {CreatureType::UNDEAD};
    hero.traits[TraitID::ARACHNOPHOBIA] = 1;
    hero.traits[TraitID::NECROPHOBIA] = 1;
    // A phobia leaves no chance at all, not even a roll of 1.
    for (int i = 0; i < 300; ++i) ASSERT_FALSE(hero.sneakPast(spider));
    for (int i = 0; i < 300; ++i) ASSERT_FALSE(hero.sneakPast(ghoul));
    EXPECT_TRUE(hero.sneakPast(observer)) << "the phobias fear only their kind";
}

// The chance to slip by is sneak chance minus the observer's secret finding,
// at most 80 without STEALTHY: measured over 2000 tries from one seed.
TEST_F(effects, theSneakChanceStopsAtEightyUnlessStealthy) {
    struct Case {
        int sneak;
        bool stealthy;
        double noticed;
    };
    for (Case c : {Case{150, false, 0.20}, Case{100, false, 0.20}, Case{90, false, 0.30}, Case{110, true, 0.10}}) {
        TestCreature observer(GameObject::MONSTER);
        observer.attributes = {{AttributeID::FIND_SECRETS, 20}};
        TestCreature sneak;
        sneak.attributes[AttributeID::SNEAK_CHANCE] = int16_t(c.sneak);
        if (c.stealthy) sneak.traits[TraitID::STEALTHY] = 1;
        int noticed = 0;
        for (int i = 0; i < 2000; ++i) noticed += sneak.sneakPast(observer) ? 0 : 1;
        EXPECT_NEAR(noticed / 2000.0, c.noticed, 0.04) << "sneak " << c.sneak << (c.stealthy ? ", stealthy" : "");
    }
}

// The roll at and beside the chance: a - b, capped at 80 (a chance of 81 is
// 80) unless STEALTHY. The chance, and the line of a noticed sneak, are the
// ones the roll uses, within 0 to 100: a - b of -1 or less is 0, and one of
// 100 or more, which every roll of 1 to 100 slips by, is 100.
TEST_F(effects, theSneakRollAtAndBesideItsChance) {
    vorrak::testing::TempDir dir;
    vorrak::testing::writeFile(dir.path() / "sneak.txt", "[CREATURE_DETECTED]: \"{} is seen ({}% to stay hidden).\"\n");
    ResourceManager::loadLanguageFile(dir.path() / "sneak.txt");
    struct Case {
        int sneak;
        bool stealthy;
        int roll;
        bool unnoticed;
        int chance;
    };
    for (Case c : {Case{70, false, 50, true, 50}, Case{70, false, 51, false, 50}, Case{101, false, 80, true, 80},
                   Case{101, false, 81, false, 80}, Case{110, true, 90, true, 90}, Case{110, true, 91, false, 90},
                   Case{21, false, 1, true, 1}, Case{20, false, 1, false, 0}, Case{19, false, 1, false, 0},
                   Case{0, false, 1, false, 0}, Case{119, true, 99, true, 99}, Case{119, true, 100, false, 99},
                   Case{120, true, 100, true, 100}, Case{121, true, 100, true, 100}, Case{300, true, 100, true, 100}}) {
        SCOPED_TRACE(::testing::Message() << "sneak " << c.sneak << (c.stealthy ? ", stealthy" : "") << ", roll " << c.roll);
        TestCreature observer(GameObject::MONSTER);
        observer.attributes = {{AttributeID::FIND_SECRETS, 20}};
        TestCreature sneak;
        sneak.attributes[AttributeID::SNEAK_CHANCE] = int16_t(c.sneak);
        if (c.stealthy) sneak.traits[TraitID::STEALTHY] = 1;
        EXPECT_EQ(sneak.getSneakChance(observer), c.chance);
        auto const seed = vorrak::testing::seedForDraws({vorrak::testing::rollOf(1, 100, c.roll)});
        ASSERT_TRUE(seed);
        globalRandom.seed(seed->first);
        shown.clear();
        EXPECT_EQ(sneak.sneakPast(observer), c.unnoticed);
        if (c.unnoticed) {
            EXPECT_TRUE(shown.messages.empty());
        } else {
            ASSERT_EQ(shown.messages.size(), 1u);
            EXPECT_EQ(shown.messages[0].text,
                      sneak.getName() + " is seen (" + std::to_string(c.chance) + "% to stay hidden).");
        }
    }
    ResourceManager::cleanUp();
}

TEST_F(effects, sleepAndWaking) {
    TestCreature monster(GameObject::MONSTER);
    monster.wakeUp();
    ASSERT_TRUE(monster.hasSpellEffect(SpellID::STATUS_ALERT));
    EXPECT_FALSE(monster.getSpellEffects()[0].isCumulative()) << "alert for good, never lengthened";
    EXPECT_TRUE(monster.fallAsleep(true));
    EXPECT_FALSE(monster.hasSpellEffect(SpellID::STATUS_ALERT));
    EXPECT_EQ(monster.getAttribute(AttributeID::DODGE_CHANCE), -200);
    monster.wakeUp();
    EXPECT_FALSE(monster.hasSpellEffect(SpellID::SLEEP));
    EXPECT_FALSE(monster.hasSpellEffect(SpellID::STATUS_ALERT)) << "waking a sleeper only ends the sleep";
    hero.wakeUp();
    EXPECT_TRUE(hero.getSpellEffects().empty());

    TestCreature golem(GameObject::MONSTER);
    golem.creatureTypes = {CreatureType::GOLEM};
    EXPECT_FALSE(golem.fallAsleep(false));
    EXPECT_TRUE(logged("[CREATURE_IS_IMMUNE_TO_EFFECT]"));
    EXPECT_FALSE(golem.inflictBleeding(5));
    EXPECT_TRUE(golem.isImmuneToFear());
    EXPECT_TRUE(golem.inflictPoison(5));
    EXPECT_TRUE(golem.inflictBlindness(5));
}

// Leaders and the undead, plants, golems and magical beings never sleep; every
// other kind does.
TEST_F(effects, sleepSparesLeadersAndFourKinds) {
    struct Case {
        CreatureType::Enum type;
        bool leader;
        bool sleeps;
    };
    for (Case const c : {Case{CreatureType::UNDEAD, false, false}, Case{CreatureType::PLANT, false, false},
                         Case{CreatureType::GOLEM, false, false}, Case{CreatureType::MAGICAL, false, false},
                         Case{CreatureType::ANIMAL, true, false}, Case{CreatureType::ANIMAL, false, true},
                         Case{CreatureType::SPIRIT, false, true}}) {
        TestCreature monster(GameObject::MONSTER);
        monster.creatureTypes = {c.type};
        if (c.leader) monster.traits = {{TraitID::MONSTER_LEADER, 1}};
        EXPECT_EQ(monster.fallAsleep(true), c.sleeps) << int(c.type) << (c.leader ? " leader" : "");
        EXPECT_EQ(monster.hasSpellEffect(SpellID::SLEEP), c.sleeps) << int(c.type);
    }
}

TEST_F(effects, poisonResistanceDecidesInflictedPoison) {
    TestCreature monster(GameObject::MONSTER);
    monster.attributes[AttributeID::POISON_RESISTANCE] = 100;
    for (int i = 0; i < 500; ++i) ASSERT_FALSE(monster.inflictPoison(3)) << "a roll of 100 is resisted too";
    monster.attributes[AttributeID::POISON_RESISTANCE] = 0;
    for (int i = 0; i < 50; ++i) ASSERT_TRUE(monster.inflictPoison(3));
    EXPECT_EQ(monster.getSpellEffectDuration(SpellID::STATUS_POISONED), 4 + 49 * 3);
}

TEST_F(effects, conditionsWithTheirImmunities) {
    hero.traits = {{TraitID::BLIND_FIGHTING, 1}, {TraitID::ELF_BLOOD, 1}};
    EXPECT_FALSE(hero.inflictBlindness(3));
    hero.inflictParalysis(3);
    EXPECT_FALSE(hero.hasSpellEffect(SpellID::STATUS_PARALYZED));
    EXPECT_FALSE(hero.inflictBleeding(0));
    hero.traits = {};
    EXPECT_TRUE(hero.inflictBlindness(3));
    EXPECT_EQ(hero.getAttribute(AttributeID::PERCEPTION), -30);
    hero.inflictParalysis(2);
    EXPECT_EQ(hero.getAttribute(AttributeID::MELEE_HIT_CHANCE), -25);
    EXPECT_TRUE(hero.inflictBleeding(2));
}

// The undead, plants and golems do not bleed, nor does a regenerating or
// troll-blooded creature; an animal does.
TEST_F(effects, bleedingSparesFourKindsOfCreature) {
    struct Case {
        CreatureType::Enum type;
        TraitID::Enum trait;  // NR_OF_PLAYER_TRAITS: none
        bool regenerating;
        bool bleeds;
    };
    auto const none = TraitID::NR_OF_PLAYER_TRAITS;
    for (Case const c : {Case{CreatureType::UNDEAD, none, false, false}, Case{CreatureType::PLANT, none, false, false},
                         Case{CreatureType::GOLEM, none, false, false},
                         Case{CreatureType::ANIMAL, TraitID::TROLL_BLOOD, false, false},
                         Case{CreatureType::ANIMAL, none, true, false}, Case{CreatureType::ANIMAL, none, false, true},
                         Case{CreatureType::MAGICAL, none, false, true}}) {
        TestCreature monster(GameObject::MONSTER);
        monster.creatureTypes = {c.type};
        if (c.trait != none) monster.traits = {{c.trait, 1}};
        if (c.regenerating) monster.addSpellEffect(SpellID::REGENERATION, 10, false, {});
        EXPECT_EQ(monster.inflictBleeding(3), c.bleeds) << int(c.type) << " " << int(c.trait);
        EXPECT_EQ(monster.hasSpellEffect(SpellID::STATUS_BLEEDING), c.bleeds) << int(c.type);
    }
}

TEST_F(effects, diseaseLowersTheMaximumAndKills) {
    hero.inflictDisease(10, 5);
    EXPECT_EQ(hero.getAttribute(AttributeID::MAX_HEALTH), 35);
    EXPECT_EQ(hero.getHitPoints(), 35);
    EXPECT_EQ(hero.energySpent, 5);
    hero.inflictDisease(10, 5);
    auto const& disease = hero.getSpellEffects().front();
    EXPECT_EQ(disease.getAttributeModifier(AttributeID::DEXTERITY), -10);
    EXPECT_EQ(disease.getDuration(), 21);
    EXPECT_TRUE(hero.isAlive()) << "the deepened disease compares -10 with 30";

    // A monster whose maximum sinks to 0 dies instead of staying at 0 hit points.
    TestCreature monster(GameObject::MONSTER);
    monster.setHealth(10);
    monster.inflictDisease(5, 4);  // threshold 4 against 6
    monster.inflictDisease(5, 4);  // threshold -8 against 2
    EXPECT_TRUE(monster.isAlive());
    EXPECT_EQ(monster.getHitPoints(), 2);
    monster.inflictDisease(5, 4);  // threshold -12 against -2: only the hit points tell
    EXPECT_FALSE(monster.isAlive());
    EXPECT_TRUE(logged("[CREATURE_KILLED]"));

    TestCreature weak(GameObject::MONSTER);
    weak.setHealth(4);
    weak.inflictDisease(5, 4);  // the threshold 4 reaches the maximum of 0
    EXPECT_FALSE(weak.isAlive());

    // A first infliction dies when its amount reaches the lowered maximum, even
    // with hit points left: 6 against 12 - 6; 5 against 12 - 5 lives.
    TestCreature frail(GameObject::MONSTER);
    frail.setHealth(12);
    frail.inflictDisease(5, 6);
    EXPECT_FALSE(frail.isAlive());
    TestCreature sound(GameObject::MONSTER);
    sound.setHealth(12);
    sound.inflictDisease(5, 5);
    EXPECT_TRUE(sound.isAlive()) << "5 against 7";

    // A sturdy creature shakes off about half of the diseases.
    TestCreature sturdy(GameObject::MONSTER);
    sturdy.setHealth(1000);
    sturdy.traits = {{TraitID::STURDY, 1}};
    shown.clear();
    for (int i = 0; i < 200; ++i) sturdy.inflictDisease(1, 1);
    auto const shaken = std::count_if(shown.messages.begin(), shown.messages.end(),
                                      [](auto const& m) { return m.text == "[CREATURE_RESIST_DISEASE]"; });
    EXPECT_GT(shaken, 60);
    EXPECT_LT(shaken, 140);

    TestCreature vampire;
    vampire.setHealth(10);
    vampire.traits = {{TraitID::VAMPIRISM, 1}};
    vampire.inflictDisease(5, 4);
    EXPECT_TRUE(vampire.getSpellEffects().empty());
}

// A disease left to run deepens by itself: on about one turn in twenty its
// hold on the attributes grows by 2 to 4 points.
TEST_F(effects, aDiseaseDeepensOnItsOwnNowAndThen) {
    hero.setHealth(1000);
    hero.inflictDisease(1000, 1);
    auto const dexterity = [this] {
        auto const& effects = hero.getSpellEffects();
        auto const disease = std::find(effects.begin(), effects.end(), SpellID::STATUS_DISEASED);
        return disease == effects.end() ? 0 : int(disease->getAttributeModifier(AttributeID::DEXTERITY));
    };
    int deepened = 0;
    for (int turn = 0; turn < 400; ++turn) {
        int const before = dexterity();
        hero.takeTurn();
        int const by = before - dexterity();
        if (by == 0) continue;
        ++deepened;
        EXPECT_GE(by, 2) << "turn " << turn;
        EXPECT_LE(by, 4) << "turn " << turn;
    }
    EXPECT_GT(deepened, 8);
    EXPECT_LT(deepened, 36);
}

TEST_F(effects, armourRegeneratesZeroOrOnePointWithoutTheAttribute) {
    hero.attributes[AttributeID::ARMOUR] = 10;
    int gained[2] = {0, 0};
    for (int i = 0; i < 400; ++i) {
        hero.armourPoints = 0;
        hero.takeTurn();
        ASSERT_LE(hero.getArmour(), 1);
        ++gained[hero.getArmour()];
    }
    EXPECT_GT(gained[0], 140);
    EXPECT_GT(gained[1], 140);

    hero.attributes[AttributeID::ARMOUR_REGENERATION] = 100;
    hero.armourPoints = 9;
    hero.takeTurn();
    EXPECT_EQ(hero.getArmour(), 10) << "never above the effective ARMOUR";
}

// ARMOUR 10 at 50 per cent: 0..(10 x 50 x 0.01 + 1) points, and one more when a
// roll of 1..100 is at most 50; the turn's draws replayed from a few seeds.
TEST_F(effects, armourRegainsUpToItsShareAndOneMoreByChance) {
    hero.attributes[AttributeID::ARMOUR] = 10;
    hero.attributes[AttributeID::ARMOUR_REGENERATION] = 50;
    for (uint64_t seed : {1u, 2u, 3u}) {
        globalRandom.seed(seed);
        std::vector<int> expected;
        for (int turn = 0; turn < 100; ++turn) {
            int n = vorrak::Creatures::rollRange(0, 6);
            if (vorrak::Creatures::rollRange(1, 100) <= 50) ++n;
            expected.push_back(n);
        }
        globalRandom.seed(seed);
        for (int turn = 0; turn < 100; ++turn) {
            hero.armourPoints = 0;
            hero.takeTurn();
            ASSERT_EQ(hero.getArmour(), expected[size_t(turn)]) << "seed " << seed << ", turn " << turn;
        }
    }
}

TEST_F(effects, regenerationAndInsectSwarm) {
    hero.hitPoints = 20;
    hero.addSpellEffect(SpellID::REGENERATION, 10, false, {});
    shown.everythingInView = true;
    hero.takeTurn();
    EXPECT_EQ(hero.getHitPoints(), 21);
    EXPECT_EQ(shown.particles.size(), 1u) << "the healing circle in view";
    hero.hitPoints = 0;  // killed earlier in this very tick
    hero.takeTurn();
    EXPECT_EQ(hero.getHitPoints(), 0) << "regeneration never raises the dead";

    TestCreature carrier;
    carrier.setHealth(40);
    carrier.experienceLevel = 2;
    carrier.addSpellEffect(SpellID::INSECT_SWARM, 10, false, {});
    carrier.takeTurn();
    EXPECT_EQ(carrier.getHitPoints(), 40 - 3) << "a player's swarm bites at most level / 2 + 2, and 3..10 is never less";
    carrier.getSpellEffects().clear();
    carrier.addSpellEffect(SpellID::CURSE_OF_TIAMAT, 10, false, {});
    carrier.takeTurn();
    EXPECT_EQ(carrier.getHitPoints(), 40 - 3 - 1) << "Tiamat takes one point a turn";

    // A regenerating monster heals a tenth of its maximum, or 2..10 when that is more.
    TestCreature troll(GameObject::MONSTER);
    troll.setHealth(200);
    troll.hitPoints = 100;
    troll.traits = {{TraitID::MONSTER_REGENERATION, 1}};
    troll.takeTurn();
    EXPECT_EQ(troll.getHitPoints(), 120);
    troll.setHealth(40);
    troll.hitPoints = 20;
    troll.takeTurn();
    EXPECT_GE(troll.getHitPoints(), 24);
    EXPECT_LE(troll.getHitPoints(), 30);
}

// A creature whose maximum an ended raise takes to 0 or below keeps 1 hit
// point: only a rule that kills (the disease's own test) ends it.
TEST_F(effects, anEndedRaiseLeavesALivingCreatureAtLeastOneHitPoint) {
    hero.hitPoints = 40;
    hero.addSpellEffect(SpellID::VITALITY, 1, false, {{AttributeID::MAX_HEALTH, 20}});
    hero.addSpellEffect(SpellID::ARCANE_MIGHT, SpellEffect::PERMANENT, false, {{AttributeID::MAX_HEALTH, -50}});  // a lasting loss
    hero.takeTurn();
    hero.takeTurn();
    ASSERT_FALSE(hero.hasSpellEffect(SpellID::VITALITY));
    ASSERT_LE(hero.getAttribute(AttributeID::MAX_HEALTH), 0);
    EXPECT_EQ(hero.getHitPoints(), 1);
    EXPECT_TRUE(hero.isAlive());
}

// --- An ended effect's raise of a maximum, in the started game's turns ---

namespace {

class effectsInPlay : public vorrak::testing::AbilityGame {
protected:
    void SetUp() override {
        AbilityGame::SetUp();
        // No monster acts on the hero between its turns.
        for (short x = 0; x < level->getSize(); ++x)
            for (short y = 0; y < level->getSize(); ++y)
                if (auto const monster = level->getMonsterGrid()[size_t(x)][size_t(y)]) level->removeMonster(*monster);
    }
    // The hero's effects: none but foresight, which keeps ambushes away.
    void clearEffects() {
        hero->getSpellEffects().clear();
        hero->addSpellEffect(SpellID::FUTURE_SIGHT, SpellEffect::PERMANENT, false, {});
    }
    // The hero ends its turn; the running game's turn loop ticks its effects.
    void passTurn() {
        hero->loseRemainingEnergy(false);
        SaveGame::getCurrent()->endTurn();
    }
    bool cast(SpellID::Enum id, int power) {
        auto* profile = vorrak::ability::SpellProfile::getSpellProfile(id);
        return profile && hero->castAtTarget(*profile, power, hero->getPosition(), nullptr, false);
    }
    int maxHealth() const { return hero->getAttribute(AttributeID::MAX_HEALTH); }
    int maxMana() const { return hero->getAttribute(AttributeID::MAX_MANA); }
};

}  // namespace

// Winter's breath puts out the flames on the four neighbouring tiles, with one
// douse for all; an aura of fire melts an ice block there into water drops.
TEST_F(effectsInPlay, theAurasChangeTheFourNeighbouringTiles) {
    clearEffects();
    hero->addSpellEffect(SpellID::BREATH_OF_WINTER, SpellEffect::PERMANENT, false, {});
    hero->addSpellEffect(SpellID::AURA_OF_FIRE, SpellEffect::PERMANENT, false, {});
    Position2D<short> const at = hero->getPosition();
    auto tile = [&](int dx, int dy) -> Tile& { return level->getTile({short(at.x + dx), short(at.y + dy)}); };
    tile(-1, 0).foreground = fg::FLAMES_SMALL;
    tile(0, -1).foreground = fg::FLAMES_LARGE;
    tile(1, 0).foreground = fg::ICE_BLOCK;
    tile(1, 1).foreground = fg::FLAMES_NORMAL;
    shown.clear();
    hero->Creature::takeTurn();
    EXPECT_EQ(tile(-1, 0).foreground, fg::EMPTY);
    EXPECT_EQ(tile(0, -1).foreground, fg::EMPTY);
    EXPECT_EQ(tile(1, 0).foreground, fg::WATERDROPS);
    EXPECT_EQ(tile(1, 1).foreground, fg::FLAMES_NORMAL) << "a diagonal is no neighbour";
    EXPECT_EQ(std::count(shown.sounds.begin(), shown.sounds.end(), SOUND_DOUSE), 1);
}

// The chaotic aura draws each blow's kind from five and hurts by 1..(level / 3
// + 2). A neighbour proof against cold, fire and lightning feels the magic
// blows (the spell-resist roll is not the tick's) and, unless proof against it
// too, the poison ones: one turn in five, or two in five.
TEST_F(effectsInPlay, theChaoticAuraStrikesWithFiveKindsAndItsRange) {
    clearEffects();
    hero->addSpellEffect(SpellID::CHAOTIC_AURA, SpellEffect::PERMANENT, false, {});
    auto const peon = place(vorrak::Creatures::MonsterID::GOBLINPEON, besideHero(1));
    ASSERT_NE(peon, nullptr);
    ASSERT_EQ(hero->getLevel() / 3 + 2, 2);
    auto const hurtTurns = [&](int16_t poisonResistance) {
        peon->getSpellEffects().clear();
        peon->addSpellEffect(SpellID::STONESKIN, SpellEffect::PERMANENT, false,
                             {{AttributeID::MAX_HEALTH, 2000}, {AttributeID::COLD_RESISTANCE, 200},
                              {AttributeID::FIRE_RESISTANCE, 200}, {AttributeID::LIGHTNING_RESISTANCE, 200},
                              {AttributeID::POISON_RESISTANCE, poisonResistance}});
        peon->setHitPoints(2000);
        std::array<int, 3> blows{};  // hurt by 0, 1 and 2
        for (int turn = 0; turn < 400; ++turn) {
            int const before = peon->getHitPoints();
            hero->Creature::takeTurn();
            int const lost = before - peon->getHitPoints();
            EXPECT_GE(lost, 0);
            EXPECT_LE(lost, 2);
            if (lost >= 0 && lost <= 2) ++blows[size_t(lost)];
        }
        EXPECT_GT(blows[1], 0);
        EXPECT_GT(blows[2], 0) << "up to level / 3 + 2";
        return blows[1] + blows[2];
    };
    int const magicOnly = hurtTurns(200);
    int const magicAndPoison = hurtTurns(0);
    EXPECT_GT(magicOnly, 40);
    EXPECT_LT(magicOnly, 120);
    EXPECT_GT(magicAndPoison - magicOnly, 40) << "poison is one of the five";
}

// When an effect that raised the maximum hit points or mana ends, by running out
// in the tick or by being taken off, what stood above the lowered maximum is cut
// to it; what lies below it stays.
TEST_F(effectsInPlay, anEndedRaiseOfAMaximumTakesTheHitPointsAndManaAboveItAlong) {
    struct Row {
        char const* name;
        SpellID::Enum effect;
        std::function<void()> raise;  // raises a maximum and fills it
        bool takenOff;
        int woundBelowBase;  // hit points set this far below the unraised maximum before the end
    };
    std::vector<Row> const rows{
        {"Vitality runs out", SpellID::VITALITY, [&] { ASSERT_TRUE(cast(SpellID::VITALITY, 40)); }, false, 0},
        {"Vitality is taken off", SpellID::VITALITY, [&] { ASSERT_TRUE(cast(SpellID::VITALITY, 40)); }, true, 0},
        {"a wounded hero keeps its hit points", SpellID::VITALITY, [&] { ASSERT_TRUE(cast(SpellID::VITALITY, 40)); },
         false, 5},
        {"a raise of mana runs out", SpellID::MANA_WELL,
         [&] {
             hero->addSpellEffect(SpellID::MANA_WELL, 3, false, {{AttributeID::MAX_MANA, 10}});
             hero->setMana(maxMana());
         },
         false, 0},
        {"the strength of the sturdy hero runs out", SpellID::EARTHEN_STRENGTH,
         [&] {
             ASSERT_TRUE(cast(SpellID::EARTHEN_STRENGTH, 10));
             hero->setHitPoints(maxHealth());
         },
         false, 0},
    };
    // A sturdy hero's maximum grows with its strength (the last row).
    hero->addTrait(TraitID::STURDY);
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        clearEffects();
        int const baseHealth = maxHealth(), baseMana = maxMana();
        hero->setHitPoints(baseHealth);
        hero->setMana(baseMana);
        row.raise();
        ASSERT_TRUE(hero->hasSpellEffect(row.effect));
        ASSERT_TRUE(maxHealth() > baseHealth || maxMana() > baseMana) << "the effect raises a maximum";
        ASSERT_TRUE(hero->getHitPoints() > baseHealth || hero->getMana() > baseMana) << "and it is filled";
        if (row.woundBelowBase) hero->setHitPoints(baseHealth - row.woundBelowBase);
        int const expectedHealth = std::min<int>(hero->getHitPoints(), baseHealth);
        int const expectedMana = std::min<int>(hero->getMana(), baseMana);

        if (row.takenOff) {
            EXPECT_TRUE(hero->removeSpellEffect(row.effect));
        } else {
            for (int turn = 0; turn < 100 && hero->hasSpellEffect(row.effect); ++turn) {
                EXPECT_LE(hero->getHitPoints(), maxHealth());
                passTurn();
            }
        }
        ASSERT_FALSE(hero->hasSpellEffect(row.effect));
        ASSERT_EQ(maxHealth(), baseHealth);
        ASSERT_EQ(maxMana(), baseMana);
        EXPECT_EQ(hero->getHitPoints(), expectedHealth);
        EXPECT_EQ(hero->getMana(), expectedMana);
    }
}

// An effect that lowers a maximum, directly or through the strength a sturdy
// hero's health follows, cuts what stood above it; a wounded hero below it
// keeps its hit points.
TEST_F(effectsInPlay, aNewEffectThatLowersAMaximumCutsTheHitPointsAboveIt) {
    hero->addTrait(TraitID::STURDY);
    clearEffects();
    int const baseHealth = maxHealth(), baseMana = maxMana();
    hero->setHitPoints(baseHealth);
    ASSERT_TRUE(cast(SpellID::WEAKNESS, 10));
    ASSERT_TRUE(hero->hasSpellEffect(SpellID::WEAKNESS));
    ASSERT_LT(maxHealth(), baseHealth) << "the sturdy hero's health follows its strength";
    EXPECT_EQ(hero->getHitPoints(), maxHealth());

    clearEffects();
    hero->setHitPoints(baseHealth);
    hero->setMana(baseMana);
    hero->addSpellEffect(SpellID::MANA_WELL, 5, false, {{AttributeID::MAX_HEALTH, -4}, {AttributeID::MAX_MANA, -2}});
    EXPECT_EQ(hero->getHitPoints(), baseHealth - 4);
    EXPECT_EQ(hero->getMana(), std::max(baseMana - 2, 0));

    clearEffects();
    hero->setHitPoints(baseHealth - 6);
    hero->addSpellEffect(SpellID::MANA_WELL, 5, false, {{AttributeID::MAX_HEALTH, -4}});
    EXPECT_EQ(hero->getHitPoints(), baseHealth - 6);
}

// The chrono shield gives back last turn's hit points, but a maximum that fell
// in between (a raise ran out in this very tick) caps what it gives.
TEST_F(effectsInPlay, theChronoShieldGivesBackNoMoreThanTheLoweredMaximum) {
    int const baseHealth = maxHealth();
    int restored = 0;
    for (int trial = 0; trial < 40; ++trial) {
        clearEffects();
        hero->addSpellEffect(SpellID::CHRONO_SHIELD, SpellEffect::PERMANENT, false, {});
        hero->addSpellEffect(SpellID::VITALITY, 1, false, {{AttributeID::MAX_HEALTH, 10}});
        hero->setHitPoints(maxHealth());
        passTurn();  // last turn's hit points: near the raised maximum
        ASSERT_TRUE(hero->hasSpellEffect(SpellID::VITALITY));
        ASSERT_GT(int(hero->getHitPoints()), baseHealth + 5);
        hero->takeDamage(nullptr, "a test", 5, DamageType::TRUE, true, true);
        size_t const sounds = shown.sounds.size();
        passTurn();  // the raise runs out, the shield may give back
        ASSERT_FALSE(hero->hasSpellEffect(SpellID::VITALITY));
        bool const gaveBack =
            std::count(shown.sounds.begin() + std::ptrdiff_t(sounds), shown.sounds.end(), SOUND_CHAOS) > 0;
        restored += gaveBack;
        if (gaveBack)
            EXPECT_EQ(int(hero->getHitPoints()), baseHealth) << "given back up to the lowered maximum";
        else
            EXPECT_LE(int(hero->getHitPoints()), baseHealth) << "cut to the lowered maximum";
    }
    EXPECT_GT(restored, 2) << "the shield did give back";
}
