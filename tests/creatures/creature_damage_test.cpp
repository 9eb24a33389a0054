// Damage, resistance and death: the pipeline's worked examples, the rescues, the
// killer's rewards, treasure, and a creature kept alive through its own death.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "creatures/creature.h"
#include "creatures/monster.h"
#include "creatures/monster_profile.h"
#include "creatures/creature_rules.h"
#include "creatures/running_game_seam.h"
#include "engine/sound_ids.h"
#include "items/item_ids.h"
#include "support/running_game_stand_in.h"
#include "support/scripted_draws.h"
#include "engine/random.h"
#include "game/presentation.h"
#include "game/save_game.h"
#include "graphics/particle.h"
#include "items/item.h"
#include "items/item_definition.h"
#include "items/item_kinds.h"
#include "support/test_support.h"
#include "support/test_creature.h"
#include "items/item_kinds.h"
#include "world/dungeon_kind.h"
#include "world/level.h"
#include "world/tile_kind.h"
#include "world/tile_rules.h"

namespace fg = vorrak::level::tiles::fg;

namespace bg = vorrak::level::tiles::bg;

using vorrak::ability::SpellID;
using vorrak::testing::TestCreature;
namespace CreatureType = vorrak::Creatures::CreatureType;

namespace {

class damage : public ::testing::Test {
protected:
    void SetUp() override {
        // A fixed seed makes the chance-based counts below the same on each run.
        globalRandom.seed(99);
        hero.setHealth(100);
        monster.setHealth(100);
    }
    bool logged(std::string const& key) const {
        // The whole text has to equal the key, so these checks rely on messages that come out
        // untranslated.
        for (auto const& m : shown.messages)
            if (m.text == key) return true;
        return false;
    }
    vorrak::ScopedQuietPresentation shown;
    vorrak::testing::RunningGameStandIn game;
    TestCreature hero;
    TestCreature monster{GameObject::MONSTER};
};

// A running game with one floor level of 20 x 20.
class onALevel : public damage {
protected:
    void SetUp() override {
        // The base class's SetUp isn't called by itself once it is overridden; without this line
        // the creatures would lack their 100 hit points and the random numbers their seed.
        damage::SetUp();
        TileKind::initializeTiles();
        initializeItems();  // drops are made from the item table
        auto save = std::make_unique<SaveGame>();
        auto made = std::make_unique<Level>(1, vorrak::dungeon::MAZEHOLD, 20, 1);
        // Bare floor everywhere: no wall blocks a line of sight and no foreground keeps a chest
        // from being placed, unless a test puts one there.
        for (int x = 0; x < 20; ++x)
            for (int y = 0; y < 20; ++y) made->getTileXY(x, y).background = bg::FLOOR_DIRT;
        // Taken before the move, since the level then belongs to the save game. The pointer is
        // good only until TearDown lets go of that game.
        level = made.get();
        save->addLevel(std::move(made));
        SaveGame::setCurrent(std::move(save));
    }
    void TearDown() override { SaveGame::setCurrent(nullptr); }
    Level* level = nullptr;
};

}  // namespace

TEST_F(damage, resistanceCurveOfCharactersAndMonsters) {
    struct Case {
        int attribute;
        float player;
    };
    // From 50 to 110 a hero gets half of what lies above 50: 80 gives 50 + 30 / 2 = 65 and 110
    // gives 80. No row goes beyond 90. Negative values pass unchanged, so a weakness counts in
    // full.
    for (Case c : {Case{-50, -50}, Case{50, 50}, Case{80, 65}, Case{110, 80}, Case{160, 90}, Case{161, 86.1f},
                   Case{200, 90}, Case{300, 90}}) {
        hero.attributes[AttributeID::FIRE_RESISTANCE] = int16_t(c.attribute);
        monster.attributes[AttributeID::FIRE_RESISTANCE] = int16_t(c.attribute);
        EXPECT_NEAR(hero.getResistance(DamageType::FIRE), c.player, 1e-4) << c.attribute;
        EXPECT_EQ(monster.getResistance(DamageType::FIRE), float(c.attribute)) << "monsters are never capped";
    }
    // TRUE harm has no resistance to look up, so the answer is 0 for a hero whatever the
    // attributes say.
    EXPECT_EQ(hero.getResistance(DamageType::TRUE), 0.0f);
}

TEST_F(damage, fireFromAMonsterToAPlayerIsCutThenResisted) {
    hero.attributes[AttributeID::FIRE_RESISTANCE] = 30;
    int seen[2] = {0, 0};
    for (int i = 0; i < 300; ++i) {
        // Refilled each time, because 300 hits of 3 or 4 would kill the hero long before the end.
        hero.hitPoints = 100;
        // The monster's fire is cut by a third first, 10 to 7. The resistance is then taken from
        // the full 10, which is 3 points and leaves 4; now and then it takes one point more and
        // leaves 3.
        int const d = hero.takeDamage(&monster, "fire", 10, DamageType::FIRE, false, false);
        // Has to be an ASSERT: the next line uses d - 3 as an index into two counters.
        ASSERT_TRUE(d == 3 || d == 4) << d;
        ++seen[d - 3];
    }
    // With 300 hits about 90 and 210 are to be expected, so the limits leave plenty of room and
    // don't hang on the exact draws.
    EXPECT_GT(seen[0], 50);  // the extra point about 30 % of the time
    EXPECT_GT(seen[1], 150);
    EXPECT_EQ(game.hints.front(), vorrak::HintID::LOSE_LIFE);
}

