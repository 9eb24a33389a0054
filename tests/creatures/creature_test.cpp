// The creature's state, dice, straight paths, the tile a missile heads for, and record.
#include <gtest/gtest.h>

#include "creatures/creature.h"
#include "creatures/creature_rules.h"
#include "engine/random.h"
#include "game/save_game.h"
#include "support/record_support.h"
#include "support/test_creature.h"
#include "world/dungeon_kind.h"
#include "world/level.h"
#include "world/tile_kind.h"
#include "world/tile_rules.h"

namespace bg = vorrak::level::tiles::bg;

using vorrak::ability::SpellID;
using vorrak::Creatures::rollRange;
using vorrak::testing::TestCreature;

TEST(dice, rollRangeDrawsLikeTheGeneratorAndAOneValueRangeStillDraws) {
    globalRandom.seed(7);
    auto const before = globalRandom.state();
    EXPECT_EQ(rollRange(1, 1), 1);
    EXPECT_NE(globalRandom.state(), before);  // one draw consumed
    globalRandom.seed(7);
    globalRandom.next();
    EXPECT_EQ(globalRandom.state(), [] {
        globalRandom.seed(7);
        rollRange(1, 1);
        return globalRandom.state();
    }());

    // Same draws as the generator's own uniform integer; always inside the range.
    for (auto [lo, hi] : {std::pair{1, 100}, std::pair{-5, 5}, std::pair{0, 2}}) {
        globalRandom.seed(11);
        std::vector<int> mine;
        for (int i = 0; i < 200; ++i) mine.push_back(rollRange(lo, hi));
        globalRandom.seed(11);
        for (int i = 0; i < 200; ++i) {
            int const expected = globalRandom.uniformInt(lo, hi);
            ASSERT_EQ(mine[size_t(i)], expected);
            ASSERT_TRUE(expected >= lo && expected <= hi);
        }
    }
}

TEST(creature, hitPointsArmourAndSide) {
    TestCreature c;
    c.setHealth(50);
    c.setHitPoints(200);
    EXPECT_EQ(c.getHitPoints(), 50);
    c.hitPoints = 10;
    c.setEffects({SpellID::CURSE_OF_HEX});
    c.setHitPoints(20);
    EXPECT_EQ(c.getHitPoints(), 10);
    c.setHitPoints(5);
    EXPECT_EQ(c.getHitPoints(), 5);
    c.setArmour(-3);
    EXPECT_EQ(c.getArmour(), 0);

    TestCreature monster(GameObject::MONSTER);
    EXPECT_TRUE(monster.isHostile());
    monster.setEffects({SpellID::STATUS_CHARMED});
    EXPECT_FALSE(monster.isHostile());
    EXPECT_FALSE(c.isHostile());
}

TEST(creature, statePredicatesFollowTraitsTypesAndEffects) {
    TestCreature c;
    EXPECT_FALSE(c.isInvisible() || c.canSeeInvisible() || c.isImmuneToFear() || c.isFlying() || c.isSneaking());
    c.setEffects({SpellID::INVISIBILITY, SpellID::VIEW_INVISIBLE, SpellID::BRAVERY, SpellID::LEVITATE,
                  SpellID::STEALTH});
    EXPECT_TRUE(c.isInvisible() && c.canSeeInvisible() && c.isImmuneToFear() && c.isFlying() && c.isSneaking());
    TestCreature golem(GameObject::MONSTER);
    golem.creatureTypes = {vorrak::Creatures::CreatureType::GOLEM};
    EXPECT_TRUE(golem.isImmuneToFear());
    golem.traits = {{TraitID::MONSTER_INVISIBLE, 1}, {TraitID::MONSTER_FLYING, 1}, {TraitID::MONSTER_SEE_INVISIBLE, 1}};
    EXPECT_TRUE(golem.isInvisible() && golem.isFlying() && golem.canSeeInvisible());
    EXPECT_EQ(c.getSpellEffectDuration(SpellID::STEALTH), 32768);
    EXPECT_EQ(c.getSpellEffectDuration(SpellID::SLEEP), 0);
}

