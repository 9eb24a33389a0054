// The fortress of Styx: reproducible, its two mazes joined only by the road
// across the lava, with the boss door, the hell knight, portcullises clear of
// the road and at most three gold keys in the western half.
#include <gtest/gtest.h>

#include <algorithm>

#include "special_generation.h"
#include "world/generator_fortress_of_styx.h"

using vorrak::testing::generateKind;
using vorrak::testing::levelBytes;
using vorrak::testing::RecordingPopulator;

namespace {

constexpr uint8_t fortress = 13;

bool isLava(uint8_t background) { return background >= 98 && background <= 101; }

TEST(FortressOfStyx, EveryLevelPassesTheChecks) {
    auto const check = [&](Level& level, RecordingPopulator& placed, uint8_t depth, int) {
        short const size = level.getSize();
        short const c = size / 2, w = size / 4, h = w / 2;
        EXPECT_EQ(size, depth + 15);
        EXPECT_FALSE(level.isWrapping());
        EXPECT_TRUE(level.getAmbientLight() == vorrak::graphics::Colour(120, 80, 50));
        EXPECT_EQ(level.getWallKind(), 72);
        EXPECT_EQ(level.getFloorKind(), 24);
        auto const entrance = level.getEntrance();
        auto const exit = level.getExit();
        EXPECT_LE(entrance.x, c - w);
        EXPECT_GE(exit.x, c + w + 1);
        EXPECT_EQ(level.getTileConst(entrance).foreground, 24);
        EXPECT_EQ(level.getTileConst(exit).foreground, 24);

        // The road and its bridge, the boss door and its guard.
        for (short x = 1; x <= size - 2; ++x) {
            uint8_t const bg = level.getTileXY(x, c).background;
            EXPECT_EQ(bg, x > c - h && x < c + h ? 18 : 24) << "road at x " << x;
        }
        EXPECT_EQ(level.getTileXY(c + h, c).foreground, 47);
        ASSERT_FALSE(placed.spawned.empty());
        EXPECT_EQ(placed.spawned.front(), (std::pair{Position2D<short>{c, c}, vorrak::Creatures::MonsterID::Enum(69)}));

        // The river runs top to bottom outside the road; the outer ring is stone.
        int lava = 0;
        for (short x = c - h + 1; x <= c + h - 1; ++x) {
            for (short y = 1; y <= size - 2; ++y) lava += y != c && isLava(level.getTileXY(x, y).background);
        }
        EXPECT_GE(lava, (2 * h - 1) * (size - 3) * 9 / 10);
        for (short i = 1; i <= size - 2; ++i) {
            EXPECT_EQ(level.getTileXY(i, 0).background, 76);
            EXPECT_EQ(level.getTileXY(size - 1, i).background, 76);
        }
        // Portcullises only in the wall lines, away from the road, two rows apart.
        for (short x = 0; x < size; ++x) {
            short last = -10;
            for (short y = 0; y < size; ++y) {
                if (level.getTileXY(x, y).foreground != 70) continue;
                EXPECT_TRUE(x == c - h || x == c + h) << x;
                EXPECT_TRUE(y < c - 3 || y > c + 3) << y;
                EXPECT_GE(y - last, 2);
                last = y;
            }
        }
        int const keys = static_cast<int>(std::count_if(placed.items.begin(), placed.items.end(), [&](auto const& item) {
            EXPECT_TRUE(item.item != 305 || item.position.x < c);
            return item.item == 305;
        }));
        EXPECT_LE(keys, 3);
        EXPECT_EQ(placed.monstersAsked, size * size / 12);
    };
    vorrak::testing::sweepLevels(fortress, {{10, 25}, {11, 25}, {50, 25}, {150, 4}}, 31, check);
}

TEST(FortressOfStyx, RandomMonstersComeFromTheStandardTable) {
    vorrak::testing::monstersMatchStandardList(fortress, 60, 6);
}

}  // namespace