// A monster's harm other than physical is cut by a third, and only above 2
// points: 2 stays 2, 3 becomes 2. Physical harm, harm from anything but a
// monster, and harm to anything but a hero keep their amount.
TEST_F(damage, aMonstersNonPhysicalHarmToAHeroIsCutByAThirdOnlyAboveTwo) {
    TestCreature other;  // a hero's ally or a trap's source: not a monster
    TestCreature target{GameObject::MONSTER};
    struct Case {
        TestCreature* victim;
        TestCreature* source;
        DamageType::Enum type;
        int amount;
        int taken;
    };
    // The third is a whole-number division: 4 loses 1, and 9 and 10 both lose 3. The last three
    // rows change one condition each, the type, the source and the victim, and the full amount
    // comes through.
    for (Case c : {Case{&hero, &monster, DamageType::FIRE, 2, 2}, Case{&hero, &monster, DamageType::FIRE, 3, 2},
                   Case{&hero, &monster, DamageType::COLD, 4, 3}, Case{&hero, &monster, DamageType::MAGIC, 10, 7},
                   Case{&hero, &monster, DamageType::TRUE, 9, 6}, Case{&hero, &monster, DamageType::PHYSICAL, 3, 3},
                   Case{&hero, &other, DamageType::COLD, 3, 3}, Case{&target, &monster, DamageType::COLD, 3, 3}}) {
        // takeDamage returns no more than the hit points that were left, so the victim is refilled
        // to keep the returned number equal to the harm.
        c.victim->setHealth(100);
        EXPECT_EQ(c.victim->takeDamage(c.source, "harm", c.amount, c.type, true, true), c.taken)
            << c.amount << " of type " << int(c.type) << (c.victim == &hero ? " to the hero" : " to a monster")
            << (c.source == &monster ? " from a monster" : " from a creature");
    }
}

// The flame dance adds a quarter to the fire harm of anything but a monster
// while it plays: 12 becomes 15 (a third would make 16), 3 stays 3.
TEST_F(damage, theFlameDanceAddsAQuarterToFireHarmNotFromMonsters) {
    TestCreature target{GameObject::MONSTER};
    TestCreature other;
    struct Case {
        std::optional<SpellID::Enum> song;
        TestCreature* source;
        DamageType::Enum type;
        int amount;
        int taken;
    };
    // The quarter is cut to whole points: 12 / 4 = 3, 4 / 4 = 1, 3 / 4 = 0. The last three rows
    // each take away one condition: a source that isn't a monster, fire, and the song.
    for (Case c : {Case{SpellID::FLAME_DANCE, &hero, DamageType::FIRE, 12, 15},
                   Case{SpellID::FLAME_DANCE, &other, DamageType::FIRE, 3, 3},
                   Case{SpellID::FLAME_DANCE, &hero, DamageType::FIRE, 4, 5},
                   Case{SpellID::FLAME_DANCE, &monster, DamageType::FIRE, 12, 12},
                   Case{SpellID::FLAME_DANCE, &hero, DamageType::COLD, 12, 12},
                   Case{std::nullopt, &hero, DamageType::FIRE, 12, 12}}) {
        game.setActiveSpellsong(c.song);
        target.setHealth(100);
        EXPECT_EQ(target.takeDamage(c.source, "harm", c.amount, c.type, true, true), c.taken)
            << c.amount << " of type " << int(c.type) << (c.song ? " in the dance" : " without a song")
            << (c.source == &monster ? " from a monster" : "");
    }
    game.setActiveSpellsong(std::nullopt);
}

TEST_F(damage, armourTakesItsShareAfterTheNumberIsShown) {
    hero.armourPoints = 4;
    // The armour of 4 is used up by the blow: 10 - 4 = 6 reach the hit points, and the return
    // value is this 6. The particle is made earlier and so shows the full 10.
    EXPECT_EQ(hero.takeDamage(nullptr, "trap", 10, DamageType::PHYSICAL, false, false), 6);
    EXPECT_EQ(hero.getHitPoints(), 94);
    EXPECT_EQ(hero.getArmour(), 0);
    ASSERT_EQ(shown.particles.size(), 1u);
    EXPECT_EQ(shown.particles[0]->getText(), "10");

    // Crushing blows go through armour; no source counts as no stance.
    hero.armourPoints = 4;
    TestCreature crusher;
    // The stance of the source decides, so the same 5 points go past 4 armour and leave it whole.
    crusher.stance = CombatStance::CRUSHING_BLOW;
    EXPECT_EQ(hero.takeDamage(&crusher, "blow", 5, DamageType::PHYSICAL, false, false), 5);
    EXPECT_EQ(hero.getArmour(), 4);
    EXPECT_EQ(hero.takeDamage(nullptr, "fire", 5, DamageType::FIRE, false, false), 5) << "armour stops physical harm only";
    // With this effect armour counts against fire as well: the 4 points still there take 4 of the
    // 5.
    hero.addSpellEffect(SpellID::PRISMATIC_BULWARK, 5, false, {});
    EXPECT_EQ(hero.takeDamage(nullptr, "fire", 5, DamageType::FIRE, false, false), 1);
}

