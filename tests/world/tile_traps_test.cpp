// Traps and pits acting on a hero that has just stepped onto them.
#include <gtest/gtest.h>

#include <set>

#include "engine/sound_ids.h"
#include "game/hint_id.h"
#include "items/item_ids.h"
#include "support/scripted_draws.h"
#include "support/test_support.h"
#include "tile_rules_support.h"
#include "world/dungeon_kind.h"
#include "world/tile_rules.h"

namespace fg = vorrak::level::tiles::fg;

namespace bg = vorrak::level::tiles::bg;

using vorrak::ability::SpellID;
using vorrak::testing::TileRulesTest;

namespace {

// A level of the depth, added to the running game, with the hero on it.
class TrapTest : public TileRulesTest {
protected:
    Level& deepLevel(uint8_t depth) {
        auto* game = SaveGame::getCurrent();
        uint16_t const id = game->addLevel(
            std::make_unique<Level>(uint16_t(game->getLevelCount() + 1), vorrak::dungeon::MAZEHOLD, 20, depth));
        Level& deep = *game->getLevel(id);
        deep.getEntrance() = {2, 2};
        hero->place({10, 10}, id);
        return deep;
    }
};

}  // namespace

TEST_F(TrapTest, PitsHurtAtOnceAndOpen) {
    struct Case {
        uint8_t kind, openKind;
        int damage;
    };
    // At depth 1 these ranges hold one value: fixed damage.
    for (Case c : {Case{fg::PIT_HOLE, fg::PIT_HOLE, 1},
                   Case{fg::PIT_HELLFIRE_SPIKES_HIDDEN, fg::PIT_HELLFIRE_SPIKES, 3},
                   Case{fg::PIT_ARCANE_POOL_HIDDEN, fg::PIT_ARCANE_POOL, 3},
                   Case{fg::PIT_POISON_POOL_HIDDEN, fg::PIT_POISON_POOL, 3}}) {
        SCOPED_TRACE(int(c.kind));
        TearDown();
        SetUp();
        here() = Tile(bg::FLOOR_DIRT, c.kind);
        here().triggerTraps(*hero);
        EXPECT_EQ(here().foreground, c.openKind);
        EXPECT_EQ(30 - hero->hitPoints, c.damage);
        EXPECT_LE(hero->energy, 0);
    }
}

// A fall through a pitfall hurts 2 to 10 plus the depth squared over 120:
// nothing more at depth 10, one more at 11, thirty more at 60.
TEST_F(TrapTest, PitfallDamageGrowsWithTheSquareOfTheDepth) {
    hero->baseAttributes[AttributeID::MAX_HEALTH] = 1000;
    struct Case {
        uint8_t depth;
        int least, most;
    };
    for (Case c : {Case{10, 2, 10}, Case{11, 3, 11}, Case{60, 32, 40}}) {
        SCOPED_TRACE(int(c.depth));
        Level& deep = deepLevel(c.depth);
        std::set<int> dealt;
        for (uint64_t seed = 0; seed < 60; ++seed) {
            globalRandom.seed(seed);
            hero->place({10, 10}, deep.getLevelId());
            hero->hitPoints = 1000;
            deep.getTile({10, 10}) = Tile(bg::FLOOR_DIRT, fg::TRAP_PITFALL);
            deep.getTile({10, 10}).triggerTraps(*hero);
            dealt.insert(1000 - hero->hitPoints);
        }
        EXPECT_EQ(*dealt.begin(), c.least);
        EXPECT_EQ(*dealt.rbegin(), c.most);
    }
}

TEST_F(TrapTest, FliersCrossPitsAndMechanicalTrapsButNotRunes) {
    hero->addEffect(SpellID::LEVITATE);
    for (uint8_t kind : {fg::PIT_HOLE, fg::TRAP_AXE, fg::TRAP_PITFALL}) {
        here() = Tile(bg::FLOOR_DIRT, kind);
        here().triggerTraps(*hero);
        EXPECT_EQ(here().foreground, kind);
    }
    EXPECT_EQ(hero->energy, 100);
    here() = Tile(bg::FLOOR_DIRT, fg::RUNE_TRAP_ANTIMAGIC);  // antimagic rune: the hero cannot dodge it
    here().triggerTraps(*hero);
    EXPECT_EQ(here(), Tile(bg::FLOOR_DIRT, fg::EMPTY, 1, 1));
}

