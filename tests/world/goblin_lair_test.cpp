// The goblin lair: reproducible, always passable from its corner entrance to
// its exit, with the throne room, its king and champions in the centre.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>

#include "special_generation.h"
#include "world/generator_goblin_lair.h"

using vorrak::testing::generateKind;
using vorrak::testing::levelBytes;
using vorrak::testing::RecordingPopulator;

namespace {

constexpr uint8_t goblinLair = 9;

TEST(GoblinLair, EveryLevelPassesTheChecksAndHoldsTheThroneRoom) {
    auto const check = [&](Level& level, RecordingPopulator& placed, uint8_t depth, int) {
        int const size = level.getSize();
        short const c = static_cast<short>(size / 2);
        EXPECT_EQ(size, depth + 9);
        EXPECT_EQ(level.getWallKind(), 39);
        EXPECT_EQ(level.getFloorKind(), 35);
        EXPECT_FALSE(level.isWrapping());
        EXPECT_EQ(level.getTileConst(level.getEntrance()).foreground, 24);
        EXPECT_EQ(level.getTileConst(level.getExit()).foreground, 24);
        // A corner region: both coordinates at least 8 from the centre.
        EXPECT_GE(std::abs(level.getEntrance().x - c), 8);
        EXPECT_GE(std::abs(level.getEntrance().y - c), 8);

        if (level.getExit() != Position2D<short>{c, c}) {
            EXPECT_EQ(level.getTileXY(c, c).foreground, 46);
        }
        EXPECT_EQ(level.getTileXY(c, c).background, 89);
        EXPECT_EQ(level.getTileXY(c - 3, c - 3).background, 91);
        EXPECT_EQ(level.getTileXY(c - 2, c - 2).background, 78);
        EXPECT_EQ(level.getTileXY(c - 1, c - 1).background, 78);
        EXPECT_EQ(level.getTileXY(c + 1, c).background, 78);
        EXPECT_EQ(level.getTileXY(c + 2, c - 1).foreground, 71);
        ASSERT_FALSE(placed.chests.empty());
        EXPECT_EQ(placed.chests.front().position, (Position2D<short>{c, static_cast<short>(c - 1)}));
        EXPECT_EQ(placed.chests.front().kind.value_or(0), 88);
        ASSERT_GE(placed.spawned.size(), 3u);
        EXPECT_EQ(placed.spawned[0].second, 87);
        EXPECT_EQ(placed.spawned[1].second, 288);
        EXPECT_EQ(placed.spawned[2].second, 288);

        // Only the lair's own shades, the throne room's kinds and doors' floor.
        for (short x = 0; x < size; ++x) {
            for (short y = 0; y < size; ++y) {
                uint8_t const bg = level.getTileXY(x, y).background;
                bool const known = (bg >= 35 && bg <= 42) || bg == 91 || bg == 89 || bg == 78;
                ASSERT_TRUE(known) << "background " << int(bg) << " at " << x << ", " << y;
            }
        }
    };
    vorrak::testing::sweepLevels(goblinLair, {{10, 30}, {11, 30}, {50, 30}, {150, 6}}, 31, check);
}

TEST(GoblinLair, TheSmallestLairPutsItsEntranceInACornerCell) {
    for (int seed = 0; seed < 20; ++seed) {
        RecordingPopulator placed;
        auto level = generateKind(goblinLair, seed, 10, placed);  // size 19: h = 1
        auto const entrance = level->getEntrance();
        EXPECT_TRUE(entrance.x == 1 || entrance.x == 17) << entrance.x;
        EXPECT_TRUE(entrance.y == 1 || entrance.y == 17) << entrance.y;
    }
}

TEST(GoblinLair, RandomMonstersAreGoblinoids) {
    for (auto const& monster : vorrak::testing::monstersMatchStandardList(goblinLair, 40, 11)) EXPECT_TRUE(monster.has_value());
}

TEST(GoblinLair, OnAnEvenSideTheFarCornerStaysInside) {
    // Size 20: the far region would reach x or y 19, the outer ring.
    std::set<int> xs;
    for (int seed = 0; seed < 40; ++seed) {
        RecordingPopulator placed;
        auto level = generateKind(goblinLair, seed, 11, placed);
        auto const entrance = level->getEntrance();
        EXPECT_TRUE(level->isInBounds(entrance)) << entrance.x << ", " << entrance.y;
        xs.insert(entrance.x);
    }
    EXPECT_TRUE(xs.contains(1) && xs.contains(18));
}

}  // namespace
