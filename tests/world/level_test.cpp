// The level: bounds and wrapping, the explored map, items, monsters and leaders.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <limits>
#include <thread>
#include <utility>

#include "creatures/monster.h"
#include "items/item.h"
#include "items/item_ids.h"
#include "level_support.h"
#include "support/record_support.h"
#include "support/test_support.h"
#include "world/dungeon_kind.h"
#include "world/level.h"
#include "world/tile_rules.h"

namespace fg = vorrak::level::tiles::fg;

namespace bg = vorrak::level::tiles::bg;

using vorrak::Creatures::CreatureType::Enum;
namespace CreatureType = vorrak::Creatures::CreatureType;

class LevelTest : public ::testing::Test {
protected:
    void SetUp() override {
        vorrak::testing::loadTileKinds();
        vorrak::testing::loadMonsters();
    }
};

TEST_F(LevelTest, ConstructionGivesDefaultsAndSquareGrids) {
    Level level(3, vorrak::dungeon::LAVA_CAVERN, 12, 2);
    EXPECT_EQ(level.getLevelId(), 3);
    EXPECT_EQ(level.getDungeonKind(), vorrak::dungeon::LAVA_CAVERN);
    EXPECT_EQ(level.getDepth(), 2);
    EXPECT_EQ(level.getSize(), 12);
    EXPECT_FALSE(level.isWrapping());
    EXPECT_FALSE(level.hasModifiers());
    EXPECT_EQ(level.getFloorKind(), bg::FLOOR_DIRT);
    EXPECT_EQ(level.getWallKind(), bg::BRICKWALL);
    EXPECT_EQ(level.getExit(), Position2D<short>(0, 0));
    EXPECT_EQ(level.getAmbientLight(), vorrak::graphics::Colour(0, 0, 0));
    ASSERT_EQ(level.getTiles().size(), 12u);
    for (auto const& column : level.getTiles()) {
        ASSERT_EQ(column.size(), 12u);
        for (Tile const& tile : column) EXPECT_EQ(tile, Tile());
    }
    level.getTileXY(4, 4).foreground = fg::STAIRS_DOWN;
    level.markExplored({4, 4}, true);
    level.getExit() = {4, 4};
    level.resize(20);
    EXPECT_EQ(level.getTiles().size(), 20u);
    EXPECT_EQ(level.getMonsterGrid()[19].size(), 20u);
    EXPECT_EQ(level.getTileXY(4, 4), Tile());
    EXPECT_EQ(level.getExplored({4, 4}), 0);
    EXPECT_EQ(level.getExit(), Position2D<short>(4, 4));  // only the grids are replaced
}

TEST_F(LevelTest, InsideAndWrappingRules) {
    Level level(1, vorrak::dungeon::MAZEHOLD, 10, 1);
    struct Case {
        short x, y;
        bool inside;
    };
    for (Case c : {Case{1, 1, true}, Case{8, 8, true}, Case{0, 5, false}, Case{9, 5, false}, Case{5, 9, false},
                   Case{-1, 5, false}, Case{5, 10, false}}) {
        EXPECT_EQ(level.isInBounds({c.x, c.y}), c.inside) << c.x << "," << c.y;
        EXPECT_EQ(level.isInBoundsXY(c.x, c.y), c.inside);
    }
    struct Wrap {
        int c;
        short wrapped;
    };
    for (Wrap w : {Wrap{-1, 9}, Wrap{10, 0}, Wrap{-10, 0}, Wrap{5, 5}, Wrap{19, 9}, Wrap{-15, 5}}) {
        EXPECT_EQ(level.wrap(w.c), w.wrapped) << w.c;
    }
}

// Wrapping is c modulo size, never negative, for every coordinate: beyond one
// level's width to the left too, where an absolute value would mirror it.
TEST_F(LevelTest, WrapIsATrueModuloForEveryCoordinate) {
    Level level(1, vorrak::dungeon::MAZEHOLD, 10, 1);
    struct Wrap {
        int c;
        short wrapped;
    };
    for (Wrap w : {Wrap{0, 0}, Wrap{9, 9}, Wrap{10, 0}, Wrap{25, 5},                 // inside and to the right
                   Wrap{-1, 9}, Wrap{-9, 1}, Wrap{-10, 0},                          // one level to the left
                   Wrap{-11, 9}, Wrap{-12, 8}, Wrap{-19, 1}, Wrap{-20, 0}, Wrap{-21, 9},  // further left
                   Wrap{-1001, 9}, Wrap{std::numeric_limits<int>::min(), 2},
                   Wrap{std::numeric_limits<int>::max(), 7}}) {
        EXPECT_EQ(level.wrap(w.c), w.wrapped) << w.c;
    }
    EXPECT_EQ(level.wrap(Position2D<short>{-11, -32768}), (Position2D<short>{9, 2}));
    // Every in-range coordinate and one level to the left keep their old result.
    for (int c = -10; c < 10; ++c) EXPECT_EQ(level.wrap(c), std::abs(10 + c) % 10) << c;
}

