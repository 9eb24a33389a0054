// The islands: the same seed gives the same level, every level passes the
// invariant checks, the islands keep to their blocks, lurkers hide in the water
// and the exit is the bare island tile farthest from the entrance.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>

#include "creatures/monster_profile.h"
#include "engine/random.h"
#include "special_generation.h"
#include "world/dungeon_kind.h"
#include "world/generator_archpielgo.h"
#include "world/tile_rules.h"

namespace fg = vorrak::level::tiles::fg;

namespace bg = vorrak::level::tiles::bg;

using vorrak::LevelGenerator;
using vorrak::testing::generateKind;
using vorrak::testing::levelBytes;
using vorrak::testing::RecordingPopulator;

namespace {

bool isLand(uint8_t background) { return background >= bg::ISLAND_GRASS && background <= bg::WATER_EDGE_NW; }

::testing::AssertionResult checkArchpielgo(Level const& level, RecordingPopulator const& placed) {
    std::ostringstream faults;
    int const d = level.getDepth();
    int const size = level.getSize();
    if (size != std::max(32, d + 9)) faults << "size " << size << "; ";
    if (!level.isWrapping()) faults << "not wrapping; ";
    if (!(level.getAmbientLight() == vorrak::graphics::Colour(255, 255, 255))) faults << "light; ";
    if (level.getWallKind() != bg::WATER || level.getFloorKind() != bg::WATER) faults << "kinds; ";
    int const n = size / 8;
    int islands = 0;
    std::map<uint8_t, int> foregrounds;
    for (int x = 0; x < size; ++x) {
        for (int y = 0; y < size; ++y) {
            Tile const& t = level.getTileXY(x, y);
            ++foregrounds[t.foreground];
            if (t.background != bg::WATER && !isLand(t.background)) faults << "foreign background; ";
            if (isLand(t.background) && (x >= n * 8 || y >= n * 8)) faults << "land outside the grid; ";
            if (t.background == bg::WATER_EDGE_NW) {
                ++islands;
                // An island stays inside its block: its far corner is in the same block.
                bool closed = false;
                for (int w = 3; w <= 5 && x + w < size; ++w) closed |= level.getTileXY(x + w, y).background == bg::WATER_EDGE_NE && (x + w) / 8 == x / 8;
                if (!closed) faults << "island row at (" << x << ", " << y << "); ";
            }
            if (t.foreground == fg::WATER_LURKER) {
                // A lurker in the sea holds a monster of the water list.
                auto const& water = vorrak::Creatures::RandomMonsterLists[vorrak::Creatures::CreatureType::WATER];
                uint16_t const id = uint16_t(t.state | t.data1 << 8);
                if (t.background != bg::WATER || std::find(water.begin(), water.end(), id) == water.end()) faults << "bad lurker; ";
            }
        }
    }
    if (islands != n * n - n * n / 3) faults << islands << " islands; ";
    if (foregrounds[fg::PORTAL_MAZEHOLD] != 2) faults << foregrounds[fg::PORTAL_MAZEHOLD] << " portals; ";
    if (!isLand(level.getTileConst(level.getEntrance()).background)) faults << "entrance in the sea; ";
    // The cell lists skip the two outermost rings: the entrance and every
    // lurker lie inside them.
    auto const inner = [&](int x, int y) { return x >= 2 && y >= 2 && x <= size - 3 && y <= size - 3; };
    if (!inner(level.getEntrance().x, level.getEntrance().y)) faults << "entrance on the rim; ";
    for (int x = 0; x < size; ++x)
        for (int y = 0; y < size; ++y)
            if (level.getTileXY(x, y).foreground == fg::WATER_LURKER && !inner(x, y)) faults << "lurker on the rim; ";
    if (level.getTileConst(level.getExit()).background != bg::ISLAND_GRASS) faults << "exit off the island grass; ";
    if (placed.monstersAsked != 0) faults << "random spawns; ";
    if (faults.str().empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "depth " << d << ": " << faults.str();
}

}  // namespace

TEST(Archpielgo, EveryLevelPassesTheChecks) {
    vorrak::testing::loadGenerationTables();  // lurkers need the monster lists, whatever ran before
    auto const check = [](Level& level, RecordingPopulator& placed, uint8_t, int) {
        ASSERT_TRUE(checkArchpielgo(level, placed));
    };
    vorrak::testing::sweepLevels(vorrak::dungeon::ARCHPIELGO, {{1, 80}, {31, 40}, {50, 15}, {150, 3}}, 3571, check);
}

TEST(Archpielgo, TheExitIsNeverATileClosedInByBushesAndHuts) {
    vorrak::testing::loadTileKinds();
    Level level(1, vorrak::dungeon::ARCHPIELGO, 32, 5);
    LevelGenerator::setWrapping(level, true);
    LevelGenerator::fillBackground(level, bg::WATER);
    for (short x = 2; x <= 14; ++x)
        for (short y = 2; y <= 4; ++y) level.getTileXY(x, y).background = bg::ISLAND_GRASS;
    level.getTileXY(13, 2).background = bg::WATER;
    level.getTileXY(13, 4).background = bg::WATER;
    Position2D<short> const entrance{2, 3};
    // The farthest tile (14, 3) is ringed by bushes and a hut ...
    level.getTileXY(13, 3).foreground = fg::BUSH;
    level.getTileXY(14, 2).foreground = fg::BUSH;
    level.getTileXY(14, 4).foreground = fg::HUT;
    level.getTileXY(15, 3).foreground = fg::BUSH;
    // ... so the exit is the farthest tile that can be walked to; of the two
    // tied at distance 11 the first in scan order.
    EXPECT_EQ(vorrak::Archpielgo::farthestIslandTile(level, entrance), Position2D<short>(12, 2));
    level.getTileXY(15, 3).foreground = fg::EMPTY;  // open to the sea
    EXPECT_EQ(vorrak::Archpielgo::farthestIslandTile(level, entrance), Position2D<short>(14, 3));
}

TEST(Archpielgo, TheExitIsTheFarthestTileAroundTheEdges) {
    vorrak::testing::loadTileKinds();
    Level level(1, vorrak::dungeon::ARCHPIELGO, 32, 5);
    LevelGenerator::setWrapping(level, true);
    LevelGenerator::fillBackground(level, bg::WATER);
    for (short x : {short(14), short(18), short(19), short(28)}) level.getTileXY(x, 3).background = bg::ISLAND_GRASS;
    // From (2, 3) the sea wraps: (28, 3) lies 6 tiles away across the edge,
    // (19, 3) 15 and (14, 3) 12; (18, 3), 16 either way, is the farthest.
    EXPECT_EQ(vorrak::Archpielgo::farthestIslandTile(level, {2, 3}), Position2D<short>(18, 3));
}

TEST(Archpielgo, WithoutWaterMonstersNothingLurks) {
    RecordingPopulator placed;
    placed.answerAsAsked = false;
    placed.monsterAnswer = std::nullopt;
    auto level = generateKind(vorrak::dungeon::ARCHPIELGO, 9, 10, placed);
    for (auto const& column : level->getTiles())
        for (Tile const& t : column) EXPECT_NE(t.foreground, fg::WATER_LURKER);
    EXPECT_TRUE(placed.monsters.empty());
}

// The islands' chances measured over seeded levels: depth 30 (side 39), 120
// seeds (s * 7901 + 30), for 3,600 sunken treasures, 15,000 monsters and
// 2,400 island features, so each band must lie within bounds that a neighbour
// of half or twice its width (or 10 points off a wide one) misses.
TEST(Archpielgo, RulesMeasuredOverSeededLevels) {
    using namespace vorrak::testing;
    using P = Position2D<short>;
    loadGenerationTables();
    auto const water = [](Level& l, P const& p) { return l.getTile(p).background == bg::WATER; };
    LevelCount const sunkenChests = [=](Level& l, RecordingPopulator& p) { return chestsWhere(p, [&](auto const& c) { return water(l, c.position) && !c.kind; }); };
    LevelCount const greenChests = [=](Level& l, RecordingPopulator& p) { return chestsWhere(p, [&](auto const& c) { return water(l, c.position) && c.kind == fg::GREEN_CHEST_OPEN; }); };
    LevelCount const sunkenBones = [=](Level& l, RecordingPopulator& p) {
        return long(std::count_if(p.bones.begin(), p.bones.end(), [&](auto const& b) { return water(l, b) && l.getTile(b).state == 0; }));
    };
    LevelCount const sunkenCoins = [=](Level& l, RecordingPopulator& p) { return placedWhere(p, [&](auto const& i) { return i.item == 0 && water(l, i.position); }); };
    LevelCount const sunken = [=](Level& l, RecordingPopulator& p) {
        return sunkenChests(l, p) + greenChests(l, p) + sunkenBones(l, p) + sunkenCoins(l, p);
    };
    // The sea's cells are handed out shuffled: sunken treasure lies all over
    // it, not only in its last columns.
    LevelCount const sunkenInTheLastColumns = [=](Level& l, RecordingPopulator& p) {
        auto const last = [&](P const& c) { return water(l, c) && c.x >= l.getSize() - 6; };
        return chestsWhere(p, [&](auto const& c) { return last(c.position); }) + placedWhere(p, [&](auto const& i) { return i.item == 0 && last(i.position); }) +
               long(std::count_if(p.bones.begin(), p.bones.end(), last));
    };
    // Every monster the level holds: spawned, or hidden as a water lurker.
    LevelCount const lurkers = [](Level& l, RecordingPopulator&) { return foregroundCells(l, fg::WATER_LURKER); };
    LevelCount const onLand = [=](Level& l, RecordingPopulator& p) {
        return long(std::count_if(p.spawned.begin(), p.spawned.end(), [&](auto const& s) { return !water(l, s.first); }));
    };
    LevelCount const inWater = [=](Level& l, RecordingPopulator& p) { return long(p.spawned.size()) - onLand(l, p) + lurkers(l, p); };
    LevelCount const monsters = [=](Level& l, RecordingPopulator& p) { return onLand(l, p) + inWater(l, p); };
    // The features of the islands, k = U(0, 4) to an island: what they leave
    // on land (the 7 % of nothing leaves no trace, so each share is of 93).
    auto const land = [](Level& l, P const& p) { return l.getTile(p).background != bg::WATER; };
    LevelCount const landChests = [=](Level& l, RecordingPopulator& p) { return chestsWhere(p, [&](auto const& c) { return land(l, c.position); }); };
    LevelCount const landBones = [=](Level& l, RecordingPopulator& p) {
        return long(std::count_if(p.bones.begin(), p.bones.end(), [&](auto const& b) { return land(l, b); }));
    };
    LevelCount const landLurkers = [=](Level& l, RecordingPopulator& p) {
        return long(std::count_if(p.bones.begin(), p.bones.end(), [&](auto const& b) { return land(l, b) && l.getTile(b).state != 0; }));
    };
    LevelCount const landCoins = [=](Level& l, RecordingPopulator& p) { return placedWhere(p, [&](auto const& i) { return i.item == 0 && land(l, i.position); }); };
    auto const mimicsOf = [](std::vector<uint8_t> kinds) -> LevelCount {
        return [=](Level& l, RecordingPopulator&) {
            long n = 0;
            for (auto const& column : l.getTiles())
                for (Tile const& t : column)
                    n += t.background != bg::WATER && t.state == 1 && std::count(kinds.begin(), kinds.end(), t.foreground) > 0;
            return n;
        };
    };
    LevelCount const mimics = mimicsOf({fg::CHEST, fg::BLUE_CHEST_OPEN});
    auto const cells = [](uint8_t foreground) -> LevelCount { return [=](Level& l, RecordingPopulator&) { return foregroundCells(l, foreground); }; };
    LevelCount const features = [=](Level& l, RecordingPopulator& p) {
        return landChests(l, p) + cells(fg::ROCK_PILE)(l, p) + landBones(l, p) + cells(fg::BUSH)(l, p) + cells(fg::CAMPFIRE)(l, p) + landCoins(l, p) +
               cells(fg::HUT)(l, p) + mimics(l, p);
    };
    LevelCount const islands = [](Level& l, RecordingPopulator&) { return backgroundCells(l, bg::WATER_EDGE_NW); };
    std::vector<MeasuredRule> const rules{
        {"sunken: a chest 1-15", 30, 120, shareOf(sunkenChests, sunken), 0.12, 0.18},
        {"sunken: a green chest 16-20", 30, 120, shareOf(greenChests, sunken), 0.033, 0.07},
        {"sunken: bones 21-60", 30, 120, shareOf(sunkenBones, sunken), 0.36, 0.44},
        {"sunken: coins 61-100", 30, 120, shareOf(sunkenCoins, sunken), 0.36, 0.44},
        {"sunken treasure lies all over the sea", 30, 120, shareOf(sunkenInTheLastColumns, sunken), 0.09, 0.21},
        {"depth sunken treasures", 30, 120, breaches([=](Level& l, RecordingPopulator& p) { return sunken(l, p) == 30; }), 0, 0},
        {"a monster on land at 15 or less", 30, 120, shareOf(onLand, monsters), 0.125, 0.175},
        {"a water monster lurks at 90 or less", 30, 120, shareOf(lurkers, inWater), 0.87, 0.93},
        {"side^2 / 12 monsters", 30, 120,
         breaches([=](Level& l, RecordingPopulator& p) { return monsters(l, p) == long(l.getSize()) * l.getSize() / 12; }), 0, 0},
        {"island: two features on average, U(0, 4), 93 % seen", 30, 120, shareOf(features, islands), 1.7, 2.0},
        {"island feature: a chest 1-10", 30, 120, shareOf(landChests, features), 0.08, 0.14},
        {"island feature: a rock pile 11-18", 30, 120, shareOf(cells(fg::ROCK_PILE), features), 0.06, 0.115},
        {"island feature: bones 26-40", 30, 120, shareOf(landBones, features), 0.13, 0.20},
        {"island feature: a bush 41-65", 30, 120, shareOf(cells(fg::BUSH), features), 0.23, 0.31},
        {"island feature: a campfire 66-73", 30, 120, shareOf(cells(fg::CAMPFIRE), features), 0.06, 0.115},
        {"island feature: coins 74-85", 30, 120, shareOf(landCoins, features), 0.10, 0.16},
        {"island feature: a hut 86-92", 30, 120, shareOf(cells(fg::HUT), features), 0.05, 0.10},
        {"island feature: a mimic 93-100", 30, 120, shareOf(mimics, features), 0.06, 0.115},
        {"island bones hide a lurker at 19 or less", 30, 120, shareOf(landLurkers, landBones), 0.14, 0.25},
        {"a mimic is blue on a fair coin", 30, 120, shareOf(mimicsOf({fg::BLUE_CHEST_OPEN}), mimics), 0.38, 0.62},
    };
    checkMeasuredRules(vorrak::dungeon::ARCHPIELGO, 7901, rules);
}