TEST_F(TrapTest, DodgeChanceIsCappedForUnfoundTrapsAndStaysBelowAHundred) {
    hero->baseAttributes[AttributeID::DEXTERITY] = 100;
    hero->baseAttributes[AttributeID::LUCK] = 0;
    here() = Tile(bg::FLOOR_DIRT, fg::TRAP_AXE);
    int dodged = 0;
    for (uint64_t seed = 0; seed < 60; ++seed) {
        globalRandom.seed(seed);
        shown.clear();
        here() = Tile(bg::FLOOR_DIRT, fg::TRAP_AXE);
        here().triggerTraps(*hero);
        if (here().foreground == fg::TRAP_AXE) {
            ++dodged;
            EXPECT_EQ(here().state, 1) << "a dodged trap is found and stays";
            EXPECT_EQ(messagesWith("(25%)"), 1u);
        } else {
            EXPECT_EQ(here(), Tile(bg::FLOOR_DIRT, fg::EMPTY, 1, 1));
        }
        hero->hitPoints = 30;
        hero->energy = 100;
    }
    EXPECT_GT(dodged, 5);
    EXPECT_LT(dodged, 30);
    // Found and identified: 200 + 30, flattened to just below 100.
    shown.clear();
    here() = Tile(bg::FLOOR_DIRT, fg::TRAP_AXE, 1, 1);
    globalRandom.seed(3);
    here().triggerTraps(*hero);
    EXPECT_EQ(messagesWith("(99.34"), 1u);
}

// The lines of a trap tell the dodge chance the roll against a real of
// [0, 100) uses: deep down a clumsy or unlucky hero's chance falls below 0,
// which the roll treats as 0, and so the line shows 0; at the top the chance
// flattens below 100. One draw of 99.5 or more springs every trap here.
TEST_F(TrapTest, ATrapsLineShowsTheDodgeChanceTheRollUses) {
    auto const seed = vorrak::testing::seedForDraws({vorrak::testing::realAtLeast(0.996f)});
    ASSERT_TRUE(seed);
    struct Case {
        int16_t dexterity, luck;
        uint8_t depth, found, identified;
        char const* shownChance;
    };
    for (Case const c : {Case{6, 0, 20, 1, 0, "2"}, Case{5, 0, 20, 1, 0, "0"}, Case{4, 0, 20, 1, 0, "0"},
                         Case{0, 0, 80, 1, 1, "0"}, Case{50, -30, 1, 0, 0, "0"}, Case{50, -25, 1, 0, 0, "0"},
                         Case{50, -24, 1, 0, 0, "1"}, Case{100, 0, 1, 1, 1, "99.34"}}) {
        SCOPED_TRACE(::testing::Message() << "dexterity " << c.dexterity << ", luck " << c.luck << ", depth "
                                          << int(c.depth) << (c.found ? ", found" : "") << (c.identified ? ", identified" : ""));
        hero->baseAttributes[AttributeID::DEXTERITY] = c.dexterity;
        hero->baseAttributes[AttributeID::LUCK] = c.luck;
        Level& deep = deepLevel(c.depth);
        deep.getTile({10, 10}) = Tile(bg::FLOOR_DIRT, fg::TRAP_ALARM, c.found, c.identified);
        globalRandom.seed(seed->first);
        shown.clear();
        deep.getTile({10, 10}).triggerTraps(*hero);
        EXPECT_EQ(deep.getTile({10, 10}).foreground, fg::EMPTY) << "sprung";
        EXPECT_EQ(messagesWith(std::string("(dodge ") + c.shownChance + "%)"), 1u);
    }
}

