// The thieves' den: every level passes the invariant checks at several depths,
// the same seed gives the same level, and the den keeps its own promises:
// its stone, portals at both ends, vaults behind locked doors, no boulders,
// and only thieves.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>

#include "engine/random.h"
#include "special_generation.h"
#include "world/generator_thieves_den.h"

using vorrak::LevelGenerator;
using vorrak::testing::generateKind;
using vorrak::testing::levelBytes;
using vorrak::testing::RecordingPopulator;

namespace {

using P = Position2D<short>;

constexpr uint8_t kind = 10;
const std::set<int> thieves{125, 65, 0, 89, 49, 230, 270, 267, 63, 208, 166};

::testing::AssertionResult checkDen(Level const& level, RecordingPopulator const& placed) {
    std::ostringstream faults;
    int const d = level.getDepth();
    int const size = level.getSize();
    if (size != d + 9) faults << "size " << size << "; ";
    if (level.getWallKind() != 44 || level.getFloorKind() != 43) faults << "kinds; ";
    if (!(level.getAmbientLight() == vorrak::graphics::Colour(128, 128, 128))) faults << "light; ";
    if (level.getTileConst(level.getEntrance()).foreground != 24) faults << "entrance not a portal; ";
    if (level.getTileConst(level.getExit()).foreground != 24) faults << "exit not a portal; ";
    if (static_cast<int>(placed.monsters.size()) > size * size / 6) faults << "too many thieves; ";
    if (static_cast<int>(placed.traps.size()) > size * size / 8) faults << "too many traps; ";
    for (auto id : placed.monsterKinds) {
        if (!thieves.contains(id)) faults << "monster " << int(id) << " is no thief; ";
    }
    int vaultFloor = 0;
    for (short x = 0; x < size; ++x) {
        for (short y = 0; y < size; ++y) {
            Tile const& t = level.getTileXY(x, y);
            if (t.foreground == 53) faults << "a boulder at (" << x << ", " << y << "); ";
            if (t.background == 46) {
                ++vaultFloor;
                // An inner vault cell is enclosed by vault cells and vault doors.
                for (auto [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
                    Tile const& n = level.getTileXY(x + dx, y + dy);
                    bool const door = n.foreground == 40 && (n.state & 0x3) == 0x2;
                    if (n.background != 45 && n.background != 46 && !door) faults << "vault open at (" << x << ", " << y << "); ";
                }
            }
        }
    }
    if (vaultFloor % 9 != 0) faults << vaultFloor << " vault floor cells; ";
    if (faults.str().empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "depth " << d << ": " << faults.str();
}

}  // namespace

TEST(ThievesDen, EveryLevelPassesTheChecks) {
    int vaults = 0, lockedVaultDoors = 0, hiddenTreasures = 0;
    auto const check = [&](Level& level, RecordingPopulator& placed, uint8_t, int) {
        ASSERT_TRUE(checkDen(level, placed));
        for (auto const& column : level.getTiles()) {
            for (Tile const& t : column) {
                vaults += t.background == 45;
                lockedVaultDoors += t.foreground == 40 && t.state == 2;
                hiddenTreasures += t.foreground == 54;
            }
        }
    };
    vorrak::testing::sweepLevels(kind, {{1, 60}, {10, 60}, {50, 10}, {150, 10}}, 104729, check);
    EXPECT_GT(vaults, 0);
    EXPECT_GT(lockedVaultDoors, 0);
    EXPECT_GT(hiddenTreasures, 0);
}

TEST(ThievesDen, ADepthOneDenHoldsOneVaultAtMost) {
    // Two tries in [1, 4] x [1, 4] on a 10 x 10 level: the second always
    // overlaps the first.
    for (int seed = 0; seed < 40; ++seed) {
        RecordingPopulator placed;
        auto level = generateKind(kind, seed, 1, placed);
        int vaultFloor = 0;
        for (auto const& column : level->getTiles()) {
            for (Tile const& t : column) vaultFloor += t.background == 46;
        }
        EXPECT_EQ(vaultFloor, 9) << "seed " << seed;
    }
}

TEST(ThievesDen, OnlyThievesLiveThere) {
    vorrak::testing::loadGenerationTables();
    EXPECT_EQ(vorrak::testing::monstersDrawn(kind, 21, {1, 200}, 400), thieves);
    EXPECT_EQ(LevelGenerator::dungeonKindOfPortal(24), 0);
}

TEST(ThievesDen, TheRunningGamesPopulatorLaysRealThings) {
    vorrak::testing::sweepWithGamePopulator(kind, 20, 11, 5, [](Level& level) {
        std::vector<int> monsters;
        ASSERT_NO_FATAL_FAILURE(vorrak::testing::collectMonsterIds(level, monsters));
        for (int id : monsters) EXPECT_TRUE(thieves.contains(id));
        EXPECT_GT(monsters.size(), 0u);
        EXPECT_FALSE(level.getItems().empty());
    });
}

TEST(ThievesDen, AVaultNeedsUntouchedWall) {
    vorrak::testing::loadTileKinds();
    globalRandom.seed(2);
    RecordingPopulator placed;
    Level level(1, kind, 12, 3);
    LevelGenerator::setWallAndFloorKinds(level, 44, 43);
    LevelGenerator::fillBackground(level, 44);
    ASSERT_TRUE(vorrak::ThievesDen::placeVault(level, {1, 1}, placed));
    EXPECT_EQ(level.getTileXY(1, 1).background, 45);
    EXPECT_EQ(level.getTileXY(3, 3).background, 46);
    EXPECT_EQ(level.getTileXY(5, 5).background, 45);
    EXPECT_EQ(level.getTileXY(6, 6).background, 44);
    // Overlapping the first, or reaching past the grid: refused, untouched.
    std::string const before = levelBytes(level);
    auto const itemsBefore = placed.items.size();
    EXPECT_FALSE(vorrak::ThievesDen::placeVault(level, {4, 4}, placed));
    EXPECT_FALSE(vorrak::ThievesDen::placeVault(level, {8, 8}, placed));
    EXPECT_EQ(levelBytes(level), before);
    EXPECT_EQ(placed.items.size(), itemsBefore);
    // Everything in a vault lies on its floor.
    for (auto const& item : placed.items) EXPECT_EQ(level.getTileConst(item.position).background, 46);
    for (auto const& chest : placed.chests) {
        EXPECT_EQ(level.getTileConst(chest.position).background, 46);
        EXPECT_FALSE(chest.allowMimic);
    }
}