// A sturdy creature takes one point less of physical harm, and only of
// physical harm, and only where resistance applies (magic never is resisted).
TEST_F(damage, sturdinessTakesOnePointOffPhysicalHarmOnly) {
    struct Case {
        bool sturdy;
        DamageType::Enum type;
        bool ignoreResistance;
        int taken;
    };
    // The sturdy point is part of the resistance step. The last row skips that step, so even a
    // sturdy creature takes the full 10 of physical harm.
    for (Case c : {Case{true, DamageType::PHYSICAL, false, 9}, Case{false, DamageType::PHYSICAL, false, 10},
                   Case{true, DamageType::FIRE, false, 10}, Case{true, DamageType::POISON, false, 10},
                   Case{true, DamageType::MAGIC, false, 10}, Case{true, DamageType::PHYSICAL, true, 10}}) {
        // A new victim for each row, so the trait of one row can't reach the next.
        TestCreature victim;
        victim.setHealth(100);
        if (c.sturdy) victim.traits[TraitID::STURDY] = 1;
        EXPECT_EQ(victim.takeDamage(nullptr, "harm", 10, c.type, c.ignoreResistance, true), c.taken)
            << (c.sturdy ? "sturdy, " : "") << "type " << int(c.type) << (c.ignoreResistance ? ", unresisted" : "");
    }
}

TEST_F(damage, curseOfAchillesDoublesBeforeTheResistanceOfTheUndoubledAmount) {
    // 5 is doubled to 10, but the 50 percent are taken from the 5: 2.5, cut to 2, with a chance of
    // one point more. Resistance on the doubled amount would take 5 and leave 5.
    monster.attributes[AttributeID::COLD_RESISTANCE] = 50;
    monster.addSpellEffect(SpellID::CURSE_OF_ACHILLES, 5, false, {});
    for (int i = 0; i < 50; ++i) {
        monster.hitPoints = 100;
        int const d = monster.takeDamage(nullptr, "cold", 5, DamageType::COLD, false, false);
        ASSERT_TRUE(d == 8 || d == 7) << d;  // 10 - 2, perhaps one less
    }
    // A negative resistance adds harm: 10 becomes 15, and here no chance is involved in any of the
    // 50 tries. The curse has to go first, or the 10 would be doubled.
    monster.attributes[AttributeID::COLD_RESISTANCE] = -50;
    monster.removeSpellEffect(SpellID::CURSE_OF_ACHILLES);
    for (int i = 0; i < 50; ++i) {
        monster.hitPoints = 100;
        ASSERT_EQ(monster.takeDamage(nullptr, "cold", 10, DamageType::COLD, false, false), 15);
    }
    // Harm of 0 stays 0, even against a creature that is weak to it.
    EXPECT_EQ(monster.takeDamage(nullptr, "none", 0, DamageType::COLD, false, false), 0);
}

TEST_F(damage, diehardRescuesAtTenHitPointsOnly) {
    hero.traits[TraitID::DIEHARD] = 1;
    // 10 is the lowest number of hit points at which the trait helps; the second creature has 9
    // and dies of the same blow.
    hero.hitPoints = 10;
    // The return value is the harm up to the hit points that were left, 10, although the rescue
    // then puts the hero at 1.
    EXPECT_EQ(hero.takeDamage(&monster, "claws", 50, DamageType::PHYSICAL, false, false), 10);
    EXPECT_TRUE(hero.isAlive());
    EXPECT_EQ(hero.getHitPoints(), 1);
    EXPECT_TRUE(logged("[CREATURE_USES_ABILITY]"));
    EXPECT_TRUE(logged("[CREATURE_IMMUNE_TO_DEATH]"));

    TestCreature weaker;
    weaker.setHealth(9);
    weaker.traits[TraitID::DIEHARD] = 1;
    weaker.takeDamage(&monster, "claws", 50, DamageType::PHYSICAL, false, false);
    EXPECT_FALSE(weaker.isAlive());
}

