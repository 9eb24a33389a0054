// The ice cavern: every level passes the invariant checks at several depths,
// the same seed gives the same level, and the cavern keeps its own promises:
// ice walls on snow, ice blocks standing on snow, altars with three uses,
// holes, and cold-dwelling monsters only.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "engine/random.h"
#include "generation_support.h"
#include "level_support.h"
#include "support/record_support.h"
#include "world/generator_ice_cavern.h"

using vorrak::LevelGenerator;
using vorrak::testing::RecordingPopulator;

namespace {

constexpr uint8_t kind = 4;
constexpr uint8_t depths[] = {1, 10, 50, 150};
const std::set<int> coldDwellers{105, 296, 209, 68, 33, 128, 122, 37, 327, 251};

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

TEST(IceCavern, TheSameSeedGivesTheSameLevel) {
    for (uint8_t depth : depths) {
        RecordingPopulator first, second, other;
        auto a = generate(9753 + depth, depth, first);
        auto b = generate(9753 + depth, depth, second);
        EXPECT_EQ(bytesOf(*a), bytesOf(*b)) << "depth " << int(depth);
        EXPECT_EQ(first.monsters, second.monsters);
        EXPECT_NE(bytesOf(*a), bytesOf(*generate(17 + depth, depth, other))) << "depth " << int(depth);
    }
}

TEST(IceCavern, EveryLevelPassesTheChecks) {
    for (uint8_t depth : depths) {
        int const seeds = depth >= 50 ? 8 : 60;
        for (int seed = 0; seed < seeds; ++seed) {
            RecordingPopulator placed;
            auto level = generate(static_cast<uint64_t>(seed) * 6151 + depth, depth, placed);
            Counts counts;
            ASSERT_TRUE(vorrak::testing::checkLevelInvariants(*level, placed)) << "seed " << seed;
            ASSERT_TRUE(checkCavern(*level, placed, counts)) << "seed " << seed;
            int const size = level->getSize();
            EXPECT_GE(counts.iceBlocks, size * size / 8) << "seed " << seed;
            EXPECT_EQ(counts.sanctums, 1) << "seed " << seed;
            EXPECT_EQ(counts.pentagrams, 1) << "seed " << seed;
            EXPECT_GE(counts.holes, 1) << "seed " << seed;
            EXPECT_EQ(placed.monstersAsked, size * size / 12);
        }
    }
}

TEST(IceCavern, OnlyColdDwellersLiveThere) {
    globalRandom.seed(21);
    auto& cavern = LevelGenerator::getGenerator(kind);
    std::set<int> seen;
    for (uint8_t depth : {uint8_t(1), uint8_t(200)}) {
        for (int i = 0; i < 300; ++i) {
            auto const id = cavern.randomMonster(depth);
            ASSERT_TRUE(id.has_value());
            seen.insert(*id);
        }
    }
    EXPECT_EQ(seen, coldDwellers);
    EXPECT_EQ(cavern.portalTileKind(), 28);
    EXPECT_EQ(LevelGenerator::dungeonKindOfPortal(28), kind);
}

TEST(IceCavern, TheRunningGamesPopulatorLaysRealThings) {
    vorrak::testing::loadGenerationTables();
    RecordingPopulator nothing;
    for (uint64_t seed = 0; seed < 4; ++seed) {
        globalRandom.seed(seed);
        Level level(1, kind, 20, 11);
        LevelGenerator::getGenerator(kind).generate(level);
        ASSERT_TRUE(vorrak::testing::checkLevelInvariants(level, nothing));
        int monsters = 0;
        for (auto const& creature : level.getAllCreatures()) {
            auto const* monster = dynamic_cast<vorrak::Creatures::Monster const*>(creature.get());
            ASSERT_NE(monster, nullptr);
            EXPECT_TRUE(coldDwellers.contains(monster->getMonsterID()));
            ++monsters;
        }
        EXPECT_GT(monsters, 0);
        EXPECT_FALSE(level.getItems().empty());
    }
}
