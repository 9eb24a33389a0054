// The thieves' den: every level passes the invariant checks at several depths,
// the same seed gives the same level, and the den keeps its own promises:
// its stone, portals at both ends, vaults behind locked doors, no boulders,
// and only thieves.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>

#include "engine/random.h"
#include "generation_support.h"
#include "level_support.h"
#include "support/record_support.h"
#include "world/generator_thieves_den.h"

using vorrak::LevelGenerator;
using vorrak::testing::RecordingPopulator;

namespace {

using P = Position2D<short>;

constexpr uint8_t kind = 10;
constexpr uint8_t depths[] = {1, 10, 50, 150};
const std::set<int> thieves{125, 65, 0, 89, 49, 230, 270, 267, 63, 208, 166};

std::unique_ptr<Level> generate(uint64_t seed, uint8_t depth, RecordingPopulator& populator) {
    vorrak::testing::loadTileKinds();
    globalRandom.seed(seed);
    auto level = std::make_unique<Level>(1, kind, static_cast<int16_t>(depth + 9), depth);
    LevelGenerator::getGenerator(kind).generate(*level, populator);
    return level;
}

std::string bytesOf(Level const& level) {
    return vorrak::testing::recordBytes([&](vorrak::serialization::FileOutputStream& stream) { level.serialize(stream); });
}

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

TEST(ThievesDen, TheSameSeedGivesTheSameLevel) {
    for (uint8_t depth : depths) {
        RecordingPopulator first, second, other;
        auto a = generate(4321 + depth, depth, first);
        auto b = generate(4321 + depth, depth, second);
        EXPECT_EQ(bytesOf(*a), bytesOf(*b)) << "depth " << int(depth);
        EXPECT_EQ(first.monsters, second.monsters);
        EXPECT_NE(bytesOf(*a), bytesOf(*generate(77 + depth, depth, other))) << "depth " << int(depth);
    }
}

TEST(ThievesDen, EveryLevelPassesTheChecks) {
    int vaults = 0, lockedVaultDoors = 0, hiddenTreasures = 0;
    for (uint8_t depth : depths) {
        int const seeds = depth >= 50 ? 10 : 60;
        for (int seed = 0; seed < seeds; ++seed) {
            RecordingPopulator placed;
            auto level = generate(static_cast<uint64_t>(seed) * 104729 + depth, depth, placed);
            ASSERT_TRUE(vorrak::testing::checkLevelInvariants(*level, placed)) << "seed " << seed;
            ASSERT_TRUE(checkDen(*level, placed)) << "seed " << seed;
            for (auto const& column : level->getTiles()) {
                for (Tile const& t : column) {
                    vaults += t.background == 45;
                    lockedVaultDoors += t.foreground == 40 && t.state == 2;
                    hiddenTreasures += t.foreground == 54;
                }
            }
        }
    }
    EXPECT_GT(vaults, 0);
    EXPECT_GT(lockedVaultDoors, 0);
    EXPECT_GT(hiddenTreasures, 0);
}

TEST(ThievesDen, ADepthOneDenHoldsOneVaultAtMost) {
    // Two tries in [1, 4] x [1, 4] on a 10 x 10 level: the second always
    // overlaps the first.
    for (int seed = 0; seed < 40; ++seed) {
        RecordingPopulator placed;
        auto level = generate(seed, 1, placed);
        int vaultFloor = 0;
        for (auto const& column : level->getTiles()) {
            for (Tile const& t : column) vaultFloor += t.background == 46;
        }
        EXPECT_EQ(vaultFloor, 9) << "seed " << seed;
    }
}

TEST(ThievesDen, OnlyThievesLiveThere) {
    globalRandom.seed(21);
    vorrak::testing::loadGenerationTables();
    auto& den = LevelGenerator::getGenerator(kind);
    std::set<int> seen;
    for (uint8_t depth : {uint8_t(1), uint8_t(200)}) {
        for (int i = 0; i < 400; ++i) {
            auto const id = den.randomMonster(depth);
            ASSERT_TRUE(id.has_value());
            seen.insert(*id);
        }
    }
    EXPECT_EQ(seen, thieves);
    EXPECT_EQ(den.portalTileKind(), 34);
    EXPECT_EQ(LevelGenerator::dungeonKindOfPortal(34), kind);
    EXPECT_EQ(LevelGenerator::dungeonKindOfPortal(24), 0);
}

TEST(ThievesDen, TheRunningGamesPopulatorLaysRealThings) {
    vorrak::testing::loadGenerationTables();
    RecordingPopulator nothing;
    for (uint64_t seed = 0; seed < 5; ++seed) {
        globalRandom.seed(seed);
        Level level(1, kind, 20, 11);
        LevelGenerator::getGenerator(kind).generate(level);
        ASSERT_TRUE(vorrak::testing::checkLevelInvariants(level, nothing));
        int monsters = 0;
        for (auto const& creature : level.getAllCreatures()) {
            auto const* monster = dynamic_cast<vorrak::Creatures::Monster const*>(creature.get());
            ASSERT_NE(monster, nullptr);
            EXPECT_TRUE(thieves.contains(monster->getMonsterID()));
            ++monsters;
        }
        EXPECT_GT(monsters, 0);
        EXPECT_FALSE(level.getItems().empty());
    }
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
    std::string const before = bytesOf(level);
    auto const itemsBefore = placed.items.size();
    EXPECT_FALSE(vorrak::ThievesDen::placeVault(level, {4, 4}, placed));
    EXPECT_FALSE(vorrak::ThievesDen::placeVault(level, {8, 8}, placed));
    EXPECT_EQ(bytesOf(level), before);
    EXPECT_EQ(placed.items.size(), itemsBefore);
    // Everything in a vault lies on its floor.
    for (auto const& item : placed.items) EXPECT_EQ(level.getTileConst(item.position).background, 46);
    for (auto const& chest : placed.chests) {
        EXPECT_EQ(level.getTileConst(chest.position).background, 46);
        EXPECT_FALSE(chest.allowMimic);
    }
}