TEST_F(damage, rebukeAndWearOfEquipment) {
    hero.addSpellEffect(SpellID::REBUKE, 5, false, {});
    hero.takeDamage(&monster, "bite", 9, DamageType::PHYSICAL, true, true);
    EXPECT_EQ(monster.getHitPoints(), 96);  // 9 / 2 = 4 MAGIC, which no resistance touches
    hero.removeSpellEffect(SpellID::REBUKE);

    hero.addSpellEffect(SpellID::CURSE_OF_THE_DWARVES, 5, false, {});  // LUCK 0: chance 100
    // The bite above may have worn something too, so the count starts anew.
    hero.equipmentWear.clear();
    // With a certain chance, each of the five hits leaves one entry, even for a single point of
    // harm.
    for (int i = 0; i < 5; ++i) hero.takeDamage(nullptr, "rock", 1, DamageType::PHYSICAL, true, true);
    ASSERT_EQ(hero.equipmentWear.size(), 5u);
    for (int wear : hero.equipmentWear) EXPECT_TRUE(wear >= 1 && wear <= 3);
}

TEST_F(damage, theRescuesFromDeath) {
    hero.addSpellEffect(SpellID::REINCARNATION, 50, false, {});
    hero.addSpellEffect(SpellID::CURSE_OF_HEX, 50, false, {});
    // die() is called directly, at full health: the rescue sets the hit points to half of the
    // maximum, so they go down from 100 to 50.
    hero.die("fall", nullptr);
    EXPECT_EQ(hero.getHitPoints(), 50);
    EXPECT_TRUE(hero.getSpellEffects().empty()) << "curses and the reincarnation itself go";
    EXPECT_EQ(shown.particleWaits, 1u);
    ASSERT_EQ(shown.messages.size(), 1u);
    EXPECT_EQ(shown.messages[0].text, "[CREATURE_REINCARNATED]");
    EXPECT_EQ(shown.messages[0].colour, (vorrak::graphics::Colour{0, 255, 0}));
    EXPECT_EQ(shown.sounds, std::vector<SoundID>{SOUND_MAGIC_BLAST});

    hero.phylacteries = 1;
    // A harmless effect that must be gone afterwards: the phylactery's rescue clears the effects
    // and leaves only five turns of spirit walking, next to a quarter of the 100 hit points.
    hero.addSpellEffect(SpellID::HASTE, 9, false, {});
    hero.die("fall", nullptr);
    EXPECT_EQ(hero.phylacteries, 0);
    EXPECT_EQ(hero.getHitPoints(), 25);
    ASSERT_EQ(hero.getSpellEffects().size(), 1u);
    EXPECT_EQ(hero.getSpellEffectDuration(SpellID::STATUS_SPIRITWALKING), 5);
    EXPECT_TRUE(game.deathScreens.empty());

    // CURSE_OF_HEX keeps healing away, not a rescue: the rescued stand at their
    // rescue's hit points, never at 0, alive to no rule.
    hero.removeSpellEffect(SpellID::STATUS_SPIRITWALKING);
    // At 0 the hit points show whether the rescue sets them directly. A rescue that went through
    // healing would be stopped by CURSE_OF_HEX and leave the hero at 0.
    hero.hitPoints = 0;
    hero.addSpellEffect(SpellID::CURSE_OF_HEX, 50, false, {});
    hero.addSpellEffect(SpellID::PROTECTION_FROM_DEATH, 5, false, {});
    hero.die("fall", nullptr);
    EXPECT_EQ(hero.getHitPoints(), 1);
    // Taken away so that the next death can be answered by the phylactery alone.
    hero.removeSpellEffect(SpellID::PROTECTION_FROM_DEATH);
    hero.hitPoints = 0;
    hero.phylacteries = 1;
    hero.die("fall", nullptr);
    EXPECT_EQ(hero.phylacteries, 0);
    EXPECT_EQ(hero.getHitPoints(), 25);
    EXPECT_TRUE(game.deathScreens.empty());
}

// The phylactery's quarter is taken of the maximum before the effects go; a
// raise that went with them leaves no more than the maximum left.
TEST_F(damage, aPhylacterysRescueStandsWithinTheMaximumTheEffectsLeave) {
    int const base = hero.getAttribute(AttributeID::MAX_HEALTH);
    // With a base of 100 the maximum rises to 600, and a quarter is 150. The same rescue then
    // removes the effect and the maximum drops to 100, so 150 would be too many.
    hero.addSpellEffect(SpellID::VITALITY, 50, false, {{AttributeID::MAX_HEALTH, int16_t(5 * base)}});
    hero.phylacteries = 1;
    hero.die("fall", nullptr);
    ASSERT_EQ(hero.phylacteries, 0);
    EXPECT_EQ(hero.getHitPoints(), base) << "a quarter of six times the base, cut to the base";
}

