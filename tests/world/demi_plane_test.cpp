// The demi-plane: reproducible, a ragged diamond of floor in a wrapping grid
// of 30 whose every floor cell reaches the one portal for entrance and exit,
// nothing laid inside a hidden room.
#include <gtest/gtest.h>

#include <cstdlib>

#include "special_generation.h"
#include "world/dungeon_kind.h"
#include "world/generator_demi_plane.h"
#include "world/tile_rules.h"

namespace fg = vorrak::level::tiles::fg;

namespace bg = vorrak::level::tiles::bg;

using vorrak::testing::generateKind;
using vorrak::testing::levelBytes;
using vorrak::testing::RecordingPopulator;

namespace {

TEST(DemiPlane, EveryLevelIsARaggedPatchWithOnePortal) {
    int rooms = 0, monsterLevels = 0, levels = 0, formations = 0;
    auto const check = [&](Level& level, RecordingPopulator& placed, uint8_t, int) {
        ++levels;
        ASSERT_EQ(level.getSize(), 30);
        EXPECT_TRUE(level.isWrapping());
        EXPECT_TRUE(level.getAmbientLight() == vorrak::graphics::Colour(20, 20, 20));
        EXPECT_EQ(level.getWallKind(), bg::DIMENSION_EDGE);
        EXPECT_EQ(level.getFloorKind(), bg::DIMENSION_FLOOR_1);
        auto const portal = level.getEntrance();
        EXPECT_EQ(level.getExit(), portal);
        ASSERT_TRUE(level.isInGrid(portal.x, portal.y));
        Tile const& portalTile = level.getTileConst(portal);
        EXPECT_EQ(portalTile.foreground, fg::PORTAL_MAZEHOLD);
        EXPECT_TRUE(portalTile.isWalkable());
        EXPECT_FALSE(placed.occupiedCells().contains({portal.x, portal.y}));
        // Neither the frayed rim nor a crystal formation closes in floor:
        // wherever a hero stands or is sent on the plane, the portal is a walk
        // away.
        auto const cut = vorrak::testing::cellsCutOffFrom(level, portal);
        EXPECT_TRUE(cut.empty()) << cut.size() << " cells walled off from the portal, the first at " << cut.front().x
                                 << ", " << cut.front().y;

        bool room = false;
        for (int x = 0; x < 30; ++x) {
            for (int y = 0; y < 30; ++y) {
                int dx = std::abs(15 - x), dy = std::abs(15 - y);
                if (dx > 15) dx = 30 - dx;
                if (dy > 15) dy = 30 - dy;
                Tile const& tile = level.getTileXY(x, y);
                room = room || tile.hasFlag(TileFlag::UNKNOWN_ROOM);
                if (dx + dy >= 16) {
                    EXPECT_EQ(tile.background, bg::DIMENSION_EDGE) << x << ", " << y;
                }
                if (dx + dy <= 10 && !tile.hasFlag(TileFlag::UNKNOWN_ROOM)) {
                    EXPECT_TRUE(tile.background >= bg::DIMENSION_FLOOR_1 && tile.background <= bg::DIMENSION_FLOOR_4) << x << ", " << y;
                }
                if (tile.foreground == fg::CRYSTAL_BOTTOM) {
                    ++formations;
                    // A crystal formation: its upper half right above it (or
                    // the portal, laid back over it).
                    uint8_t const above = level.getTileXY(x, (y + 29) % 30).foreground;
                    EXPECT_TRUE(above == fg::CRYSTAL_TOP || above == fg::PORTAL_MAZEHOLD) << x << ", " << y;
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
    vorrak::testing::sweepLevels(vorrak::dungeon::DEMI_PLANE, {{10, 40}, {50, 40}, {150, 40}}, 31, check,
                                 vorrak::testing::Invariants::leftToTheKind);
    // Most of the six formation tries stand: only a cell under the edge or a
    // room, or a pair that would close in floor, is passed over.
    EXPECT_GT(formations, levels * 3);
    // About a quarter of the planes hold a room, about a third wait with demons.
    EXPECT_GT(rooms, levels / 10);
    EXPECT_LT(rooms, levels / 2);
    EXPECT_GT(monsterLevels, levels / 7);
    EXPECT_LT(monsterLevels, levels / 2);
}

TEST(DemiPlane, RandomMonstersComeFromTheStandardTable) {
    vorrak::testing::monstersMatchStandardList(vorrak::dungeon::DEMI_PLANE, 60, vorrak::Creatures::CreatureType::DEMON);
}

}  // namespace

// The plane's chances measured over seeded levels at depth 20 (seeds
// s * 7901 + 20); each chance is one roll a level. The chests, 2,000 levels:
// each chance within 2.5 points, so that two chances 5 points apart cannot
// trade places. The hazards and the demons, 400 levels: within 6 points, so
// that a neighbour 10 points away falls outside; the varied floor, drawn for
// every cell of the patch, within about 2 points.
TEST(DemiPlane, RulesMeasuredOverSeededLevels) {
    using namespace vorrak::testing;
    loadGenerationTables();
    auto const chestOf = [](uint8_t kind) {
        return breaches([=](Level&, RecordingPopulator& p) { return chestsWhere(p, [=](auto const& c) { return c.kind == kind && c.allowMimic; }) == 0; });
    };
    auto const hazard = [](std::vector<uint8_t> kinds) {
        return breaches([=](Level& l, RecordingPopulator&) {
            long n = 0;
            for (uint8_t k : kinds) n += foregroundCells(l, k);
            return n == 0;
        });
    };
    // The patch's floors: the first dimension floor, or one of the other three (a
    // room may lay its own).
    auto const backgroundCells = [](Level const& l, uint8_t low, uint8_t high) {
        long n = 0;
        for (auto const& column : l.getTiles())
            for (Tile const& t : column) n += t.background >= low && t.background <= high;
        return n;
    };
    std::vector<MeasuredRule> const rules{
        {"a chest at 50 or less", 20, 2000, chestOf(fg::CHEST), 0.475, 0.525},
        {"a locked blue chest at 25 or less", 20, 2000, chestOf(fg::BLUE_CHEST_LOCKED), 0.225, 0.275},
        {"an open blue chest at 20 or less", 20, 2000, chestOf(fg::BLUE_CHEST_OPEN), 0.177, 0.223},
        {"a locked green chest at 15 or less", 20, 2000, chestOf(fg::GREEN_CHEST_LOCKED), 0.127, 0.173},
        {"flames at 49 or less", 20, 400, hazard({fg::FLAMES_SMALL, fg::FLAMES_NORMAL, fg::FLAMES_LARGE}), 0.42, 0.56},
        {"ice blocks at 49 or less", 20, 400, hazard({fg::ICE_BLOCK}), 0.42, 0.56},
        {"holes at 49 or less", 20, 400, hazard({fg::PIT_HOLE}), 0.42, 0.56},
        {"poison at 49 or less", 20, 400, hazard({fg::POISON}), 0.42, 0.56},
        {"arcane pools at 49 or less", 20, 400, hazard({fg::PIT_ARCANE_POOL}), 0.42, 0.56},
        {"wisps at 49 or less", 20, 400,
         hazard({fg::WISP_LIGHT_BLUE, fg::WISP_LIGHT_GREEN, fg::WISP_LIGHT_PURPLE, fg::WISP_LIGHT_RED, fg::WISP_LIGHT_YELLOW}),
         0.42, 0.56},
        {"boulders at 49 or less", 20, 400, hazard({fg::BOULDER}), 0.42, 0.56},
        {"three bones at 49 or less", 20, 400, breaches([](Level&, RecordingPopulator& p) { return p.bones.size() == 3; }), 0.42, 0.56},
        {"a floor cell of the patch varies at 24 or less", 20, 400,
         shareOf([=](Level& l, RecordingPopulator&) { return backgroundCells(l, bg::DIMENSION_FLOOR_2, bg::DIMENSION_FLOOR_4); },
                 [=](Level& l, RecordingPopulator&) { return backgroundCells(l, bg::DIMENSION_FLOOR_1, bg::DIMENSION_FLOOR_4); }),
         0.215, 0.26},
        {"ten demons at 32 or less", 20, 400,
         breaches([](Level&, RecordingPopulator& p) { return p.randomSpawns.size() == 10; }), 0.62, 0.74},
        {"only demons", 20, 400,
         breaches([](Level&, RecordingPopulator& p) {
             return std::all_of(p.randomSpawns.begin(), p.randomSpawns.end(), [](auto const& s) { return s.list == vorrak::Creatures::CreatureType::DEMON && s.id && inMonsterList(*s.id, vorrak::Creatures::CreatureType::DEMON); });
         }),
         0, 0},
    };
    checkMeasuredRules(vorrak::dungeon::DEMI_PLANE, 7901, rules);
}