TEST_F(LevelTest, SightOutsideTheLevelDependsOnWrapping) {
    Level level(1, vorrak::dungeon::MAZEHOLD, 10, 1);
    EXPECT_TRUE(level.blocksSightAt(-1, 5));
    EXPECT_FALSE(level.blocksSightAt(5, 5));
    level.setWrapping(true);
    EXPECT_FALSE(level.blocksSightAt(-1, 5));  // the floor at (9, 5)
    level.getTileXY(9, 5).background = bg::BRICKWALL;
    EXPECT_TRUE(level.blocksSightAt(-1, 5));
    EXPECT_TRUE(level.blocksSightAt(9, 5));
    level.getTileXY(5, 5).foreground = fg::CLOSED_DOOR;  // a closed door inside
    EXPECT_TRUE(level.blocksSightAt(5, 5));
}

TEST_F(LevelTest, MarkExploredRemembersWallsFullyAndFloorsAsSeen) {
    Level level(1, vorrak::dungeon::MAZEHOLD, 10, 1);
    level.getTileXY(3, 3).background = bg::BRICKWALL;
    struct Case {
        short x, y;
        uint8_t before;
        bool fully;
        uint8_t after;
    };
    Case const cases[] = {{2, 2, 200, false, 200}, {2, 2, 0, false, 128}, {2, 2, 128, false, 128},
                          {2, 2, 0, true, 255},    {3, 3, 0, false, 255}};
    for (Case const& c : cases) {
        // Explored bytes other than 0, 128 and 255 come only from saved games:
        // set the byte in the level's record (column x at 43 + x * 60, its
        // explored bytes after its ten tiles) and read it back.
        auto record = vorrak::testing::recordBytes([&](auto& s) { s.writeSerializable(level); });
        record[43 + static_cast<size_t>(c.x) * 60 + 50 + c.y] = static_cast<char>(c.before);
        level.deserialize(*FileInputStream::fromBytes(record));
        ASSERT_EQ(level.getExplored({c.x, c.y}), c.before);
        level.markExplored({c.x, c.y}, c.fully);
        EXPECT_EQ(level.getExplored({c.x, c.y}), c.after);
    }
    EXPECT_EQ(level.getExplored({-3, 40}), 0);
}

TEST_F(LevelTest, ItemListKeepsOrderAndMovesTheLastIntoAGap) {
    Level level(4, vorrak::dungeon::MAZEHOLD, 10, 1);
    std::vector<std::shared_ptr<Item>> items;
    for (int i = 0; i < 4; ++i) {
        items.push_back(vorrak::testing::itemOfKind(ItemID(100 + i)));
        level.addItem({short(2 + i % 2), 3}, items.back());
    }
    EXPECT_EQ(items[2]->getLevelId(), 4);
    EXPECT_EQ(items[2]->getPosition(), Position2D<short>(2, 3));
    EXPECT_EQ(level.getItemsAt({2, 3}), (std::vector{items[0], items[2]}));
    level.removeItem(items[1]);
    EXPECT_EQ(level.getItems(), (std::vector{items[0], items[3], items[2]}));
    level.removeItem(vorrak::testing::itemOfKind(ItemKind::CANDLE));
    level.removeItem(items[2]);  // the last entry
    EXPECT_EQ(level.getItems(), (std::vector{items[0], items[3]}));
    EXPECT_EQ(items[1]->getLevelId(), 4);  // removing leaves the item's own place alone
    // Put down again where it lies, or beside: still one entry, at its new place.
    level.addItem({2, 3}, items[0]);
    level.addItem({1, 1}, items[3]);
    EXPECT_EQ(level.getItems(), (std::vector{items[0], items[3]}));
    EXPECT_EQ(items[3]->getPosition(), Position2D<short>(1, 1));
    // One taken away (its own place still on this level) and put down again.
    level.addItem({3, 3}, items[1]);
    EXPECT_EQ(level.getItems(), (std::vector{items[0], items[3], items[1]}));
}

