// The islands: the same seed gives the same level, every level passes the
// invariant checks, the islands keep to their blocks, lurkers hide in the water
// and the exit is the bare island tile farthest from the entrance.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>

#include "engine/random.h"
#include "special_generation.h"
#include "world/generator_archpielgo.h"

using vorrak::LevelGenerator;
using vorrak::testing::generateKind;
using vorrak::testing::levelBytes;
using vorrak::testing::RecordingPopulator;

namespace {

constexpr uint8_t kind = 1;

bool isLand(uint8_t background) { return background >= 8 && background <= 12; }

::testing::AssertionResult checkArchpielgo(Level const& level, RecordingPopulator const& placed) {
    std::ostringstream faults;
    int const d = level.getDepth();
    int const size = level.getSize();
    if (size != std::max(32, d + 9)) faults << "size " << size << "; ";
    if (!level.isWrapping()) faults << "not wrapping; ";
    if (!(level.getAmbientLight() == vorrak::graphics::Colour(255, 255, 255))) faults << "light; ";
    if (level.getWallKind() != 97 || level.getFloorKind() != 97) faults << "kinds; ";
    int const n = size / 8;
    int islands = 0;
    std::map<uint8_t, int> foregrounds;
    for (int x = 0; x < size; ++x) {
        for (int y = 0; y < size; ++y) {
            Tile const& t = level.getTileXY(x, y);
            ++foregrounds[t.foreground];
            if (t.background != 97 && !isLand(t.background)) faults << "foreign background; ";
            if (isLand(t.background) && (x >= n * 8 || y >= n * 8)) faults << "land outside the grid; ";
            if (t.background == 12) {
                ++islands;
                // An island stays inside its block: its far corner is in the same block.
                bool closed = false;
                for (int w = 3; w <= 5 && x + w < size; ++w) closed |= level.getTileXY(x + w, y).background == 9 && (x + w) / 8 == x / 8;
                if (!closed) faults << "island row at (" << x << ", " << y << "); ";
            }
            if (t.foreground == 167 && (t.background != 97 || t.state != 42 || t.data1 != 0)) faults << "bad lurker; ";
        }
    }
    if (islands != n * n - n * n / 3) faults << islands << " islands; ";
    if (foregrounds[24] != 2) faults << foregrounds[24] << " portals; ";
    if (!isLand(level.getTileConst(level.getEntrance()).background)) faults << "entrance in the sea; ";
    if (level.getTileConst(level.getExit()).background != 8) faults << "exit off the island grass; ";
    if (placed.monstersAsked != 0) faults << "random spawns; ";
    if (faults.str().empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "depth " << d << ": " << faults.str();
}

}  // namespace

TEST(Archpielgo, EveryLevelPassesTheChecks) {
    auto const check = [](Level& level, RecordingPopulator& placed, uint8_t, int) {
        ASSERT_TRUE(checkArchpielgo(level, placed));
    };
    vorrak::testing::sweepLevels(kind, {{1, 80}, {31, 40}, {50, 15}, {150, 3}}, 3571, check);
}

TEST(Archpielgo, TheExitIsNeverATileClosedInByBushesAndHuts) {
    vorrak::testing::loadTileKinds();
    Level level(1, 1, 32, 5);
    LevelGenerator::setWrapping(level, true);
    LevelGenerator::fillBackground(level, 97);
    for (short x = 2; x <= 14; ++x)
        for (short y = 2; y <= 4; ++y) level.getTileXY(x, y).background = 8;
    level.getTileXY(13, 2).background = 97;
    level.getTileXY(13, 4).background = 97;
    Position2D<short> const entrance{2, 3};
    // The farthest tile (14, 3) is ringed by bushes and a hut ...
    level.getTileXY(13, 3).foreground = 5;
    level.getTileXY(14, 2).foreground = 5;
    level.getTileXY(14, 4).foreground = 45;
    level.getTileXY(15, 3).foreground = 5;
    // ... so the exit is the farthest tile that can be walked to; of the two
    // tied at distance 11 the first in scan order.
    EXPECT_EQ(vorrak::Archpielgo::farthestIslandTile(level, entrance), Position2D<short>(12, 2));
    level.getTileXY(15, 3).foreground = 0;  // open to the sea
    EXPECT_EQ(vorrak::Archpielgo::farthestIslandTile(level, entrance), Position2D<short>(14, 3));
}

TEST(Archpielgo, WithoutWaterMonstersNothingLurks) {
    RecordingPopulator placed;
    placed.answerAsAsked = false;
    placed.monsterAnswer = std::nullopt;
    auto level = generateKind(kind, 9, 10, placed);
    for (auto const& column : level->getTiles())
        for (Tile const& t : column) EXPECT_NE(t.foreground, 167);
    EXPECT_TRUE(placed.monsters.empty());
}