TEST(creature, sharedPointerOnlyForOwnedCreatures) {
    auto owned = std::make_shared<TestCreature>();
    EXPECT_EQ(owned->getSharedPtr().get(), owned.get());
    TestCreature loose;
    EXPECT_THROW(loose.getSharedPtr(), std::bad_weak_ptr);
}

// Straight paths on a real level of the running game.
class straightPath : public ::testing::Test {
protected:
    void SetUp() override {
        TileKind::initializeTiles();
        auto game = std::make_unique<SaveGame>();
        auto level = std::make_unique<Level>(1, vorrak::dungeon::MAZEHOLD, 20, 1);
        for (int x = 0; x < 20; ++x)
            for (int y = 0; y < 20; ++y) level->getTileXY(x, y).background = bg::FLOOR_DIRT;  // floor
        levelPtr = level.get();
        game->addLevel(std::move(level));
        SaveGame::setCurrent(std::move(game));
        walker.setPosition({10, 10}, 1);
    }
    void TearDown() override { SaveGame::setCurrent(nullptr); }
    void wall(int x, int y) { levelPtr->getTileXY(x, y).background = bg::BRICKWALL; }

    Level* levelPtr = nullptr;
    TestCreature walker;
};

TEST_F(straightPath, rowsColumnsAndDiagonals) {
    EXPECT_TRUE(walker.hasStraightPathTo(10, 10, false, false));  // its own tile: nothing tested
    EXPECT_TRUE(walker.hasStraightPathTo(12, 10, false, false));
    wall(12, 10);
    EXPECT_FALSE(walker.hasStraightPathTo(12, 10, false, false));
    EXPECT_TRUE(walker.hasStraightPathTo(12, 10, false, true)) << "the wall on the target tile itself";
    wall(11, 10);
    EXPECT_FALSE(walker.hasStraightPathTo(12, 10, false, true));

    EXPECT_FALSE(walker.hasStraightPathTo(12, 12, false, false)) << "diagonals only when allowed";
    EXPECT_TRUE(walker.hasStraightPathTo(12, 12, true, false));
    EXPECT_FALSE(walker.hasStraightPathTo(12, 11, true, false));
    EXPECT_FALSE(walker.hasStraightPathTo(8, 9, true, false)) << "off the diagonal, even over open floor";
    wall(11, 11);
    EXPECT_FALSE(walker.hasStraightPathTo(12, 12, true, false));
    wall(12, 12);
    EXPECT_FALSE(walker.hasStraightPathTo(12, 12, true, true)) << "the target tile is still tested";

    TestCreature other;
    other.setPosition({10, 14}, 1);
    EXPECT_TRUE(walker.hasStraightPathToCreature(other, false));
    other.setPosition({10, 14}, 2);
    EXPECT_FALSE(walker.hasStraightPathToCreature(other, false));
}

// A diagonal line makes 2 x |dx| tests, one fewer with the end-tile rule; the
// tests left once the offsets reach 0 look at the creature's own tile, so a
// creature standing where sight ends sees one diagonal step only with that rule.
TEST_F(straightPath, diagonalTestsEndOnTheCreaturesOwnTile) {
    wall(10, 10);
    struct Case {
        short x, y;
        bool endTileRule;
        bool straight;
    };
    for (Case c : {Case{11, 11, true, true}, Case{11, 11, false, false}, Case{9, 11, true, true},
                   Case{12, 12, true, false}, Case{12, 12, false, false}}) {
        EXPECT_EQ(walker.hasStraightPathTo(c.x, c.y, true, c.endTileRule), c.straight)
            << c.x << "," << c.y << (c.endTileRule ? " with" : " without") << " the end-tile rule";
    }
}