TEST_F(damage, aPlayersDeathHandsOverToTheDeathScreen) {
    hero.female = true;
    // TRUE harm isn't resisted, so 500 is sure to kill. The recorded reason joins the cause with
    // the killer's name in brackets.
    hero.takeDamage(&monster, "claws", 500, DamageType::TRUE, false, false);
    EXPECT_FALSE(hero.isAlive());
    EXPECT_EQ(hero.endReason, "claws (Fake)");
    ASSERT_EQ(game.deathScreens.size(), 1u);
    // The death screen gets this very hero, not a copy.
    EXPECT_EQ(game.deathScreens[0], &hero);
    EXPECT_EQ(shown.sounds.back(), SOUND_DEATH_SCREAM_FEMALE);
    EXPECT_EQ(shown.pauses.back(), std::chrono::milliseconds(1500));
}

TEST_F(damage, rewardsOfTheKiller) {
    monster.creatureTypes = {CreatureType::UNDEAD};
    hero.traits = {{TraitID::PALADIN, 1}, {TraitID::MERCENARY, 1}};
    // Below the maximum, so that the point of health gained for the kill has room to show.
    hero.hitPoints = 50;
    monster.die("smite", &hero);
    EXPECT_EQ(hero.getHitPoints(), 51);
    EXPECT_EQ(hero.manaRestored, 1);
    EXPECT_EQ(hero.gold, 1);
    EXPECT_EQ(hero.monstersDefeated, 1);

    // A summoned ally's kill is not the player's.
    TestCreature summon(GameObject::SUMMONED_CREATURE);
    // It has the same trait that paid the hero, yet neither the gold nor the kill is counted: the
    // kind of creature decides.
    summon.traits = {{TraitID::MERCENARY, 1}};
    TestCreature other(GameObject::MONSTER);
    other.setHealth(5);
    other.die("bite", &summon);
    EXPECT_EQ(summon.gold, 0);
    EXPECT_EQ(summon.monstersDefeated, 0);
}

TEST_F(onALevel, aMonsterHeldOnlyByItsCellOutlivesItsOwnDeath) {
    // The monster's own row, whatever earlier tests of the process loaded, and
    // fewer hit points than the blow takes.
    vorrak::Creatures::initializeMonsters();
    auto doomed = std::make_shared<vorrak::Creatures::Monster>(vorrak::Creatures::MonsterID::GHOST);
    // Guards the next line, so that setting 4 hit points really lowers them.
    ASSERT_GE(doomed->getHitPoints(), 4);
    doomed->setHitPoints(4);
    doomed->setPosition({5, 5}, 1);
    level->placeMonster({5, 5}, doomed);
    // The reference outlives the shared pointer reset below. From then on only the grid owns the
    // monster, and its death empties the grid in the middle of takeDamage, so the call has to hold
    // its own reference until it is done. After the call, victim must not be used.
    vorrak::Creatures::Creature& victim = *doomed;
    doomed.reset();  // the grid holds the last reference
    EXPECT_EQ(victim.takeDamage(&hero, "sword", 10, DamageType::PHYSICAL, true, true), 4);
    EXPECT_FALSE(level->getMonsterGrid()[5][5]);
    EXPECT_EQ(hero.monstersDefeated, 1);
}

TEST_F(onALevel, treasureTablesAndDrops) {
    // Both traits: the mundane table, which never drops medium coins or green chests.
    std::set<int> found;
    for (int i = 0; i < 200; ++i) {
        TestCreature chest(GameObject::MONSTER);
        chest.traits = {{TraitID::MONSTER_DROP_MUNDANE_TREASURE, 1}, {TraitID::MONSTER_DROP_UNCOMMON_TREASURE, 1}};
        // A tile of its own for each drop, 18 to a row, so the 200 drops end in row 12 and one
        // chest never stands in the way of the next.
        chest.setPosition({short(1 + i % 18), short(1 + i / 18)}, 1);
        chest.dropTreasure();
        Tile const& tile = level->getTile(chest.getPosition());
        if (tile.foreground) found.insert(tile.foreground);
        // Items are stored as negative ids to keep them apart from foreground numbers in one set:
        // -282 is the small coins, 84 to 86 are the chests of the mundane table.
        for (auto const& item : level->getItemsAt(chest.getPosition())) found.insert(-int(item->getId()));
    }
    EXPECT_TRUE(found.count(-282) && found.count(84)) << found.size();
    for (int kind : found) EXPECT_TRUE(kind == -282 || (kind >= 84 && kind <= 86)) << kind;

    // A tile with a foreground gets small coins, never a chest.
    level->getTileXY(3, 18).foreground = fg::BOULDER;
    // Row 18 lies outside the rows used above. The uncommon table is used on purpose, as it has
    // many chest results and medium coins, none of which may come out here.
    for (int i = 0; i < 20; ++i) {
        TestCreature dropper(GameObject::MONSTER);
        dropper.traits = {{TraitID::MONSTER_DROP_UNCOMMON_TREASURE, 1}};
        dropper.setPosition({3, 18}, 1);
        dropper.dropTreasure();
    }
    EXPECT_EQ(level->getTileXY(3, 18).foreground, fg::BOULDER);
    for (auto const& item : level->getItemsAt({3, 18})) EXPECT_EQ(item->getId(), ItemKind::COINS_SMALL);
    // Without this the loop above would pass with nothing dropped at all.
    EXPECT_FALSE(level->getItemsAt({3, 18}).empty());
}