TEST_F(LevelTest, LeadersAreCountedForBaseTypeAndSubtype) {
    Level level(1, vorrak::dungeon::MAZEHOLD, 10, 1);
    using vorrak::Creatures::Monster;
    using vorrak::Creatures::MonsterID;
    // A rodent and animal leader, a spider leader and a rodent that leads nobody.
    auto both = std::make_shared<Monster>(MonsterID::KINGRAT);
    auto single = std::make_shared<Monster>(MonsterID::SPIDERQUEEN);
    auto follower = std::make_shared<Monster>(MonsterID::GIANT_RAT);
    both->GameObject::setPosition({2, 2}, 1);
    single->GameObject::setPosition({3, 3}, 1);
    follower->GameObject::setPosition({4, 4}, 1);
    level.placeMonster({2, 2}, both);
    level.placeMonster({3, 3}, single);
    level.placeMonster({4, 4}, follower);
    EXPECT_EQ(level.getLeaderCount(CreatureType::RODENT), 1);
    EXPECT_EQ(level.getLeaderCount(CreatureType::ANIMAL), 1);
    EXPECT_EQ(level.getLeaderCount(CreatureType::SPIDER), 1);
    EXPECT_EQ(level.getLeaderCount(CreatureType::DEMON), 0);
    EXPECT_EQ(level.getLeaderCount(CreatureType::NONE), 0);
    EXPECT_FALSE(level.isMonsterCellEmpty(2, 2));
    level.removeMonster(*both);
    EXPECT_TRUE(level.isMonsterCellEmpty(2, 2));
    EXPECT_EQ(level.getLeaderCount(CreatureType::RODENT), 0);
    EXPECT_EQ(level.getLeaderCount(CreatureType::ANIMAL), 0);
    EXPECT_EQ(level.getLeaderCount(CreatureType::SPIDER), 1);
    level.removeMonster(*both);  // removing twice never wraps a counter
    EXPECT_EQ(level.getLeaderCount(CreatureType::ANIMAL), 0);
    EXPECT_TRUE(level.isMonsterCellEmpty(-5, 99));
}

// A living monster is never lost to the level by another put on its cell; a
// dead one's cell is taken.
TEST_F(LevelTest, AMonsterIsNeverPlacedOverALivingOne) {
    Level level(1, vorrak::dungeon::MAZEHOLD, 10, 1);
    using vorrak::Creatures::Monster;
    using vorrak::Creatures::MonsterID;
    auto const first = std::make_shared<Monster>(MonsterID::GIANT_RAT);
    auto const second = std::make_shared<Monster>(MonsterID::GIANT_RAT);
    ASSERT_TRUE(level.placeMonster({2, 2}, first));
    EXPECT_FALSE(level.placeMonster({2, 2}, second));
    EXPECT_EQ(std::as_const(level).getMonsterGrid()[2][2], first);
    first->setHitPoints(0);
    EXPECT_TRUE(level.placeMonster({2, 2}, second));
    EXPECT_EQ(std::as_const(level).getMonsterGrid()[2][2], second);
}

TEST_F(LevelTest, ModifiersAreBitsOfTheSet) {
    Level level(1, vorrak::dungeon::MAZEHOLD, 10, 1);
    level.addModifier(LevelModifier::EXTREME_COLD);
    level.addModifier(40);  // not a modifier
    EXPECT_TRUE(level.hasModifier(LevelModifier::EXTREME_COLD));
    EXPECT_TRUE(level.hasModifier(LevelModifier::EXTREME_COLD + 32));
    EXPECT_FALSE(level.hasModifier(LevelModifier::MAGICAL_DARKNESS));
    EXPECT_EQ(level.getModifiers(), 1u << 7);
    EXPECT_EQ(levelModifierNames[LevelModifier::ALERTED_MONSTERS], "ALERTED_MONSTERS");
}

TEST_F(LevelTest, ItemListCanBeReadWhileGameLogicChangesIt) {
    // Drawing reads the items through getItemsAt while the game thread adds and
    // removes them; the list's own lock keeps both safe (ThreadSanitizer and
    // AddressSanitizer watch this test).
    Level level(1, vorrak::dungeon::MAZEHOLD, 10, 1);
    std::atomic<bool> done{false};
    std::thread reader([&] {
        while (!done) {
            for (auto const& item : level.getItemsAt({2, 2})) EXPECT_EQ(item->getPosition(), Position2D<short>(2, 2));
        }
    });
    for (int round = 0; round < 2000; ++round) {
        auto item = vorrak::testing::itemOfKind(ItemID(round % 300 + 1));
        level.addItem({2, 2}, item);
        if (round % 3 != 0) level.removeItem(item);
    }
    done = true;
    reader.join();
    EXPECT_EQ(level.getItems().size(), 667u);
}
