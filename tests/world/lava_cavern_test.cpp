// The lava cavern: every level passes the invariant checks at several depths,
// the same seed gives the same level, and the cavern keeps its own promises:
// a river of lava across the level with bridges no closer than four columns,
// the entrance in the upper left, the exit on the bottom row to the right,
// flames, altars and one lord of fire.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "creatures/monster_profile.h"
#include "engine/random.h"
#include "special_generation.h"
#include "world/generator_lava_cavern.h"

using vorrak::LevelGenerator;
using vorrak::testing::generateKind;
using vorrak::testing::levelBytes;
using vorrak::testing::RecordingPopulator;

namespace {

constexpr uint8_t kind = 5;

bool isLava(uint8_t background) { return background >= 98 && background <= 101; }

::testing::AssertionResult checkCavern(Level const& level, RecordingPopulator const& placed) {
    std::ostringstream faults;
    int const d = level.getDepth();
    int const size = level.getSize();
    int const q = size / 4, h = q / 2, c = size / 2;
    if (size != d + 15) faults << "size " << size << "; ";
    if (level.getWallKind() != 54 || level.getFloorKind() != 53) faults << "kinds; ";
    if (!(level.getAmbientLight() == vorrak::graphics::Colour(120, 80, 50))) faults << "light; ";
    auto const entrance = level.getEntrance();
    auto const exit = level.getExit();
    if (entrance.x > c - q || entrance.y > c - q) faults << "entrance not in the upper left; ";
    if (exit.y != size - 2 || exit.x < q + c + 1) faults << "exit not on the bottom right; ";
    if (level.getTileConst(entrance).foreground != 24 || level.getTileConst(exit).foreground != 24) faults << "portals; ";

    // Every river cell is lava or bridge; a bridge spans the river and has
    // floor on both banks.
    int lastBridge = -100;
    for (int x = 1; x < size - 1; ++x) {
        bool const bridge = level.getTileXY(x, c).background == 24;
        for (int y = c - h + 1; y <= c + h - 1; ++y) {
            uint8_t const bg = level.getTileXY(x, y).background;
            if (bridge ? bg != 24 : !isLava(bg)) faults << "river broken at (" << x << ", " << y << "); ";
        }
        if (!bridge) continue;
        if (x - lastBridge < 4) faults << "bridges at " << lastBridge << " and " << x << "; ";
        lastBridge = x;
    }
    int flames = 0, sanctums = 0, pentagrams = 0;
    for (auto const& column : level.getTiles()) {
        for (Tile const& t : column) {
            flames += t.foreground == 74;
            sanctums += t.foreground == 51 && t.state == 3;
            pentagrams += t.foreground == 52 && t.state == 3;
        }
    }
    if (flames > size * size / 8) faults << flames << " flames; ";
    if (flames == size * size / 8 && (sanctums != 1 || pentagrams != 1)) faults << "altars missing; ";
    if (flames < size * size / 8 && (sanctums != 0 || pentagrams != 0)) faults << "altars without flames; ";
    auto const lords = std::count(placed.monsterKinds.begin(), placed.monsterKinds.end(), 328);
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
        lords += static_cast<int>(std::count(placed.monsterKinds.begin(), placed.monsterKinds.end(), 328));
        ++levels;
        int const c = level.getSize() / 2;
        for (int x = 0; x < level.getSize(); ++x) bridges += level.getTileXY(x, c).background == 24;
    };
    vorrak::testing::sweepLevels(kind, {{1, 60}, {10, 60}, {50, 8}, {150, 8}}, 15485863, check);
    EXPECT_EQ(lords, levels) << "a lord of fire in every cavern with cells to spare";
    EXPECT_GT(bridges, levels) << "the maze meets both banks somewhere";
}

TEST(LavaCavern, ADepthOneCavern) {
    // Size 16: the entrance in [1, 4] x [1, 4], the river on rows 7 to 9, the
    // exit at x 13 or 14 on row 14.
    for (int seed = 0; seed < 30; ++seed) {
        RecordingPopulator placed;
        auto level = generateKind(kind, seed, 1, placed);
        ASSERT_EQ(level->getSize(), 16);
        EXPECT_LE(level->getEntrance().x, 4);
        EXPECT_LE(level->getEntrance().y, 4);
        EXPECT_TRUE(level->getExit().x == 13 || level->getExit().x == 14);
        EXPECT_EQ(level->getExit().y, 14);
        for (int x = 1; x < 15; ++x) {
            EXPECT_FALSE(isLava(level->getTileXY(x, 6).background));
            EXPECT_FALSE(isLava(level->getTileXY(x, 10).background));
            EXPECT_TRUE(isLava(level->getTileXY(x, 8).background) || level->getTileXY(x, 8).background == 24);
        }
    }
}

TEST(LavaCavern, WanderingMonstersAreFireCreatures) {
    vorrak::testing::loadGenerationTables();
    auto& cavern = LevelGenerator::getGenerator(kind);
    // Wandering monsters are fire creatures up to the depth, from level 0.
    for (uint8_t depth : {uint8_t(1), uint8_t(20), uint8_t(80)}) {
        globalRandom.seed(depth);
        auto const fromGenerator = cavern.randomMonster(depth);
        globalRandom.seed(depth);
        EXPECT_EQ(fromGenerator, vorrak::Creatures::randomMonsterId(0, depth, 16)) << int(depth);
    }
}

TEST(LavaCavern, TheRunningGamesPopulatorLaysRealThings) {
    vorrak::testing::sweepWithGamePopulator(kind, 20, 11, 4, [](Level& level) {
        std::vector<int> monsters;
        ASSERT_NO_FATAL_FAILURE(vorrak::testing::collectMonsterIds(level, monsters));
        EXPECT_EQ(std::count(monsters.begin(), monsters.end(), 328), 1);
    });
}