TEST_F(TrapTest, SprungTrapsDoTheirEffect) {
    // No dexterity, no luck: nothing is dodged.
    here() = Tile(bg::FLOOR_DIRT, fg::TRAP_DART);
    here().triggerTraps(*hero);
    EXPECT_EQ(here(), Tile(bg::FLOOR_DIRT, fg::EMPTY, 1, 1));
    EXPECT_LT(hero->hitPoints, 30);
    EXPECT_EQ(std::count(hero->counters.begin(), hero->counters.end(), vorrak::QuestLog::TRAPS_TRIGGERED), 1);
    EXPECT_EQ(shown.particleWaits, 1u);

    // The alarm calls monsters and wakes those of the other side around.
    hero->energy = 100;
    here() = Tile(bg::FLOOR_DIRT, fg::TRAP_ALARM);
    here().triggerTraps(*hero);
    EXPECT_EQ(world.summoned.size(), 1u);
}

// A sprung trap takes the rest of the turn, which DANGER_SENSE or FUTURE_SIGHT
// may save; a pit takes it whatever the hero has.
TEST_F(TrapTest, DangerSenseAndFutureSightKeepTheTurnATrapTakesButNotAPits) {
    enum class Excuse { NONE, DANGER_SENSE, FUTURE_SIGHT };
    struct Case {
        char const* what;
        uint8_t kind, sprung;  // the foreground before and after
        Excuse excuse;
        bool keepsEnergy;
    };
    Case const cases[] = {
        {"a dart trap", fg::TRAP_DART, fg::EMPTY, Excuse::NONE, false},
        {"a dart trap, danger sense", fg::TRAP_DART, fg::EMPTY, Excuse::DANGER_SENSE, true},
        {"a dart trap, future sight", fg::TRAP_DART, fg::EMPTY, Excuse::FUTURE_SIGHT, true},
        {"a pit, danger sense", fg::PIT_HOLE, fg::PIT_HOLE, Excuse::DANGER_SENSE, false},
        {"a pit, future sight", fg::PIT_HOLE, fg::PIT_HOLE, Excuse::FUTURE_SIGHT, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        hero->setTrait(TraitID::DANGER_SENSE, c.excuse == Excuse::DANGER_SENSE ? 1 : 0);
        hero->getSpellEffects().clear();
        if (c.excuse == Excuse::FUTURE_SIGHT) hero->addEffect(SpellID::FUTURE_SIGHT);
        hero->hitPoints = 30;
        hero->energy = 100;
        here() = Tile(bg::FLOOR_DIRT, c.kind);
        here().triggerTraps(*hero);
        ASSERT_EQ(here().foreground, c.sprung) << "the trap did not spring";
        EXPECT_EQ(hero->energy, c.keepsEnergy ? 100 : 0);
    }
}

TEST_F(TrapTest, NetsWrapAroundTheEdgeOfANonWrappingLevel) {
    hero->place({0, 5});
    here() = Tile(bg::FLOOR_DIRT, fg::TRAP_NET);
    tile(1, 5) = Tile(bg::BRICKWALL, fg::EMPTY);  // a wall keeps its place
    here().triggerTraps(*hero);
    EXPECT_EQ(tile(0, 5).foreground, fg::WEB);
    EXPECT_EQ(tile(19, 5).foreground, fg::WEB) << "x - 1 wraps to the far edge";
    EXPECT_EQ(tile(0, 4).foreground, fg::WEB);
    EXPECT_EQ(tile(0, 6).foreground, fg::WEB);
    EXPECT_EQ(tile(1, 5).foreground, fg::EMPTY);
}

TEST_F(TrapTest, WardingVersesOnlyRevealRunes) {
    running.song = SpellID::MAGIC_WARDING_VERSES;
    here() = Tile(bg::FLOOR_DIRT, fg::RUNE_TRAP_FLAMES);
    here().triggerTraps(*hero);
    EXPECT_EQ(here().foreground, fg::RUNE_TRAP_FLAMES);
    EXPECT_NE(here().state, 0);
    EXPECT_EQ(hero->energy, 100);
    EXPECT_EQ(hero->hitPoints, 30);
}

// A permanent effect survives the rune both as it is made and once its first
// countdown has brought it to PERMANENT; an effect one turn short of that fades.
TEST_F(TrapTest, AntimagicKeepsPermanentAndCumulativeEffects) {
    hero->addEffect(SpellID::HASTE, {}, 10);
    hero->addEffect(SpellID::BLESSING_OF_HEALTH, {}, SpellEffect::PERMANENT);
    hero->addEffect(SpellID::STONESKIN, {}, SpellEffect::PERMANENT);
    hero->spellEffects.back().setDuration(SpellEffect::PERMANENT);
    hero->addEffect(SpellID::LEVITATE, {}, SpellEffect::PERMANENT);
    hero->spellEffects.back().setDuration(SpellEffect::PERMANENT - 1);
    hero->spellEffects.emplace_back(SpellID::STATUS_POISONED, 5, true, std::vector<AttributeModifier>{});
    here() = Tile(bg::FLOOR_DIRT, fg::RUNE_TRAP_ANTIMAGIC);
    here().triggerTraps(*hero);
    EXPECT_FALSE(hero->hasSpellEffect(SpellID::HASTE));
    EXPECT_TRUE(hero->hasSpellEffect(SpellID::BLESSING_OF_HEALTH));
    EXPECT_TRUE(hero->hasSpellEffect(SpellID::STONESKIN)) << "counted down to PERMANENT";
    EXPECT_FALSE(hero->hasSpellEffect(SpellID::LEVITATE)) << "one turn short of PERMANENT";
    EXPECT_TRUE(hero->hasSpellEffect(SpellID::STATUS_POISONED));
}

TEST_F(TrapTest, RuneFieldsSpareWaterAndLavaAndReachFurtherUpAndLeft) {
    Level& deep = deepLevel(30);  // r = ceil(19.8) = 20, h = 10: dx from -12 to 11
    for (int x = 0; x < 20; ++x) {
        for (int y = 0; y < 20; ++y)
            deep.getTileXY(x, y) = Tile((x + y) % 5 == 0 ? bg::WATER : bg::FLOOR_DIRT, fg::EMPTY);
    }
    deep.getTile({10, 10}) = Tile(bg::FLOOR_DIRT, fg::RUNE_TRAP_POISON);
    here().triggerTraps(*hero);
    int clouds = 0;
    for (int x = 0; x < 20; ++x) {
        for (int y = 0; y < 20; ++y) {
            Tile const& t = deep.getTileXY(x, y);
            if (t.background == bg::WATER) {
                EXPECT_EQ(t.foreground, fg::EMPTY);
            }
            clouds += t.foreground == fg::POISON;
        }
    }
    EXPECT_GT(clouds, 100);
    // Only the inside of a level that does not wrap gets clouds.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(deep.getTileXY(0, i).foreground, fg::EMPTY);
}

TEST_F(TrapTest, TheCurseNeverClimbsThroughAMissingLink) {
    // Depth 10: a d100 above 84 carries the hero up through the entrance links.
    for (uint8_t link : {uint8_t(0), uint8_t(255), uint8_t(9)}) {
        SCOPED_TRACE(int(link));
        int carried = 0;
        for (uint64_t seed = 0; seed < 40; ++seed) {
            TearDown();
            SetUp();
            Level& deep = deepLevel(10);
            deep.getTile(deep.getEntrance()) = Tile(bg::FLOOR_DIRT, fg::STAIRS_UP, link);
            globalRandom.seed(seed);
            deep.getTile({10, 10}) = Tile(bg::FLOOR_DIRT, fg::RUNE_TRAP_CURSE);
            here().triggerTraps(*hero);
            EXPECT_EQ(hero->getLevelId(), 2) << "stays on its own level";
            carried += hero->getPosition() != Position2D<short>{10, 10};
        }
        EXPECT_GT(carried, 0) << "some curses still carry the hero about its own level";
    }
    // A valid link is followed.
    int up = 0;
    for (uint64_t seed = 0; seed < 40; ++seed) {
        TearDown();
        SetUp();
        Level& deep = deepLevel(10);
        deep.getTile(deep.getEntrance()) = Tile(bg::FLOOR_DIRT, fg::STAIRS_UP, 1);
        globalRandom.seed(seed);
        deep.getTile({10, 10}) = Tile(bg::FLOOR_DIRT, fg::RUNE_TRAP_CURSE);
        here().triggerTraps(*hero);
        up += hero->getLevelId() == 1;
    }
    EXPECT_GT(up, 0);
}

TEST_F(TrapTest, PitfallsChangeLevelAndBreakPotions) {
    Level& deep = deepLevel(60);
    world.nextLevel = 1;
    for (int i = 0; i < 6; ++i) world.inventory.push_back(createItem(ItemKind::POTION, 1));
    world.inventory.push_back(createItem(ItemKind::FOOD_APPLE, 1));
    deep.getTile({10, 10}) = Tile(bg::FLOOR_DIRT, fg::TRAP_PITFALL);
    here().triggerTraps(*hero);
    ASSERT_EQ(world.levelChanges.size(), 1u);
    EXPECT_EQ(world.levelChanges[0].first, deep.getExit());
    EXPECT_TRUE(world.levelChanges[0].second) << "involuntary";
    EXPECT_EQ(hero->getLevelId(), 1);
    EXPECT_NE(std::find(running.hints.begin(), running.hints.end(), vorrak::HintID::PIT_TRAP), running.hints.end());
    // t = 40 + 20 = 60 %: some of six potions break, the apple never.
    EXPECT_GT(world.removed.size(), 0u);
    for (ItemID id : world.removed) EXPECT_EQ(id, ItemKind::POTION);
    EXPECT_TRUE(played(SOUND_GLASS));

    // Without a level change the hero lands on its own entrance; no potions, no glass.
    TearDown();
    SetUp();
    world.nextLevel.reset();
    world.inventory.clear();
    Level& other = deepLevel(8);
    other.getTile({10, 10}) = Tile(bg::FLOOR_DIRT, fg::TRAP_PITFALL);
    shown.clear();
    here().triggerTraps(*hero);
    EXPECT_EQ(hero->getPosition(), other.getEntrance());
    EXPECT_FALSE(played(SOUND_GLASS));
}

// Each potion and flask of oil a falling hero carries breaks when
// (2 x depth) / 3 + 20 reaches a roll of 1 to 100: about one in five at depth
// 1, not every one at depth 117 (98), every one at depth 120 (100).
TEST_F(TrapTest, PotionsBreakInAFallByTheDepthsChance) {
    namespace fg = vorrak::level::tiles::fg;
    constexpr size_t carried = 1000;
    struct Case {
        uint8_t depth;
        size_t least, most;
    };
    for (Case c : {Case{1, 165, 235}, Case{117, 960, carried - 1}, Case{120, carried, carried}}) {
        SCOPED_TRACE(int(c.depth));
        TearDown();
        SetUp();
        hero->baseAttributes[AttributeID::MAX_HEALTH] = 1000;
        hero->hitPoints = 1000;
        Level& deep = deepLevel(c.depth);
        world.nextLevel = 1;
        world.inventory.clear();
        world.removed.clear();
        for (size_t i = 0; i < carried; ++i)
            world.inventory.push_back(createItem(i % 2 != 0 ? ItemKind::POTION : ItemKind::TOOL_OIL, 1));
        deep.getTile({10, 10}) = Tile(bg::FLOOR_DIRT, fg::TRAP_PITFALL);
        here().triggerTraps(*hero);
        EXPECT_GE(world.removed.size(), c.least);
        EXPECT_LE(world.removed.size(), c.most);
    }
}
