// The ice cavern: every level passes the invariant checks at several depths,
// the same seed gives the same level, and the cavern keeps its own promises:
// ice walls on snow, ice blocks standing on snow, altars with three uses,
// holes, and cold-dwelling monsters only.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "engine/random.h"
#include "special_generation.h"
#include "world/generator_ice_cavern.h"

using vorrak::LevelGenerator;
using vorrak::testing::generateKind;
using vorrak::testing::levelBytes;
using vorrak::testing::RecordingPopulator;

namespace {

constexpr uint8_t kind = 4;
const std::set<int> coldDwellers{105, 296, 209, 68, 33, 128, 122, 37, 327, 251};

struct Counts {
    int iceBlocks = 0, sanctums = 0, pentagrams = 0, holes = 0;
};

::testing::AssertionResult checkCavern(Level const& level, RecordingPopulator const& placed, Counts& counts) {
    std::ostringstream faults;
    int const d = level.getDepth();
    int const size = level.getSize();
    if (size != d + 15) faults << "size " << size << "; ";
    if (level.getWallKind() != 52 || level.getFloorKind() != 51) faults << "kinds; ";
    if (!(level.getAmbientLight() == vorrak::graphics::Colour(50, 50, 100))) faults << "light; ";
    if (level.getTileConst(level.getEntrance()).foreground != 24) faults << "entrance not a portal; ";
    if (level.getTileConst(level.getExit()).foreground != 24) faults << "exit not a portal; ";
    if (static_cast<int>(placed.bones.size()) > d) faults << "bones; ";
    for (short x = 0; x < size; ++x) {
        for (short y = 0; y < size; ++y) {
            Tile const& t = level.getTileXY(x, y);
            if (t.background != 51 && t.background != 52) faults << "background " << int(t.background) << "; ";
            if (t.foreground == 59) {
                ++counts.iceBlocks;
                if (t.background != 51) faults << "ice block on a wall; ";
            }
            if (t.foreground == 51 || t.foreground == 52) {
                (t.foreground == 51 ? counts.sanctums : counts.pentagrams) += 1;
                if (t.state != 3 || t.data1 != 0) faults << "altar without three uses; ";
            }
            counts.holes += t.foreground == 101;
        }
    }
    if (faults.str().empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "depth " << d << ": " << faults.str();
}

}  // namespace

TEST(IceCavern, EveryLevelPassesTheChecks) {
    auto const check = [](Level& level, RecordingPopulator& placed, uint8_t, int) {
        Counts counts;
        ASSERT_TRUE(checkCavern(level, placed, counts));
        int const size = level.getSize();
        EXPECT_GE(counts.iceBlocks, size * size / 8);
        EXPECT_EQ(counts.sanctums, 1);
        EXPECT_EQ(counts.pentagrams, 1);
        EXPECT_GE(counts.holes, 1);
        EXPECT_EQ(placed.monstersAsked, size * size / 12);
    };
    vorrak::testing::sweepLevels(kind, {{1, 60}, {10, 60}, {50, 8}, {150, 8}}, 6151, check);
}

TEST(IceCavern, OnlyColdDwellersLiveThere) {
    EXPECT_EQ(vorrak::testing::monstersDrawn(kind, 21, {1, 200}, 300), coldDwellers);
}

TEST(IceCavern, TheRunningGamesPopulatorLaysRealThings) {
    vorrak::testing::sweepWithGamePopulator(kind, 20, 11, 4, [](Level& level) {
        std::vector<int> monsters;
        ASSERT_NO_FATAL_FAILURE(vorrak::testing::collectMonsterIds(level, monsters));
        for (int id : monsters) EXPECT_TRUE(coldDwellers.contains(id));
        EXPECT_GT(monsters.size(), 0u);
        EXPECT_FALSE(level.getItems().empty());
    });
}