// Each treasure table by its roll, at and beside every bound: the coin flip
// comes first (tails drops nothing), then the d100.
TEST_F(onALevel, treasureTablesByRoll) {
    using vorrak::testing::coinOf;
    using vorrak::testing::rollOf;
    // Stands for any uncommon gem, since the exact one is drawn at random; a negative number can't
    // be taken for one of the item ids.
    constexpr int GEM = -1;  // a random uncommon gem
    struct Case {
        bool mundane;
        bool heads;
        int roll;
        int item;       // the item dropped, GEM, or 0 for none
        uint8_t chest;  // the chest placed, or EMPTY
    };
    // The mundane bounds are 75, 95, 98 and 100, the uncommon ones 40, 70, 80, 90, 94, 98 and 100.
    // Each range is tested at its first and last roll, so a bound that is off by one fails in
    // exactly one row.
    Case const cases[] = {
        {true, false, 1, 0, fg::EMPTY},
        {true, true, 1, ItemKind::COINS_SMALL, fg::EMPTY},
        {true, true, 75, ItemKind::COINS_SMALL, fg::EMPTY},
        {true, true, 76, 0, fg::CHEST},
        {true, true, 95, 0, fg::CHEST},
        {true, true, 96, 0, fg::BLUE_CHEST_LOCKED},
        {true, true, 98, 0, fg::BLUE_CHEST_LOCKED},
        {true, true, 99, 0, fg::BLUE_CHEST_OPEN},
        {true, true, 100, 0, fg::BLUE_CHEST_OPEN},
        {false, false, 1, 0, fg::EMPTY},
        {false, true, 1, ItemKind::COINS_MEDIUM, fg::EMPTY},
        {false, true, 40, ItemKind::COINS_MEDIUM, fg::EMPTY},
        {false, true, 41, 0, fg::CHEST},
        {false, true, 70, 0, fg::CHEST},
        {false, true, 71, 0, fg::BLUE_CHEST_LOCKED},
        {false, true, 80, 0, fg::BLUE_CHEST_LOCKED},
        {false, true, 81, 0, fg::BLUE_CHEST_OPEN},
        {false, true, 90, 0, fg::BLUE_CHEST_OPEN},
        {false, true, 91, GEM, fg::EMPTY},
        {false, true, 94, GEM, fg::EMPTY},
        {false, true, 95, 0, fg::GREEN_CHEST_LOCKED},
        {false, true, 98, 0, fg::GREEN_CHEST_LOCKED},
        {false, true, 99, 0, fg::GREEN_CHEST_OPEN},
        {false, true, 100, 0, fg::GREEN_CHEST_OPEN},
    };
    short i = 0;
    for (Case const& c : cases) {
        SCOPED_TRACE(std::string(c.mundane ? "mundane" : "uncommon") + (c.heads ? ", roll " : ", tails, roll ") +
                     std::to_string(c.roll));
        // Finds a seed whose first two draws are the wanted coin and the wanted d100. If the order
        // or number of draws in dropTreasure changes, these rows no longer get the roll they name.
        auto const seed = vorrak::testing::seedForDraws({coinOf(c.heads), rollOf(1, 100, c.roll)});
        ASSERT_TRUE(seed);
        TestCreature dropper(GameObject::MONSTER);
        dropper.traits = {{c.mundane ? TraitID::MONSTER_DROP_MUNDANE_TREASURE : TraitID::MONSTER_DROP_UNCOMMON_TREASURE, 1}};
        Position2D<short> const at{short(1 + i % 18), short(1 + i / 18)};
        ++i;
        dropper.setPosition(at, 1);
        // Seeded right before the drop, after the creature is built, because a draw in between
        // would use up the coin.
        globalRandom.seed(seed->first);
        dropper.dropTreasure();
        EXPECT_EQ(level->getTile(at).foreground, c.chest);
        auto const items = level->getItemsAt(at);
        // An ASSERT, since the lines below read the first item of the list.
        ASSERT_EQ(items.size(), c.item != 0 ? 1u : 0u);
        if (c.item == GEM) {
            ItemDefinition const& kind = getItemDefinition(items.front()->getId());
            EXPECT_EQ(kind.getType(), ItemType::GEM);
            EXPECT_EQ(kind.getRarity(), ItemRarity::UNCOMMON);
        } else if (c.item != 0) {
            EXPECT_EQ(items.front()->getId(), c.item);
        }
    }
}

