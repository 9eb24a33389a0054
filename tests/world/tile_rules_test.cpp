// Tiles in play: entering, leaving, tile effects, traps and pits, activating.
#include <gtest/gtest.h>

#include "engine/format_translated.h"
#include "engine/sound_ids.h"
#include "items/item_ids.h"
#include "support/scripted_draws.h"
#include "support/test_support.h"
#include "tile_rules_support.h"
#include "world/direction.h"
#include "world/tile_character_world.h"
#include "world/tile_rules.h"

namespace fg = vorrak::level::tiles::fg;
namespace bg = vorrak::level::tiles::bg;

using vorrak::ability::SpellID;
using vorrak::level::ScreenRequest;
using vorrak::testing::TileRulesTest;

namespace {

// Puts a hero next to or on a tile, calls the tile's entering, leaving, effect or activation
// method directly, and compares the result with the tile, the hero, the shown lines and sounds,
// and the requests noted by the recording world. Outcomes that depend on chance are pinned by
// seeding the shared generator just before the call, or counted over many seeds and held to wide
// bounds. This constant is the tile to the right of the place where the fixture puts its hero.
constexpr Position2D<short> east{11, 10};

}  // namespace

// --- Entering ---

// The tile rules' draws are the generator's: a range of one value gives that
// value and still takes its draw, so what follows is the same whatever ranges
// came before it.
TEST(TileRulesDraws, ARangeOfOneValueStillTakesItsDraw) {
    using vorrak::level::tiles::d100;
    using vorrak::level::tiles::uniform;
    globalRandom.seed(77);
    EXPECT_EQ(uniform(4, 4), 4);
    // This is the second draw after the seed if the range of one value took the first. The
    // generator is then driven by hand through the same two draws to compare.
    int const next = d100();
    globalRandom.seed(77);
    (void)globalRandom.uniformInt(4, 4);
    EXPECT_EQ(next, globalRandom.uniformInt(1, 100));
    globalRandom.seed(77);
    // Guards the test itself: if the first and second draw of this seed gave the same roll, the
    // equality above would hold even when no draw had been taken.
    ASSERT_NE(next, d100()) << "the seed tells a draw taken from none";
}

