// The demi-plane: reproducible, a ragged diamond of floor in a wrapping grid
// of 30, one portal for entrance and exit, nothing laid inside a hidden room.
#include <gtest/gtest.h>

#include <cstdlib>

#include "special_generation.h"
#include "world/generator_demi_plane.h"

using vorrak::testing::generateKind;
using vorrak::testing::levelBytes;
using vorrak::testing::RecordingPopulator;

namespace {

constexpr uint8_t demiPlane = 15;

TEST(DemiPlane, EveryLevelIsARaggedPatchWithOnePortal) {
    int rooms = 0, monsterLevels = 0, levels = 0;
    auto const check = [&](Level& level, RecordingPopulator& placed, uint8_t, int) {
        ++levels;
        ASSERT_EQ(level.getSize(), 30);
        EXPECT_TRUE(level.isWrapping());
        EXPECT_TRUE(level.getAmbientLight() == vorrak::graphics::Colour(20, 20, 20));
        EXPECT_EQ(level.getWallKind(), 92);
        EXPECT_EQ(level.getFloorKind(), 93);
        auto const portal = level.getEntrance();
        EXPECT_EQ(level.getExit(), portal);
        ASSERT_TRUE(level.isInGrid(portal.x, portal.y));
        Tile const& portalTile = level.getTileConst(portal);
        EXPECT_EQ(portalTile.foreground, 24);
        EXPECT_TRUE(portalTile.isWalkable());
        EXPECT_FALSE(placed.occupiedCells().contains({portal.x, portal.y}));

        bool room = false;
        for (int x = 0; x < 30; ++x) {
            for (int y = 0; y < 30; ++y) {
                int dx = std::abs(15 - x), dy = std::abs(15 - y);
                if (dx > 15) dx = 30 - dx;
                if (dy > 15) dy = 30 - dy;
                Tile const& tile = level.getTileXY(x, y);
                room = room || tile.hasFlag(TileFlag::UNKNOWN_ROOM);
                if (dx + dy >= 16) {
                    EXPECT_EQ(tile.background, 92) << x << ", " << y;
                }
                if (dx + dy <= 10 && !tile.hasFlag(TileFlag::UNKNOWN_ROOM)) {
                    EXPECT_TRUE(tile.background >= 93 && tile.background <= 96) << x << ", " << y;
                }
                if (tile.foreground == 44) {
                    // A crystal formation: its upper half right above it (or
                    // the portal, laid back over it).
                    uint8_t const above = level.getTileXY(x, (y + 29) % 30).foreground;
                    EXPECT_TRUE(above == 43 || above == 24) << x << ", " << y;
                }
            }
        }
        rooms += room;
        for (auto const& [x, y] : placed.occupiedCells())
            EXPECT_FALSE(level.getTileXY(x, y).hasFlag(TileFlag::UNKNOWN_ROOM)) << x << ", " << y;
        EXPECT_TRUE(placed.monstersAsked == 0 || placed.monstersAsked == 10);
        monsterLevels += placed.monstersAsked == 10;
    };
    // One portal is entrance and exit at once: the checks above stand in for
    // the shared invariants.
    vorrak::testing::sweepLevels(demiPlane, {{10, 40}, {50, 40}, {150, 40}}, 31, check,
                                 vorrak::testing::Invariants::leftToTheKind);
    // About a quarter of the planes hold a room, about a third wait with demons.
    EXPECT_GT(rooms, levels / 10);
    EXPECT_LT(rooms, levels / 2);
    EXPECT_GT(monsterLevels, levels / 7);
    EXPECT_LT(monsterLevels, levels / 2);
}

TEST(DemiPlane, RandomMonstersComeFromTheStandardTable) {
    vorrak::testing::monstersMatchStandardList(demiPlane, 60, 6);
}

}  // namespace
