// The dragon caves: the same seed gives the same level, every level passes the
// invariant checks, vaults are sealed rings of dragon stone around a guarded
// hoard, opened only by portcullises, and the exit never lies inside one.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>

#include "engine/random.h"
#include "special_generation.h"
#include "world/generator_dragon_caves.h"

using vorrak::LevelGenerator;
using vorrak::testing::generateKind;
using vorrak::testing::levelBytes;
using vorrak::testing::RecordingPopulator;

namespace {

constexpr uint8_t kind = 12;

using P = Position2D<short>;

::testing::AssertionResult checkDragonCaves(Level const& level, RecordingPopulator const& placed) {
    std::ostringstream faults;
    int const d = level.getDepth();
    int const size = level.getSize();
    if (size != std::max(30, d + 9)) faults << "size " << size << "; ";
    if (level.getWallKind() != 77 || level.getFloorKind() != 15) faults << "kinds; ";
    std::map<uint8_t, int> foregrounds;
    for (int x = 0; x < size; ++x) {
        for (int y = 0; y < size; ++y) {
            Tile const& t = level.getTileXY(x, y);
            ++foregrounds[t.foreground];
            if (t.foreground == 69) {
                bool const byVault = level.getTileXY(x - 1, y).background == 23 || level.getTileXY(x + 1, y).background == 23 ||
                                     level.getTileXY(x, y - 1).background == 23 || level.getTileXY(x, y + 1).background == 23;
                if (!byVault || t.background != 15) faults << "portcullis off a vault wall; ";
            }
            if (t.foreground >= 101 && t.foreground <= 115 && std::string("oemqf").find(char(t.foreground)) == std::string::npos)
                faults << "pit kind " << int(t.foreground) << "; ";
        }
    }
    if (foregrounds[24] != 2) faults << foregrounds[24] << " portals; ";
    uint8_t const exitGround = level.getTileConst(level.getExit()).background;
    if (exitGround == 23 || exitGround == 47) faults << "exit inside a vault; ";

    // Every green chest without mimic is a vault's centre, ringed and guarded.
    int vaults = 0;
    for (auto const& chest : placed.chests) {
        if (chest.kind != uint8_t(88) || chest.allowMimic) continue;
        ++vaults;
        P const c = chest.position;
        for (int i = -2; i <= 2; ++i) {
            for (int j = -2; j <= 2; ++j) {
                Tile const& t = level.getTileXY(c.x + i, c.y + j);
                bool const ring = i == -2 || i == 2 || j == -2 || j == 2;
                if (ring ? !(t.background == 47 || t.foreground == 69) : t.background != 23) faults << "broken vault; ";
            }
        }
        bool const guarded = std::any_of(placed.spawnCalls.begin(), placed.spawnCalls.end(),
                                         [&](auto const& m) { return m.position == c; });
        if (!guarded) faults << "a vault without its dragon; ";
    }
    if (vaults > size / 15 + 2) faults << vaults << " vaults; ";
    if (placed.monstersAsked != 0) faults << "random spawns; ";
    if (faults.str().empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "depth " << d << ": " << faults.str();
}

}  // namespace

TEST(DragonCaves, EveryLevelPassesTheChecks) {
    int vaults = 0;
    auto const check = [&](Level& level, RecordingPopulator& placed, uint8_t, int) {
        ASSERT_TRUE(checkDragonCaves(level, placed));
        vaults += static_cast<int>(std::count_if(placed.chests.begin(), placed.chests.end(), [](auto const& ch) {
            return ch.kind == uint8_t(88) && !ch.allowMimic;
        }));
    };
    vorrak::testing::sweepLevels(kind, {{1, 60}, {22, 30}, {50, 12}, {150, 3}}, 6151, check);
    EXPECT_GT(vaults, 100);
}

TEST(DragonCaves, AVaultNeedsUntouchedRock) {
    vorrak::testing::loadTileKinds();
    globalRandom.seed(3);
    Level level(1, 12, 30, 10);
    LevelGenerator::setWallAndFloorKinds(level, 77, 15);
    LevelGenerator::fillBackground(level, 77);
    RecordingPopulator placed;
    ASSERT_TRUE(vorrak::DragonCaves::placeDragonVault(level, {5, 5}, placed));
    EXPECT_EQ(level.getTileXY(7, 7).foreground, 88);
    ASSERT_EQ(placed.spawnCalls.size(), 1u);
    EXPECT_EQ(placed.spawnCalls[0].position, P(7, 7));
    // Overlapping the first vault fails and changes nothing.
    EXPECT_FALSE(vorrak::DragonCaves::placeDragonVault(level, {9, 9}, placed));
    EXPECT_EQ(level.getTileXY(12, 12).background, 77);
    // Side by side is fine.
    EXPECT_TRUE(vorrak::DragonCaves::placeDragonVault(level, {10, 5}, placed));
}