TEST_F(onALevel, criticalHitsKillAndExplodersBurnTheirNeighbours) {
    auto exploder = std::make_shared<TestCreature>(GameObject::MONSTER);
    exploder->setHealth(20);
    exploder->traits = {{TraitID::MONSTER_EXPLODES, 1}};
    exploder->attributes[AttributeID::STRENGTH] = 20;  // 3 to 6 fire
    exploder->setPosition({10, 10}, 1);
    // This hero hides the fixture's one. It stands next to the exploder and is listed in the
    // running game, which is how the blast can find it.
    auto hero = std::make_shared<TestCreature>();
    hero->setHealth(50);
    hero->setPosition({11, 10}, 1);
    game.characters = {hero};
    exploder->takeCriticalHit(*hero, "blade");
    EXPECT_FALSE(exploder->isAlive());
    EXPECT_TRUE(logged("[MELEE_ATTACK_CRITICAL_HIT]"));
    // The blast does 3 to 6 fire, and a monster's fire to a hero loses a third: 3 becomes 2, which
    // is why 48 is still possible.
    EXPECT_GE(hero->getHitPoints(), 44);
    EXPECT_LE(hero->getHitPoints(), 48);
}

// The blast holds the turn until it has faded, unless animations are faster.
TEST_F(onALevel, TheBlastIsWaitedForOnlyWithoutFasterAnimations) {
    struct Pace : vorrak::QuietPresentation {
        bool fast = false;
        bool hasFastAnimations() const override { return fast; }
    } pace;
    for (bool const fast : {false, true}) {
        SCOPED_TRACE(fast ? "faster animations" : "plain animations");
        pace.fast = fast;
        pace.particleWaits = 0;
        vorrak::setPresentation(&pace);
        vorrak::Creatures::spawnExplosion(hero, "blast", {3, 3}, 1, 2);
        // Put back before pace goes out of scope, so that no later call reaches a presentation
        // that no longer exists.
        vorrak::setPresentation(&shown);
        EXPECT_EQ(pace.particleWaits, fast ? 0u : 1u);
    }
}

TEST_F(onALevel, aDyingMonsterEmptiesOnlyItsOwnCell) {
    auto occupant = std::make_shared<vorrak::Creatures::Monster>(vorrak::Creatures::MonsterID::GHOST);
    occupant->setPosition({6, 6}, 1);
    level->placeMonster({6, 6}, occupant);
    TestCreature stray(GameObject::MONSTER);  // stands there but is not in the grid
    stray.setHealth(5);
    stray.setPosition({6, 6}, 1);
    // The cell is emptied only if it holds the dying creature itself. Clearing it by position
    // would throw out the monster that really stands there.
    stray.die("fall", nullptr);
    EXPECT_EQ(level->getMonsterGrid()[6][6], occupant);
}

TEST_F(onALevel, aDyingCarrierPassesItsSwarmToTheNearestAllyInSight) {
    auto ally = std::make_shared<vorrak::Creatures::Monster>(vorrak::Creatures::MonsterID::GHOST);
    ally->setPosition({5, 8}, 1);
    level->placeMonster({5, 8}, ally);
    TestCreature carrier(GameObject::MONSTER);
    carrier.setHealth(5);
    carrier.setPosition({5, 5}, 1);
    carrier.addSpellEffect(SpellID::INSECT_SWARM, 6, false, {});
    carrier.die("stings", nullptr);
    EXPECT_EQ(ally->getSpellEffectDuration(SpellID::INSECT_SWARM), 8) << "the carrier's stored 7, plus one";
    EXPECT_EQ(shown.particleWaits, 1u) << "the swarm flies over first";

    // A wall in between hides the ally.
    ally->removeSpellEffect(SpellID::INSECT_SWARM);
    level->getTileXY(5, 7).background = bg::BRICKWALL;
    TestCreature second(GameObject::MONSTER);
    second.setHealth(5);
    second.setPosition({5, 5}, 1);
    second.addSpellEffect(SpellID::INSECT_SWARM, 6, false, {});
    second.die("stings", nullptr);
    EXPECT_FALSE(ally->hasSpellEffect(SpellID::INSECT_SWARM));
}