// A missile heads for the copy of its target nearest the shooter: on a level
// that wraps (20 tiles here) a target more than half the level away on an axis
// lies the short way across the edge, one exactly half away stays where it is;
// on a level that ends every target is where it stands.
TEST_F(straightPath, aMissileHeadsForTheNearestCopyOfItsTarget) {
    struct Case {
        bool wrapping;
        Position2D<short> shooter, target, headed;
    };
    Case const cases[] = {
        {true, {5, 10}, {15, 10}, {15, 10}},   // +10: half the level, no shorter way
        {true, {5, 10}, {16, 10}, {-4, 10}},   // +11: across the left edge
        {true, {15, 10}, {5, 10}, {5, 10}},    // -10
        {true, {15, 10}, {4, 10}, {24, 10}},   // -11: across the right edge
        {true, {10, 10}, {12, 7}, {12, 7}},    // near targets either way stay
        {true, {10, 1}, {10, 18}, {10, -2}},   // the rows wrap as the columns do
        {true, {10, 18}, {10, 1}, {10, 21}},
        {false, {5, 10}, {16, 10}, {16, 10}},  // a level that ends
        {false, {15, 18}, {4, 1}, {4, 1}},
    };
    for (Case const& c : cases) {
        levelPtr->setWrapping(c.wrapping);
        walker.setPosition(c.shooter, 1);
        Position2D<short> const headed = vorrak::Creatures::nearestCopy(walker, c.target);
        EXPECT_EQ(headed, c.headed) << "from " << c.shooter.x << "," << c.shooter.y << " at " << c.target.x << ","
                                    << c.target.y << (c.wrapping ? " wrapping" : "") << ": " << headed.x << ","
                                    << headed.y;
    }
}

TEST(creatureRecord, fieldsAndEffectsInOrder) {
    TestCreature c(GameObject::MONSTER);
    c.setPosition({3, -2}, 2);
    c.attributes[AttributeID::MAX_HEALTH] = 20;
    c.hitPoints = 17;
    c.armourPoints = 4;
    c.addSpellEffect(SpellID::STATUS_POISONED, 4, true, {});
    c.addSpellEffect(SpellID::MAGE_ARMOUR, 9, false, {{AttributeID::ARMOUR, 3}});
    c.addLightEffect(SpellID::TORCH, 30, 5, {255, 128, 0});
    std::string const record = vorrak::testing::recordBytes([&](auto& stream) { c.serialize(stream); });
    std::string const head = vorrak::testing::bytes({0x02, 0x00, 0x03, 0x00, 0xFE, 0xFF, 0x01, 0x11, 0x00, 0x04,
                                                     0x00, 0x03, 0x00});
    EXPECT_EQ(vorrak::testing::hex(record.substr(0, head.size())), vorrak::testing::hex(head));
    EXPECT_EQ(record.size(), head.size() + 13 + 16 + 16);

    TestCreature back(GameObject::MONSTER);
    back.drawPosition = {50, 50};
    auto stream = FileInputStream::fromBytes(record);
    back.deserialize(*stream);
    EXPECT_EQ(back.getPosition(), (Position2D<short>{3, -2}));
    EXPECT_EQ(back.getLevelId(), 2);
    EXPECT_EQ(back.getDrawPosition(), (Position2D<float>{3, -2}));
    EXPECT_EQ(back.getHitPoints(), 17);
    EXPECT_EQ(back.getArmour(), 4);
    ASSERT_EQ(back.getSpellEffects().size(), 3u);
    EXPECT_EQ(back.getSpellEffects()[0].getSpellID(), SpellID::STATUS_POISONED);
    EXPECT_EQ(back.getSpellEffects()[1].getAttributeModifier(AttributeID::ARMOUR), 3);
    EXPECT_EQ(back.getSpellEffects()[2].getLightRadius(), 5);
    EXPECT_EQ(vorrak::testing::recordBytes([&](auto& s) { back.serialize(s); }), record);

    // A count of effects the bytes left cannot hold is refused before anything is allocated.
    std::string hostile = head;
    hostile[11] = char(0xFF);
    hostile[12] = char(0xFF);
    auto bad = FileInputStream::fromBytes(hostile);
    EXPECT_THROW(back.deserialize(*bad), vorrak::serialization::CorruptFileError);
}
