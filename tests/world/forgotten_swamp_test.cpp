// The forgotten swamp: reproducible, bright and wrapping, its exit reachable
// along the paths, its pools and poison only on open path ground.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "special_generation.h"
#include "world/generator_forgotten_swamp.h"

using vorrak::testing::generateKind;
using vorrak::testing::levelBytes;
using vorrak::testing::RecordingPopulator;

namespace {

constexpr uint8_t swamp = 8;

TEST(ForgottenSwamp, EveryLevelPassesTheChecks) {
    std::set<uint16_t> const table{92,  53,  101, 27,  195, 172, 29,  319, 153, 43,  229, 315,
                                   126, 199, 303, 18,  254, 287, 25,  236, 274, 157, 214, 322};
    auto const check = [&](Level& level, RecordingPopulator& placed, uint8_t depth, int) {
        int const size = level.getSize();
        EXPECT_EQ(size, depth + 9);
        EXPECT_TRUE(level.isWrapping());
        EXPECT_TRUE(level.getAmbientLight() == vorrak::graphics::Colour(255, 255, 255));
        EXPECT_EQ(level.getWallKind(), 50);
        EXPECT_EQ(level.getFloorKind(), 48);
        EXPECT_EQ(level.getTileConst(level.getEntrance()).foreground, 24);
        EXPECT_EQ(level.getTileConst(level.getExit()).foreground, 24);

        int const area = size * size;
        int const mushrooms = static_cast<int>(std::count_if(placed.items.begin(), placed.items.end(),
                                                             [](auto const& item) { return item.item == 317; }));
        EXPECT_LE(mushrooms, area / 40);
        EXPECT_LE(static_cast<int>(placed.spawned.size()), area / 10);
        for (auto const& [cell, id] : placed.spawned) EXPECT_TRUE(table.contains(id)) << id;

        int paths = 0, pools = 0, poison = 0;
        for (short x = 0; x < size; ++x) {
            for (short y = 0; y < size; ++y) {
                Tile const& tile = level.getTileXY(x, y);
                ASSERT_TRUE(tile.background == 48 || tile.background == 49 || tile.background == 50)
                    << int(tile.background);
                paths += tile.background != 50;
                pools += tile.background == 49;
                if (tile.foreground == 62) {
                    ++poison;
                    EXPECT_NE(tile.background, 50);
                }
            }
        }
        EXPECT_GT(paths, area / 4) << "paths grow through much of the swamp";
        EXPECT_GT(pools, 0);
        EXPECT_GT(poison, 0);
    };
    vorrak::testing::sweepLevels(swamp, {{10, 25}, {11, 25}, {50, 25}, {150, 5}}, 31, check);
}

TEST(ForgottenSwamp, RandomMonstersComeFromTheSwampTable) {
    auto& generator = vorrak::LevelGenerator::getGenerator(swamp);
    globalRandom.seed(1);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) seen.insert(*generator.randomMonster(static_cast<uint8_t>(i % 200)));
    EXPECT_EQ(seen.size(), 24u);
    EXPECT_TRUE(seen.contains(92) && seen.contains(322));
}

}  // namespace
