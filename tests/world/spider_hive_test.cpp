// The spider hive: the same seed gives the same level, every level passes the
// invariant checks, the queen comes first, no ordinary door survives and the
// bones never hide a lurker.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "engine/random.h"
#include "special_generation.h"
#include "world/generator_spider_hive.h"

using vorrak::LevelGenerator;
using vorrak::testing::generateKind;
using vorrak::testing::levelBytes;
using vorrak::testing::RecordingPopulator;

namespace {

constexpr uint8_t kind = 11;

::testing::AssertionResult checkSpiderHive(Level const& level, RecordingPopulator const& placed) {
    std::ostringstream faults;
    int const d = level.getDepth();
    int const size = level.getSize();
    if (size != d + 9) faults << "size " << size << "; ";
    if (level.getWallKind() != 75 || level.getFloorKind() != 16) faults << "kinds; ";
    std::map<uint8_t, int> foregrounds;
    for (int x = 0; x < size; ++x) {
        for (int y = 0; y < size; ++y) {
            Tile const& t = level.getTileXY(x, y);
            ++foregrounds[t.foreground];
            if (t.background != 75 && t.background != 16) faults << "foreign background; ";
            if (t.foreground == 42 && (!(t.state & TileState::CONCEALED) || (t.state & TileState::LOCKED) || t.data1 != 75))
                faults << "secret door not drawn as the wall at (" << x << ", " << y << "); ";
        }
    }
    if (foregrounds[40] != 0) faults << foregrounds[40] << " ordinary doors; ";
    if (foregrounds[24] != 2) faults << foregrounds[24] << " portals; ";
    if (placed.spawnCalls.empty() || placed.spawnCalls.front().id != vorrak::Creatures::MonsterID::Enum(22))
        faults << "the queen is not the first monster; ";
    if (static_cast<int>(placed.spawnCalls.size()) > 1 + size * size / 12) faults << "too many spiders; ";
    for (auto const& p : placed.bones) {
        if (level.getTileConst(p).state != 0) faults << "a bone lurker; ";
    }
    if (static_cast<int>(placed.bones.size()) > d) faults << "bones " << placed.bones.size() << "; ";
    if (placed.monstersAsked != 0) faults << "random spawns; ";
    if (faults.str().empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "depth " << d << ": " << faults.str();
}

}  // namespace

TEST(SpiderHive, EveryLevelPassesTheChecks) {
    auto const check = [](Level& level, RecordingPopulator& placed, uint8_t, int) {
        ASSERT_TRUE(checkSpiderHive(level, placed));
    };
    vorrak::testing::sweepLevels(kind, {{1, 150}, {10, 80}, {50, 15}, {150, 3}}, 7907, check);
}

TEST(SpiderHive, HiddenTreasuresGrowWithDepth) {
    // Hidden treasures of the free floor (dead ends may add more).
    for (auto [depth, least] : {std::pair{1, 1}, {25, 2}, {50, 3}}) {
        RecordingPopulator placed;
        auto level = generateKind(kind, 5, static_cast<uint8_t>(depth), placed);
        int treasures = 0;
        for (auto const& column : level->getTiles())
            for (Tile const& t : column) treasures += t.foreground == 54 && t.state == 0;
        EXPECT_GE(treasures, least) << "depth " << depth;
        EXPECT_EQ(static_cast<int>(placed.bones.size()), depth);
    }
}