TEST_F(TileRulesTest, EnteringEachKindOfTile) {
    struct Case {
        char const* what;
        Tile tile;
        std::optional<TraitID::Enum> trait;
        std::optional<SpellID::Enum> effect;
        // Tells whether the step succeeds, not whether the tile changed: a picked lock opens the
        // door and still refuses this step, while an unlocked door opens and is entered at once.
        bool entered;
        // 0xFF accepts either an empty foreground or water drops, as melted ice may leave both.
        uint8_t foregroundAfter;
        int energySpent;
        char const* line = nullptr;         // shown once, where the refusal tells of itself
        std::optional<SoundID> sound = {};  // heard with it
    };
    Case const cases[] = {
        {"floor", Tile(bg::FLOOR_DIRT, fg::EMPTY), {}, {}, true, fg::EMPTY, 0},
        {"wall", Tile(bg::BRICKWALL, fg::EMPTY), {}, {}, false, fg::EMPTY, 0},
        {"water", Tile(bg::WATER, fg::EMPTY), {}, {}, true, fg::EMPTY, 0},
        {"open door", Tile(bg::FLOOR_DIRT, fg::OPEN_DOOR), {}, {}, true, fg::OPEN_DOOR, 0},
        {"closed door", Tile(bg::FLOOR_DIRT, fg::CLOSED_DOOR), {}, {}, true, fg::OPEN_DOOR, 25},
        {"locked door", Tile(bg::FLOOR_DIRT, fg::CLOSED_DOOR, TileState::LOCKED), {}, {}, false, fg::CLOSED_DOOR, 25,
         "The door is locked.", SOUND_OW},
        {"picked lock", Tile(bg::FLOOR_DIRT, fg::CLOSED_DOOR, TileState::LOCKED), TraitID::THIEVERY, {}, false,
         fg::OPEN_DOOR, 25},
        {"boss door", Tile(bg::FLOOR_DIRT, fg::BOSS_DOOR), TraitID::THIEVERY, {}, false, fg::BOSS_DOOR, 25},
        {"secret door", Tile(bg::FLOOR_DIRT, fg::CLOSED_DOOR, TileState::CONCEALED), {}, {}, false, fg::CLOSED_DOOR, 0},
        {"illusionary wall", Tile(bg::FLOOR_DIRT, fg::ILLUSIONARY_WALL, TileState::CONCEALED), {}, {}, true,
         fg::ILLUSIONARY_WALL, 0},
        {"found illusionary wall", Tile(bg::FLOOR_DIRT, fg::ILLUSIONARY_WALL), {}, {}, true, fg::ILLUSIONARY_WALL, 0},
        {"portcullis slipped", Tile(bg::FLOOR_DIRT, fg::PORTCULLIS_CLOSED), TraitID::ESCAPE_ARTIST, {}, true,
         fg::PORTCULLIS_CLOSED, 0},
        {"magic door without crystal", Tile(bg::FLOOR_DIRT, fg::MAGIC_DOOR_CLOSED, TileState::LOCKED), {}, {}, false,
         fg::MAGIC_DOOR_CLOSED, 8, "You lack what this needs.", SOUND_OW},
        {"ice melted by aura", Tile(bg::FLOOR_DIRT, fg::ICE_BLOCK), {}, SpellID::AURA_OF_FIRE, false, 0xFF, 8},
        {"chest", Tile(bg::FLOOR_DIRT, fg::CHEST), {}, {}, true, fg::CHEST, 0},
        {"mimic chest", Tile(bg::FLOOR_DIRT, fg::BLUE_CHEST_OPEN, 1), {}, {}, false, fg::EMPTY, 100},
        {"bones without lurker", Tile(bg::FLOOR_DIRT, fg::BONES_0), {}, {}, true, fg::BONES_0, 0},
        {"tree", Tile(bg::FLOOR_DIRT, fg::TREE_NE), {}, {}, false, fg::TREE_NE, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row starts from a new hero and level, so traits, effects and spent energy do not
        // leak into the next one. The trait and effect must be set after this, because SetUp
        // replaces the hero.
        TearDown();
        SetUp();
        shown.clear();
        tile(11, 10) = c.tile;
        if (c.trait) hero->setTrait(*c.trait);
        if (c.effect) hero->addEffect(*c.effect);
        EXPECT_EQ(tile(11, 10).tryEnterTile(*hero, east), c.entered);
        if (c.line) {
            EXPECT_EQ(messagesWith(c.line), 1u);
        }
        if (c.sound) {
            EXPECT_TRUE(played(*c.sound));
        }
        if (c.foregroundAfter == 0xFF) {
            EXPECT_TRUE(tile(11, 10).foreground == fg::EMPTY || tile(11, 10).foreground == fg::WATERDROPS);
        } else {
            EXPECT_EQ(tile(11, 10).foreground, c.foregroundAfter);
        }
        // SetUp gives 100 energy; the mimic row therefore expects the whole turn to be lost, and a
        // refused wall expects nothing to be spent.
        EXPECT_EQ(100 - hero->energy, c.energySpent);
    }
}

TEST_F(TileRulesTest, DoorsOpenForPlayersCountAndPause) {
    tile(11, 10) = Tile(bg::FLOOR_DIRT, fg::CLOSED_DOOR);
    EXPECT_TRUE(tile(11, 10).tryEnterTile(*hero, east));
    // The counter is noted on the hero once for each door opened, so exactly one entry is expected
    // after one door.
    EXPECT_EQ(std::count(hero->counters.begin(), hero->counters.end(), vorrak::QuestLog::DOORS_OPENED), 1);
    EXPECT_EQ(shown.pauses.back(), std::chrono::milliseconds(400));
    EXPECT_EQ(messagesWith("pushes the door open"), 1u);
    // The illusionary wall tells of itself only the first time.
    tile(12, 10) = Tile(bg::FLOOR_DIRT, fg::ILLUSIONARY_WALL, TileState::CONCEALED);
    tile(12, 10).tryEnterTile(*hero, {12, 10});
    // The first step clears the concealed state, which is what keeps the second one silent: two
    // entries, one line, state 0.
    tile(12, 10).tryEnterTile(*hero, {12, 10});
    EXPECT_EQ(messagesWith("only an illusion"), 1u);
    EXPECT_EQ(tile(12, 10).state, 0);

    // A summoned creature opens doors too, but only a player's doors are counted.
    auto summoned = std::make_shared<vorrak::testing::TestCharacter>(GameObject::SUMMONED_CREATURE);
    summoned->place({12, 12});
    tile(13, 12) = Tile(bg::FLOOR_DIRT, fg::CLOSED_DOOR);
    EXPECT_TRUE(tile(13, 12).tryEnterTile(*summoned, {13, 12}));
    EXPECT_EQ(tile(13, 12).foreground, fg::OPEN_DOOR);
    // The door opened just as it does for the hero, so the empty list shows that counting depends
    // on who opens it.
    EXPECT_TRUE(summoned->counters.empty());
}

TEST_F(TileRulesTest, StrongHeroesAlwaysLiftPortcullises) {
    hero->baseAttributes[AttributeID::STRENGTH] = 75;
    // With 75 the chance is 75 + 25 = 100, which no roll exceeds, so twenty unseeded tries must
    // all lift it. The step is still refused each time: lifting takes the move, and passing needs
    // another one.
    for (int i = 0; i < 20; ++i) {
        tile(11, 10) = Tile(bg::FLOOR_DIRT, fg::PORTCULLIS_CLOSED);
        EXPECT_FALSE(tile(11, 10).tryEnterTile(*hero, east));
        EXPECT_EQ(tile(11, 10).foreground, fg::PORTCULLIS_OPEN);
    }
}

// A closed portcullis lifts when STRENGTH + 25 reaches a roll of 1 to 100: with
// STRENGTH 10 a roll of 35 lifts it and 36 does not. The line tells the chance
// the roll uses, within 0 to 100: from STRENGTH 75 on every roll lifts it
// (100 %), and at -25 or less none does (0 %).
TEST_F(TileRulesTest, APortcullisLiftsWhenStrengthAndTwentyFiveReachTheRoll) {
    namespace fg = vorrak::level::tiles::fg;
    struct Case {
        int16_t strength;
        int roll;
        bool lifts;
        int shownChance;
    };
    // The rows sit on both sides of each limit. Strength 74 gives 99 and fails against a roll of
    // 100, 75 gives 100 and succeeds; -24 gives 1 and succeeds against a roll of 1, -25 gives 0
    // and fails. Strength 200 gives 225 but is shown as 100.
    for (Case const c : {Case{10, 35, true, 35}, Case{10, 36, false, 35}, Case{74, 100, false, 99},
                         Case{75, 100, true, 100}, Case{76, 100, true, 100}, Case{200, 100, true, 100},
                         Case{-24, 1, true, 1}, Case{-25, 1, false, 0}, Case{-26, 1, false, 0}}) {
        SCOPED_TRACE(::testing::Message() << "strength " << c.strength << ", roll " << c.roll);
        hero->baseAttributes[AttributeID::STRENGTH] = c.strength;
        shown.clear();
        tile(11, 10) = Tile(bg::FLOOR_DIRT, fg::PORTCULLIS_CLOSED);
        // Seeded right before the call, because any draw taken in between would use up the chosen
        // roll.
        globalRandom.seed(vorrak::testing::seedWhoseFirstRollIs(c.roll));
        EXPECT_FALSE(tile(11, 10).tryEnterTile(*hero, east));
        EXPECT_EQ(tile(11, 10).foreground, c.lifts ? fg::PORTCULLIS_OPEN : fg::PORTCULLIS_CLOSED);
        // Stops the test here on a wrong count, since the next check reads the first message.
        ASSERT_EQ(shown.messages.size(), 1u);
        EXPECT_EQ(shown.messages[0].text,
                  vorrak::formatTranslated(c.lifts ? "[PORTCULLIS_LIFT_SUCCESS]" : "[PORTCULLIS_LIFT_FAILED]",
                                           hero->getName(), c.shownChance));
        EXPECT_EQ(shown.sounds, std::vector<SoundID>{c.lifts ? SOUND_METAL : SOUND_OW});
    }
}

TEST_F(TileRulesTest, MagicDoorsTakeACrystalFromAPlayer) {
    world.inventory.push_back(createItem(ItemKind::CRYSTAL_BLUE, 1));
    tile(11, 10) = Tile(bg::FLOOR_DIRT, fg::MAGIC_DOOR_CLOSED, TileState::LOCKED | 0x80);
    EXPECT_FALSE(tile(11, 10).tryEnterTile(*hero, east));
    // Only the lock is cleared from the state; the other bit, 0x80, must survive the opening.
    // Comparing the whole tile catches a rule that overwrites the state with 0.
    EXPECT_EQ(tile(11, 10), Tile(bg::FLOOR_DIRT, fg::MAGIC_DOOR_OPEN, 0x80));
    EXPECT_EQ(world.removed, std::vector<ItemID>{ItemKind::CRYSTAL_BLUE});
    EXPECT_EQ(world.stars.size(), 1u);
    EXPECT_EQ(messagesWith("You lack what this needs."), 0u);
}

TEST_F(TileRulesTest, IceChanceFollowsAttackAndDepth) {
    // ATTACK 0 at depth 1: -0.5 + 10 = 9 (shown as 9).
    tile(11, 10) = Tile(bg::FLOOR_DIRT, fg::ICE_BLOCK);
    // Tries one seed after another and stops once the block is gone, because a further step would
    // meet a different tile and show no chance.
    for (uint64_t seed = 0; seed < 40 && tile(11, 10).foreground == fg::ICE_BLOCK; ++seed) {
        globalRandom.seed(seed);
        tile(11, 10).tryEnterTile(*hero, east);
    }
    EXPECT_GE(messagesWith("(9%)"), 1u);
    EXPECT_LT(hero->hitPoints, 30) << "the ice bites a hero without arctic survival";
}

TEST_F(TileRulesTest, LurkersRiseAndEndTheTurn) {
    // A water lurker holds its monster id in state and data1.
    tile(11, 10) = Tile(bg::WATER, fg::WATER_LURKER, 0x2C, 0x01);
    // The step is refused, since the risen monster now stands on the tile the hero wanted to
    // enter.
    EXPECT_FALSE(tile(11, 10).tryEnterTile(*hero, east));
    ASSERT_EQ(world.spawned.size(), 1u);
    EXPECT_EQ(world.spawned[0].second, vorrak::Creatures::MonsterID::GIANTSPIDER);
    EXPECT_EQ(tile(11, 10).foreground, fg::EMPTY);
    EXPECT_EQ(hero->energy, 0);
    // The monster fades in over 50 pauses of 10 milliseconds, half a second in all, and has to be
    // fully visible at the end.
    EXPECT_EQ(std::count(shown.pauses.begin(), shown.pauses.end(), std::chrono::milliseconds(10)), 50);
    auto const monster = level().getMonsterGrid()[11][10];
    ASSERT_TRUE(monster);
    EXPECT_EQ(monster->getAppearProgress(), 1.0f);

    // Bones with a lurker stay quiet while a monster stands on them.
    tile(10, 11) = Tile(bg::FLOOR_DIRT, fg::BONES_0, 1);
    monsterAt({10, 11});
    EXPECT_TRUE(tile(10, 11).tryEnterTile(*hero, {10, 11})) << "the monster is met in combat, not by the tile";
    EXPECT_EQ(tile(10, 11).state, 1);
    // Still the one spawn from the water: the bones kept their lurker for a later step.
    EXPECT_EQ(world.spawned.size(), 1u);
}

TEST_F(TileRulesTest, RoomsAndShrineSitesAreRevealedNotEntered) {
    tile(11, 10) = Tile(bg::UNKNOWN_ROOM, fg::EMPTY, 1, 2, 3);
    // The hero stays outside while the room is made, so the result is false although the step had
    // its effect.
    EXPECT_FALSE(tile(11, 10).tryEnterTile(*hero, east));
    EXPECT_EQ(world.rooms, std::vector<Position2D<short>>{east});
    EXPECT_EQ(world.counters[vorrak::QuestLog::ROOMS_EXPLORED], 1);
    tile(11, 10) = Tile(bg::UNKNOWN_SHRINE, fg::EMPTY);
    EXPECT_FALSE(tile(11, 10).tryEnterTile(*hero, east));
    EXPECT_EQ(world.shrines, std::vector<Position2D<short>>{east});
    // The recording world notes building and activating a shrine in one list; this counter shows
    // that the step counted as a discovery.
    EXPECT_EQ(world.counters[vorrak::QuestLog::SHRINES_DISCOVERED], 1);
}

TEST_F(TileRulesTest, FoundTrapsAreDisarmedWithTheKitOnly) {
    // The effect is active for both steps, which leaves the kit as the only difference between
    // them.
    hero->addEffect(SpellID::AUTO_DISARM_TRAPS);
    tile(11, 10) = Tile(bg::FLOOR_DIRT, fg::TRAP_AXE, 1);
    EXPECT_TRUE(tile(11, 10).tryEnterTile(*hero, east)) << "no kit: entered normally";
    world.inventory.push_back(createItem(ItemKind::TOOL_TRAP_TOOL_KIT, 1));
    EXPECT_FALSE(tile(11, 10).tryEnterTile(*hero, east));
    // The world merely notes the disarming, so the place asked for is checked and not what becomes
    // of the trap.
    EXPECT_EQ(world.disarmed, std::vector<Position2D<short>>{east});
}

// --- Effects of the tile entered ---

TEST_F(TileRulesTest, EffectsOfTheTileEntered) {
    namespace fg = vorrak::level::tiles::fg;
    struct Case {
        char const* what;
        Tile tile;
        std::optional<SpellID::Enum> effect;
        std::optional<TraitID::Enum> trait;
        // The exact values belong to tiles with fixed damage; the larger flames draw theirs, so
        // those rows accept a range.
        int damage;       // -1: anything from 1 to 5
        int energyAfter;  // 0: all lost
        int water;
        uint8_t foregroundAfter;
        std::optional<SoundID> sound = {};  // heard, where the tile makes one of its own
    };
    // Neighbouring rows differ in one effect or trait to show what it changes. Levitation spares
    // the hero magma but not the poison cloud; swimming avoids the damage and the lost turn yet
    // still gives 200 water, while walking on water gives none; the curse raises the water's
    // damage from 1 to 2.
    Case const cases[] = {
        {"poison cloud", Tile(bg::FLOOR_DIRT, fg::POISON), {}, {}, 1, 100, 0, fg::POISON},
        {"poison cloud flown through", Tile(bg::FLOOR_DIRT, fg::POISON), SpellID::LEVITATE, {}, 1, 100, 0, fg::POISON},
        {"campfire", Tile(bg::FLOOR_DIRT, fg::CAMPFIRE), {}, {}, 1, 90, 0, fg::CAMPFIRE},
        {"campfire doused", Tile(bg::FLOOR_DIRT, fg::CAMPFIRE), SpellID::BREATH_OF_WINTER, {}, 0, 100, 0, fg::EMPTY, SOUND_DOUSE},
        {"large flames doused", Tile(bg::FLOOR_DIRT, fg::FLAMES_LARGE), SpellID::BREATH_OF_WINTER, {}, 0, 100, 0,
         fg::EMPTY, SOUND_DOUSE},
        {"large flames", Tile(bg::FLOOR_DIRT, fg::FLAMES_LARGE), {}, {}, -1, 70, 0, fg::FLAMES_LARGE},
        {"small flames", Tile(bg::FLOOR_DIRT, fg::FLAMES_SMALL), {}, {}, 1, 90, 0, fg::FLAMES_SMALL},
        {"normal flames", Tile(bg::FLOOR_DIRT, fg::FLAMES_NORMAL), {}, {}, -1, 80, 0, fg::FLAMES_NORMAL},
        {"magma", Tile(bg::MAGMA, fg::EMPTY), {}, {}, 5, 0, 0, fg::EMPTY},
        {"magma flown over", Tile(bg::MAGMA, fg::EMPTY), SpellID::LEVITATE, {}, 0, 100, 0, fg::EMPTY},
        {"lava", Tile(bg::LAVA_1, fg::EMPTY), {}, {}, 10, 0, 0, fg::EMPTY},
        {"water", Tile(bg::WATER, fg::EMPTY), {}, {}, 1, 0, 200, fg::EMPTY, SOUND_SPLASH},
        {"water, cursed", Tile(bg::WATER, fg::EMPTY), SpellID::CURSE_OF_NJORD, {}, 2, 0, 200, fg::EMPTY, SOUND_SPLASH},
        {"water, swimming", Tile(bg::WATER, fg::EMPTY), {}, TraitID::SWIMMING, 0, 100, 200, fg::EMPTY, SOUND_SPLISH},
        {"water, walked on", Tile(bg::WATER, fg::EMPTY), SpellID::WALK_ON_WATER, {}, 0, 100, 0, fg::EMPTY},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        shown.clear();
        // Reset by hand because the world outlives the TearDown and SetUp above, and the amount
        // would otherwise add up from row to row.
        world.water = 0;
        // The tile is laid under the hero and its effects are applied directly, so none of the
        // entering rules take part.
        here() = c.tile;
        if (c.effect) hero->addEffect(*c.effect);
        if (c.trait) hero->setTrait(*c.trait);
        here().applyTileEffects(*hero);
        int const lost = 30 - hero->hitPoints;
        if (c.damage < 0) {
            EXPECT_GE(lost, 1);
            EXPECT_LE(lost, 5);
        } else {
            EXPECT_EQ(lost, c.damage);
        }
        if (c.energyAfter == 0) {
            // Energy below zero passes too: what matters is that nothing is left for this turn.
            EXPECT_LE(hero->energy, 0);
        } else {
            EXPECT_EQ(hero->energy, c.energyAfter);
        }
        EXPECT_EQ(world.water, c.water);
        EXPECT_EQ(here().foreground, c.foregroundAfter);
        if (c.sound) {
            EXPECT_TRUE(played(*c.sound));
        }
    }
}

// Flames that deal no damage cost no time: a campfire's one point is resisted
// away most times by a hero warded against fire, and only a burn costs 10.
TEST_F(TileRulesTest, FlamesThatDealNoDamageCostNoEnergy) {
    namespace fg = vorrak::level::tiles::fg;
    hero->addEffect(SpellID::FIRE_WARD, {AttributeModifier{AttributeID::FIRE_RESISTANCE, 1000}});
    int unhurt = 0, burnt = 0;
    for (uint64_t seed = 0; seed < 40; ++seed) {
        SCOPED_TRACE(seed);
        globalRandom.seed(seed);
        // Hit points and energy are restored for each seed, as the checks below compare with 30
        // and 100.
        hero->hitPoints = 30;
        hero->energy = 100;
        here() = Tile(bg::FLOOR_DIRT, fg::CAMPFIRE);
        here().applyTileEffects(*hero);
        bool const hurt = hero->hitPoints < 30;
        (hurt ? burnt : unhurt) += 1;
        EXPECT_EQ(hero->energy, hurt ? 90 : 100);
    }
    // Both outcomes must turn up among the 40 seeds, or the energy check would have tested only
    // one of its two values.
    EXPECT_GT(unhurt, 0);
    EXPECT_GT(burnt, 0);
}

TEST_F(TileRulesTest, TeleportersMoveUnlessShielded) {
    here() = Tile(bg::FLOOR_DIRT, fg::TELEPORTER, 3, 4);
    here().applyTileEffects(*hero);
    EXPECT_EQ(hero->getPosition(), (Position2D<short>{3, 4}));
    EXPECT_EQ(world.stars.size(), 2u);
    // The hero has to go back first: here() follows its position and would otherwise lay the
    // second teleporter at 3, 4.
    hero->place({10, 10});
    here() = Tile(bg::FLOOR_DIRT, fg::TELEPORTER, 3, 4);
    hero->addEffect(SpellID::TELEPORT_SHIELD);
    here().applyTileEffects(*hero);
    EXPECT_EQ(hero->getPosition(), (Position2D<short>{10, 10}));
    // Shielded, the teleporter works by activation.
    EXPECT_TRUE(here().activateTile(*hero, {10, 10}, true));
    EXPECT_EQ(hero->getPosition(), (Position2D<short>{3, 4}));
}

// --- Leaving ---

TEST_F(TileRulesTest, WebsPitsAndPortcullisesWhenLeaving) {
    here() = Tile(bg::FLOOR_DIRT, fg::WEB);
    hero->setTrait(TraitID::ESCAPE_ARTIST);
    EXPECT_TRUE(here().tryLeaveTile(*hero));
    // Getting out of a web costs 15 energy even for an escape artist, who is not held by it.
    EXPECT_EQ(hero->energy, 85);
    EXPECT_EQ(here().foreground, fg::WEB);

    hero->addEffect(SpellID::AURA_OF_FIRE);
    EXPECT_TRUE(here().tryLeaveTile(*hero));
    EXPECT_EQ(here().foreground, fg::EMPTY) << "the web burns";
    here() = Tile(bg::FLOOR_DIRT, fg::WEB);
    // The fire aura is still active from the step before, so this also shows that being ethereal
    // takes precedence over burning the web.
    hero->addEffect(SpellID::ETHERALNESS);
    EXPECT_TRUE(here().tryLeaveTile(*hero));
    EXPECT_EQ(here().foreground, fg::WEB) << "an ethereal hero passes through and the web stays";

    // Leaving succeeds and the gate shuts after the hero, so the way back is closed again.
    here() = Tile(bg::FLOOR_DIRT, fg::PORTCULLIS_OPEN);
    EXPECT_TRUE(here().tryLeaveTile(*hero));
    EXPECT_EQ(here().foreground, fg::PORTCULLIS_CLOSED);
    EXPECT_EQ(messagesWith("crashes down behind"), 1u);
}

TEST_F(TileRulesTest, WeakHeroesAreHeldByWebsAndPits) {
    int held = 0;
    for (uint64_t seed = 0; seed < 50; ++seed) {
        globalRandom.seed(seed);
        // A new web for each seed, so that an earlier try cannot change what this one meets.
        here() = Tile(bg::FLOOR_DIRT, fg::WEB);
        held += !here().tryLeaveTile(*hero);
    }
    // At 10 % about 45 of the 50 tries should fail; the bound of 35 leaves room for chance.
    EXPECT_GT(held, 35) << "a chance of 10 % to break free";
    EXPECT_GE(messagesWith("(10%)"), 1u);
    int pitHeld = 0;
    here() = Tile(bg::FLOOR_DIRT, fg::PIT_HOLE);
    // Here the loop variable only counts the tries; the draws run on from where the web loop left
    // the generator, which keeps the result repeatable.
    for (uint64_t seed = 0; seed < 50; ++seed) pitHeld += !here().tryLeaveTile(*hero);
    EXPECT_GT(pitHeld, 10);
    EXPECT_LT(pitHeld, 40);
    // A climber, an escape artist and a flier are never held, each on its own.
    for (TraitID::Enum const trait : {TraitID::CLIMBING, TraitID::ESCAPE_ARTIST, TraitID::MONSTER_FLYING}) {
        hero->setTrait(trait);
        for (uint64_t seed = 0; seed < 20; ++seed) EXPECT_TRUE(here().tryLeaveTile(*hero)) << int(trait);
        // Taken away again so that the next trait is tested alone.
        hero->setTrait(trait, 0);
    }
}

// A web's lines tell the chance the roll against a real of [0, 100) uses,
// within 0 to 100: (STRENGTH + DEXTERITY) / 2 + 10 of 100 or more frees the
// hero from any draw and shows 100, one of 0 or less holds it and shows 0.
// One draw of 99.5 or more serves every row: it holds a chance of 99.
TEST_F(TileRulesTest, AWebsLinesShowTheChanceTheRollUses) {
    auto const seed = vorrak::testing::seedForDraws({vorrak::testing::realAtLeast(0.996f)});
    // The search for a fitting seed may find none, and the loop reads the result for every row.
    ASSERT_TRUE(seed);
    struct Case {
        int16_t strengthAndDexterity;
        bool freed;
        int shownChance;
    };
    // The rows straddle both limits. A sum of 178 gives 178 / 2 + 10 = 99, which the draw beats,
    // and 180 gives 100, which no draw reaches; -18 gives 1 and -20 gives 0. Beyond them only the
    // shown number is clamped into view: 400 gives 210 and reads 100, -22 gives -1 and reads 0.
    for (Case const c : {Case{178, false, 99}, Case{180, true, 100}, Case{182, true, 100}, Case{400, true, 100},
                         Case{-18, false, 1}, Case{-20, false, 0}, Case{-22, false, 0}, Case{-100, false, 0}}) {
        SCOPED_TRACE(::testing::Message() << "strength and dexterity " << c.strengthAndDexterity);
        hero->baseAttributes[AttributeID::STRENGTH] = int16_t(c.strengthAndDexterity / 2);
        // The second half is the remainder, so the two attributes add up to the row's sum even if
        // that is odd.
        hero->baseAttributes[AttributeID::DEXTERITY] = int16_t(c.strengthAndDexterity - c.strengthAndDexterity / 2);
        here() = Tile(bg::FLOOR_DIRT, fg::WEB);
        // The same seed before every row gives each the same high draw, so the chance alone
        // decides the outcome.
        globalRandom.seed(seed->first);
        shown.clear();
        EXPECT_EQ(here().tryLeaveTile(*hero), c.freed);
        ASSERT_EQ(shown.messages.size(), 1u);
        EXPECT_EQ(shown.messages[0].text, vorrak::formatTranslated(c.freed ? "[CHARACTER_BREAK_FREE]" : "[CHARACTER_STUCK]",
                                                                   hero->getName(), c.shownChance));
    }
}

TEST_F(TileRulesTest, OnlyMimicsAreRevealed) {
    vorrak::testing::LogCapture log;
    // State 0 marks an ordinary chest; the call must leave it as it is and only write a warning.
    // The chest below carries 1 and is a mimic.
    here() = Tile(bg::FLOOR_DIRT, fg::CHEST, 0);
    here().revealMimic(*hero, {10, 10});
    EXPECT_TRUE(log.contains(LogLevel::WARNING, "Tried to reveal a mimic on a tile that is not flagged as a mimic tile"));
    EXPECT_EQ(here().foreground, fg::CHEST);
    here() = Tile(bg::FLOOR_DIRT, fg::GREEN_CHEST_OPEN, 1);
    here().revealMimic(*hero, {10, 10});
    // The whole tile is compared, so the mimic mark in the state has to be gone together with the
    // chest.
    EXPECT_EQ(here(), Tile(bg::FLOOR_DIRT, fg::EMPTY));
    ASSERT_EQ(world.spawned.size(), 1u);
    EXPECT_EQ(world.spawned[0].second, vorrak::Creatures::MonsterID::MIMIC);
}

TEST_F(TileRulesTest, BonesRaiseLurkersUnlessHymnedAndFrightenTheNecrophobic) {
    // CURSE_OF_HEL wakes a lurker in any bones; HYMN_OF_THE_DEAD keeps it down.
    hero->addEffect(SpellID::CURSE_OF_HEL);
    running.song = SpellID::HYMN_OF_THE_DEAD;
    tile(11, 10) = Tile(bg::FLOOR_DIRT, fg::BONES_0, 0);
    EXPECT_TRUE(tile(11, 10).tryEnterTile(*hero, east));
    // The curse has put a lurker into bones that had none, and the hymn keeps it there: the state
    // is 1 but nothing was spawned.
    EXPECT_EQ(tile(11, 10).state, 1);
    EXPECT_TRUE(world.spawned.empty());
    // Without the hymn the lurker is used up, whether or not a monster rises.
    running.song.reset();
    tile(11, 10).tryEnterTile(*hero, east);
    EXPECT_EQ(tile(11, 10).state, 0);
    // Whether a monster rises is left open here, so the cleared tile and the lost turn are checked
    // only when one did.
    if (!world.spawned.empty()) {
        EXPECT_EQ(tile(11, 10).foreground, fg::EMPTY);
        EXPECT_EQ(hero->energy, 0);
    }

    // NECROPHOBIA refuses bones about half the time, lurker or not.
    hero->spellEffects.clear();
    hero->setTrait(TraitID::NECROPHOBIA);
    int refused = 0;
    for (uint64_t seed = 0; seed < 40; ++seed) {
        globalRandom.seed(seed);
        tile(10, 11) = Tile(bg::FLOOR_DIRT, fg::BONES_1, 0);
        refused += !tile(10, 11).tryEnterTile(*hero, {10, 11});
    }
    // About 20 of 40 steps should be refused; the bounds are wide enough for chance but rule out a
    // hero who always or never dares.
    EXPECT_GT(refused, 10);
    EXPECT_LT(refused, 30);
}