// The swarm looks four tiles along each way, not five, and the first ally it
// meets ends the search even when that ally is stung already.
TEST_F(onALevel, theSwarmLooksFourTilesAndStopsAtTheFirstAlly) {
    auto const ghost = [this](Position2D<short> p) {
        auto ally = std::make_shared<vorrak::Creatures::Monster>(vorrak::Creatures::MonsterID::GHOST);
        ally->setPosition(p, 1);
        level->placeMonster(p, ally);
        return ally;
    };
    // A fresh carrier dies at 5, 5 with a swarm whose modifiers the caller may choose, so that two
    // swarms can be told apart.
    auto const dies = [](std::vector<AttributeModifier> const& modifiers = {}) {
        TestCreature carrier(GameObject::MONSTER);
        carrier.setHealth(5);
        carrier.setPosition({5, 5}, 1);
        carrier.addSpellEffect(SpellID::INSECT_SWARM, 6, false, modifiers);
        carrier.die("stings", nullptr);
    };
    auto const far = ghost({5, 9});
    dies();
    EXPECT_TRUE(far->hasSpellEffect(SpellID::INSECT_SWARM)) << "four tiles away";
    // Removed so that it can't be the first ally the next search meets.
    level->removeMonster(*far);
    auto const beyond = ghost({5, 10});
    dies();
    EXPECT_FALSE(beyond->hasSpellEffect(SpellID::INSECT_SWARM)) << "five tiles away";

    level->removeMonster(*beyond);
    auto const stung = ghost({5, 7});
    auto const behind = ghost({5, 8});
    // This one carries a swarm with its own modifier of -1 and a longer time; if the carrier's
    // swarm with -9 were passed on, either would change.
    stung->addSpellEffect(SpellID::INSECT_SWARM, 20, false, {{AttributeID::ATTACK, -1}});
    // Forgets the waits of the earlier deaths, so the count below belongs to this one alone.
    shown.clear();
    dies({{AttributeID::ATTACK, -9}});
    EXPECT_EQ(stung->getSpellEffectDuration(SpellID::INSECT_SWARM), 21) << "its own swarm, neither lengthened";
    EXPECT_EQ(stung->getSpellEffects().front().getAttributeModifier(AttributeID::ATTACK), -1) << "nor replaced";
    EXPECT_EQ(shown.particleWaits, 0u) << "no swarm flies";
    EXPECT_FALSE(behind->hasSpellEffect(SpellID::INSECT_SWARM)) << "the search ended at the stung one";
}

TEST_F(onALevel, huntersAndSurvivalistsLeaveFoodAndCoinsTheGodOfWarRewardsFiveTimesALevel) {
    struct Case {
        char const* name;
        TraitID::Enum trait;
        std::set<ItemID> allowed;
    };
    // The sets are the exact ids each killer may get from an animal.
    for (Case const& c : {Case{"survivalist", TraitID::SURVIVALIST, {11}}, Case{"hunter", TraitID::HUNTER, {11, 12, 282}}}) {
        TestCreature killer;
        killer.traits = {{c.trait, 1}};
        std::set<ItemID> dropped;
        // 120 beasts, each on a tile of its own: enough for each allowed id to turn up, which the
        // comparison of whole sets demands.
        for (int i = 0; i < 120; ++i) {
            TestCreature beast(GameObject::MONSTER);
            beast.creatureTypes = {CreatureType::ANIMAL};
            beast.setHealth(3);
            beast.setPosition({short(1 + i % 18), short(1 + i / 18)}, 1);
            beast.die("hunt", &killer);
            for (auto const& item : level->getItemsAt(beast.getPosition())) dropped.insert(item->getId());
        }
        EXPECT_EQ(dropped, c.allowed) << c.name;
        // The second killer uses the same tiles, so what the first one left has to go.
        for (auto const& item : level->getItems()) level->removeItem(item);
    }

    hero.traits = {{TraitID::GOD_OF_WAR, 1}};
    // Far more kills than needed, so the limit of five is what ends the bonuses and not a lack of
    // chances.
    for (int i = 0; i < 1000; ++i) {
        TestCreature foe(GameObject::MONSTER);
        foe.setHealth(1);
        foe.die("war", &hero);
    }
    EXPECT_EQ(hero.godOfWarBonuses, 5);
    // Each bonus raises one of the three attributes by a point. Which one is up to chance, so only
    // the sum is fixed: the maximum of 100 hit points plus 5.
    EXPECT_EQ(hero.getAttribute(AttributeID::ATTACK) + hero.getAttribute(AttributeID::STRENGTH) +
                  hero.getAttribute(AttributeID::MAX_HEALTH),
              100 + 5);
    EXPECT_TRUE(logged("[GOD_OF_WAR_BONUS]"));
}

TEST(damageType, keysAndSpritesOfEveryKind) {
    char const* const keys[] = {"[DAMAGE_TYPE_PHYSICAL]", "[DAMAGE_TYPE_MAGIC]", "[DAMAGE_TYPE_FIRE]",
                                "[DAMAGE_TYPE_POISON]", "[DAMAGE_TYPE_LIGHTNING]", "[DAMAGE_TYPE_COLD]",
                                "[DAMAGE_TYPE_TRUE]"};
    for (uint8_t type = 0; type < DamageType::COUNT; ++type) EXPECT_STREQ(DamageType::getNameKey(type), keys[type]);
    // A number beyond the last type falls back to physical, for the name as for the picture below,
    // instead of reading past the table.
    EXPECT_STREQ(DamageType::getNameKey(200), "[DAMAGE_TYPE_PHYSICAL]");
    vorrak::testing::LogCapture quiet;  // no pictures here: only which one is asked for matters
    EXPECT_EQ(DamageType::getParticleTexture(200), DamageType::getParticleTexture(DamageType::PHYSICAL));
    EXPECT_NE(DamageType::getParticleTexture(DamageType::FIRE), DamageType::getParticleTexture(DamageType::COLD));
}
