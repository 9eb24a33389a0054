// What every special dungeon kind promises alike: a level is a function of its
// seed (the same seed gives the same bytes and the same monsters), another
// seed gives another level, and the kind's portal tile leads to it. Each kind's
// own promises are in its own file.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "special_generation.h"

using vorrak::testing::generateKind;
using vorrak::testing::levelBytes;
using vorrak::testing::RecordingPopulator;

namespace {

struct SeedPair {
    uint8_t depth;
    uint64_t seed;   // generated twice
    uint64_t other;  // must give another level
};

struct KindSeeds {
    std::string name;
    uint8_t kind;
    std::vector<SeedPair> pairs;
    uint8_t portal;       // the tile that leads into a level of the kind
    uint8_t portalOwner;  // the kind that tile leads to when two kinds share it
};

// Seeds that follow the depth: base + depth against otherBase + depth.
std::vector<SeedPair> offsetSeeds(std::initializer_list<uint8_t> depths, uint64_t base, uint64_t otherBase) {
    std::vector<SeedPair> pairs;
    for (uint8_t depth : depths) pairs.push_back({depth, base + depth, otherBase + depth});
    return pairs;
}

void PrintTo(KindSeeds const& row, std::ostream* out) { *out << row.name; }

// name, kind id, seeds (depth, seed, other seed), portal tile, the kind it leads to
std::vector<KindSeeds> const kinds{
    {"Archpielgo", 1, {{30, 17, 18}}, 25, 1},
    {"Desert", 2, offsetSeeds({1, 10, 50, 150}, 1357, 11), 26, 2},
    {"Necropolis", 3, offsetSeeds({1, 40}, 77, 5), 27, 3},
    {"IceCavern", 4, offsetSeeds({1, 10, 50, 150}, 9753, 17), 28, 4},
    {"LavaCavern", 5, offsetSeeds({1, 10, 50, 150}, 2468, 13), 29, 5},
    {"HallOfIllusions", 6, {{15, 23, 24}}, 30, 6},
    {"MysticForest", 7, offsetSeeds({10, 11, 50, 150}, 5, 77), 31, 7},
    {"ForgottenSwamp", 8, offsetSeeds({10, 11, 50, 150}, 5, 77), 32, 8},
    {"GoblinLair", 9, offsetSeeds({10, 11, 50, 150}, 5, 77), 33, 9},
    {"ThievesDen", 10, offsetSeeds({1, 10, 50, 150}, 4321, 77), 34, 10},
    {"SpiderHive", 11, {{12, 31, 32}}, 35, 11},
    {"DragonCaves", 12, {{20, 71, 72}}, 34, 10},  // the thieves' den comes first for its portal
    {"FortressOfStyx", 13, offsetSeeds({10, 11, 50, 150}, 5, 77), 36, 13},
    {"GrandLibrary", 14, offsetSeeds({1, 2, 10, 23, 50, 150}, 8642, 19), 37, 14},
    {"DemiPlane", 15, offsetSeeds({10, 50, 150}, 5, 77), 38, 15},
};

class SpecialGenerator : public ::testing::TestWithParam<KindSeeds> {};

TEST_P(SpecialGenerator, TheSameSeedGivesTheSameLevel) {
    uint8_t const kind = GetParam().kind;
    for (SeedPair const& pair : GetParam().pairs) {
        SCOPED_TRACE(::testing::Message() << "depth " << int(pair.depth) << " seed " << pair.seed);
        RecordingPopulator first, second, other;
        auto a = generateKind(kind, pair.seed, pair.depth, first);
        auto b = generateKind(kind, pair.seed, pair.depth, second);
        EXPECT_EQ(levelBytes(*a), levelBytes(*b));
        EXPECT_EQ(first.monsters, second.monsters);
        EXPECT_EQ(first.monsterKinds, second.monsterKinds);
        EXPECT_NE(levelBytes(*a), levelBytes(*generateKind(kind, pair.other, pair.depth, other)));
    }
}

TEST_P(SpecialGenerator, ItsPortalLeadsThere) {
    EXPECT_EQ(vorrak::LevelGenerator::getGenerator(GetParam().kind).portalTileKind(), GetParam().portal);
    EXPECT_EQ(vorrak::LevelGenerator::dungeonKindOfPortal(GetParam().portal), GetParam().portalOwner);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, SpecialGenerator, ::testing::ValuesIn(kinds),
                         [](::testing::TestParamInfo<KindSeeds> const& info) { return info.param.name; });

}  // namespace
