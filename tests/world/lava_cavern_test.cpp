// The lava cavern: every level passes the invariant checks at several depths,
// the same seed gives the same level, and the cavern keeps its own promises:
// a river of lava across the level with bridges no closer than four columns,
// the entrance in the upper left, the exit on the bottom row to the right,
// flames, altars and one lord of fire.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "creatures/monster_id.h"
#include "creatures/monster_profile.h"
#include "engine/random.h"
#include "special_generation.h"
#include "world/dungeon_kind.h"
#include "world/generator_lava_cavern.h"
#include "world/tile_rules.h"

namespace fg = vorrak::level::tiles::fg;

namespace bg = vorrak::level::tiles::bg;

using vorrak::LevelGenerator;
using vorrak::testing::generateKind;
using vorrak::testing::levelBytes;
using vorrak::testing::RecordingPopulator;

namespace {

bool isLava(uint8_t background) { return background >= bg::LAVA_1 && background <= bg::LAVA_4; }

::testing::AssertionResult checkCavern(Level const& level, RecordingPopulator const& placed) {
    std::ostringstream faults;
    int const d = level.getDepth();
    int const size = level.getSize();
    int const q = size / 4, h = q / 2, c = size / 2;
    if (size != d + 15) faults << "size " << size << "; ";
    if (level.getWallKind() != bg::RED_PEBBLE || level.getFloorKind() != bg::VOLCANIC_FLOOR) faults << "kinds; ";
    if (!(level.getAmbientLight() == vorrak::graphics::Colour(120, 80, 50))) faults << "light; ";
    auto const entrance = level.getEntrance();
    auto const exit = level.getExit();
    if (entrance.x > c - q || entrance.y > c - q) faults << "entrance not in the upper left; ";
    if (exit.y != size - 2 || exit.x < q + c + 1) faults << "exit not on the bottom right; ";
    if (level.getTileConst(entrance).foreground != fg::PORTAL_MAZEHOLD || level.getTileConst(exit).foreground != fg::PORTAL_MAZEHOLD) faults << "portals; ";

    // Every river cell is lava or bridge; a bridge spans the river and has
    // floor on both banks.
    int lastBridge = -100;
    for (int x = 1; x < size - 1; ++x) {
        bool const bridge = level.getTileXY(x, c).background == bg::FLOOR_MESH;
        for (int y = c - h + 1; y <= c + h - 1; ++y) {
            uint8_t const ground = level.getTileXY(x, y).background;
            if (bridge ? ground != bg::FLOOR_MESH : !isLava(ground)) faults << "river broken at (" << x << ", " << y << "); ";
        }
        if (!bridge) continue;
        if (x - lastBridge < 4) faults << "bridges at " << lastBridge << " and " << x << "; ";
        lastBridge = x;
    }
    int flames = 0, sanctums = 0, pentagrams = 0;
    for (auto const& column : level.getTiles()) {
        for (Tile const& t : column) {
            flames += t.foreground == fg::FLAMES_NORMAL;
            sanctums += t.foreground == fg::SANCTUM && t.state == 3;
            pentagrams += t.foreground == fg::PENTAGRAM && t.state == 3;
        }
    }
    if (flames > size * size / 8) faults << flames << " flames; ";
    if (flames == size * size / 8 && (sanctums != 1 || pentagrams != 1)) faults << "altars missing; ";
    if (flames < size * size / 8 && (sanctums != 0 || pentagrams != 0)) faults << "altars without flames; ";
    auto const lords = std::count(placed.monsterKinds.begin(), placed.monsterKinds.end(), vorrak::Creatures::MonsterID::LORD_OF_FIRE);
    if (lords > 1) faults << lords << " lords of fire; ";
    for (auto const& p : placed.monsters) {
        if (!level.isInBounds(p)) faults << "a monster on the border; ";
    }
    if (static_cast<int>(placed.bones.size()) > d) faults << "bones; ";
    if (faults.str().empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "depth " << d << ": " << faults.str();
}

}  // namespace

TEST(LavaCavern, EveryLevelPassesTheChecks) {
    int lords = 0, levels = 0, bridges = 0;
    auto const check = [&](Level& level, RecordingPopulator& placed, uint8_t, int) {
        ASSERT_TRUE(checkCavern(level, placed));
        lords += static_cast<int>(std::count(placed.monsterKinds.begin(), placed.monsterKinds.end(), vorrak::Creatures::MonsterID::LORD_OF_FIRE));
        ++levels;
        int const c = level.getSize() / 2;
        for (int x = 0; x < level.getSize(); ++x) bridges += level.getTileXY(x, c).background == bg::FLOOR_MESH;
    };
    vorrak::testing::sweepLevels(vorrak::dungeon::LAVA_CAVERN, {{1, 60}, {10, 60}, {50, 8}, {150, 8}}, 15485863, check);
    EXPECT_EQ(lords, levels) << "a lord of fire in every cavern with cells to spare";
    EXPECT_GT(bridges, levels) << "the maze meets both banks somewhere";
}

TEST(LavaCavern, ADepthOneCavern) {
    // Size 16: the entrance in [1, 4] x [1, 4], the river on rows 7 to 9, the
    // exit at x 13 or 14 on row 14.
    for (int seed = 0; seed < 30; ++seed) {
        RecordingPopulator placed;
        auto level = generateKind(vorrak::dungeon::LAVA_CAVERN, seed, 1, placed);
        ASSERT_EQ(level->getSize(), 16);
        EXPECT_LE(level->getEntrance().x, 4);
        EXPECT_LE(level->getEntrance().y, 4);
        EXPECT_TRUE(level->getExit().x == 13 || level->getExit().x == 14);
        EXPECT_EQ(level->getExit().y, 14);
        for (int x = 1; x < 15; ++x) {
            EXPECT_FALSE(isLava(level->getTileXY(x, 6).background));
            EXPECT_FALSE(isLava(level->getTileXY(x, 10).background));
            EXPECT_TRUE(isLava(level->getTileXY(x, 8).background) || level->getTileXY(x, 8).background == bg::FLOOR_MESH);
        }
    }
}

TEST(LavaCavern, ItCanBeLeftWithoutWadingThroughLava) {
    // The river cuts the maze, and a bridge lands wherever the maze met both
    // banks: in a part that need not hold the exit. About half the caverns
    // were left only across the lava, at 10 fire damage a step. A shallow
    // cavern may get no bridge at all (seeds 74 and 82 at depth 2): the way
    // out then lays its own over the river.
    auto const check = [](Level& level, RecordingPopulator&, uint8_t, int) {
        EXPECT_TRUE(vorrak::testing::exitReachable(level, TileFlag::LAVA));
    };
    vorrak::testing::sweepLevels(vorrak::dungeon::LAVA_CAVERN, {{2, 83}, {5, 40}, {10, 40}, {20, 20}, {60, 6}, {150, 2}},
                                 7717, check);
}

TEST(LavaCavern, WanderingMonstersAreFireCreatures) {
    vorrak::testing::loadGenerationTables();
    auto& cavern = LevelGenerator::getGenerator(vorrak::dungeon::LAVA_CAVERN);
    // Wandering monsters are fire creatures up to the depth, from level 0.
    for (uint8_t depth : {uint8_t(1), uint8_t(20), uint8_t(80)}) {
        globalRandom.seed(depth);
        auto const fromGenerator = cavern.randomMonster(depth);
        globalRandom.seed(depth);
        EXPECT_EQ(fromGenerator, vorrak::Creatures::randomMonsterId(0, depth, vorrak::Creatures::CreatureType::FIRE)) << int(depth);
    }
}

TEST(LavaCavern, TheRunningGamesPopulatorLaysRealThings) {
    vorrak::testing::sweepWithGamePopulator(vorrak::dungeon::LAVA_CAVERN, 20, 11, 4, [](Level& level) {
        std::vector<int> monsters;
        ASSERT_NO_FATAL_FAILURE(vorrak::testing::collectMonsterIds(level, monsters));
        EXPECT_EQ(std::count(monsters.begin(), monsters.end(), vorrak::Creatures::MonsterID::LORD_OF_FIRE), 1);
    });
}

// The cavern's chances, counts and tables measured over seeded levels. Depth
// 10 (side 25), 120 seeds (s * 7919 + 10): about 2,000 dead ends, 1,200 bones
// and 6,000 wandering monsters, so a 5 % band must lie within 3.5-6.5 % and a
// neighbour of half or twice its width falls outside; the counts are exact, at
// depths 10 and 30 (40 seeds at 30 for the crystals' share).
TEST(LavaCavern, RulesMeasuredOverSeededLevels) {
    using namespace vorrak::testing;
    loadGenerationTables();
    auto const [coins, chests, boulders, crystals, scrolls, deadEnds] = cavernDeadEnds();
    // Pits: (free cells when they are dug) / 20 + 1. The cells left free at the
    // end are those, less the pits, plus the side / 10 crystal cells taken
    // before (the recorder keeps items off the tiles).
    auto const pitsFollowTheFreeCells = [](Level& level, RecordingPopulator&) {
        long const pits = foregroundCells(level, fg::PIT_HOLE) + foregroundCells(level, fg::PIT_FLAMES);
        long const freeBefore = long(LevelGenerator::getFreePositions(level).size()) - level.getSize() / 10 + pits;
        return pits == freeBefore / 20 + 1;
    };
    auto const flames = [](Level& l, RecordingPopulator&) { return foregroundCells(l, fg::FLAMES_NORMAL) == l.getSize() * l.getSize() / 8; };
    auto const wanderers = [](Level& l, RecordingPopulator& p) { return long(p.randomSpawns.size()) == l.getSize() * l.getSize() / 12; };
    LevelCount const randomSpawns = [](Level&, RecordingPopulator& p) { return long(p.randomSpawns.size()); };
    std::vector<MeasuredRule> const rules{
        {"dead end: coins 1-50", 10, 120, shareOf(coins, deadEnds), 0.46, 0.54},
        {"dead end: chest 51-85", 10, 120, shareOf(chests, deadEnds), 0.31, 0.39},
        {"dead end: boulder 86-90", 10, 120, shareOf(boulders, deadEnds), 0.035, 0.065},
        {"dead end: crystal 91-95", 10, 120, shareOf(crystals, deadEnds), 0.035, 0.065},
        {"dead end: scroll 96-100", 10, 120, shareOf(scrolls, deadEnds), 0.035, 0.065},
        {"dead-end chests by depth, mimics allowed", 10, 120,
         breaches([](Level&, RecordingPopulator& p) { return chestsWhere(p, [](auto const& c) { return !c.allowMimic || c.kind || c.content; }) == 0; }),
         0, 0},
        {"a bone hides a lurker above 74", 10, 120,
         shareOf([](Level& l, RecordingPopulator& p) { return lurkingBones(l, p); }, [](Level&, RecordingPopulator& p) { return long(p.bones.size()); }),
         0.22, 0.30},
        {"depth bones", 10, 120, breaches([](Level&, RecordingPopulator& p) { return p.bones.size() == 10; }), 0, 0},
        {"depth bones", 30, 10, breaches([](Level&, RecordingPopulator& p) { return p.bones.size() == 30; }), 0, 0},
        {"side^2 / 8 flames", 10, 120, breaches(flames), 0, 0},
        {"side^2 / 8 flames", 30, 10, breaches(flames), 0, 0},
        {"a sanctum and a pentagram", 10, 120,
         breaches([](Level& l, RecordingPopulator&) { return foregroundCells(l, fg::SANCTUM) == 1 && foregroundCells(l, fg::PENTAGRAM) == 1; }), 0, 0},
        // Side 45: four crystals on the open floor (side / 12 would lay three),
        // so the dead ends' share comes out right only with side / 10 taken off.
        {"dead end: crystal 91-95, side / 10 more on the floor", 30, 40, shareOf(crystals, deadEnds), 0.04, 0.06},
        {"free / 20 + 1 pits", 10, 120, breaches(pitsFollowTheFreeCells), 0, 0},
        {"free / 20 + 1 pits", 30, 10, breaches(pitsFollowTheFreeCells), 0, 0},
        {"half the pits are holes", 10, 120,
         shareOf([](Level& l, RecordingPopulator&) { return foregroundCells(l, fg::PIT_HOLE); },
                 [](Level& l, RecordingPopulator&) { return foregroundCells(l, fg::PIT_HOLE) + foregroundCells(l, fg::PIT_FLAMES); }),
         0.45, 0.55},
        {"one lord of fire", 10, 120,
         breaches([](Level&, RecordingPopulator& p) { return singleSpawnsWhere(p, [](auto id) { return id == vorrak::Creatures::MonsterID::LORD_OF_FIRE; }) == 1; }), 0, 0},
        {"side^2 / 12 wandering monsters", 10, 120, breaches(wanderers), 0, 0},
        {"side^2 / 12 wandering monsters", 30, 10, breaches(wanderers), 0, 0},
        {"wandering monsters are fire creatures", 10, 120,
         shareOf([](Level&, RecordingPopulator& p) { return randomSpawnsWhere(p, [](auto id) { return inMonsterList(id, vorrak::Creatures::CreatureType::FIRE); }); }, randomSpawns),
         1, 1},
        // Levels 0 to the depth: none above it, and a fair share in its upper half.
        {"wandering monsters up to the depth", 10, 120,
         shareOf([](Level&, RecordingPopulator& p) { return randomSpawnsWhere(p, [](auto id) { return monsterLevel(id) > 10; }); }, randomSpawns),
         0, 0},
        {"wandering monsters reach the depth", 10, 120,
         shareOf([](Level&, RecordingPopulator& p) { return randomSpawnsWhere(p, [](auto id) { return monsterLevel(id) > 5; }); }, randomSpawns),
         0.2, 1},
    };
    checkMeasuredRules(vorrak::dungeon::LAVA_CAVERN, 7919, rules);
}
