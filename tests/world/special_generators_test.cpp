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
#include "world/dungeon_kind.h"
#include "world/tile_rules.h"

namespace fg = vorrak::level::tiles::fg;
namespace dungeon = vorrak::dungeon;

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
    {"Archpielgo", dungeon::ARCHPIELGO, {{30, 17, 18}}, fg::PORTAL_ISLANDS, dungeon::ARCHPIELGO},
    {"Desert", dungeon::DESERT, offsetSeeds({1, 10, 50, 150}, 1357, 11), fg::PORTAL_DESERT, dungeon::DESERT},
    {"Necropolis", dungeon::NECROPOLIS, offsetSeeds({1, 40}, 77, 5), fg::PORTAL_NECROPOLIS, dungeon::NECROPOLIS},
    {"IceCavern", dungeon::ICE_CAVERN, offsetSeeds({1, 10, 50, 150}, 9753, 17), fg::PORTAL_ICE_CAVES,
     dungeon::ICE_CAVERN},
    {"LavaCavern", dungeon::LAVA_CAVERN, offsetSeeds({1, 10, 50, 150}, 2468, 13), fg::PORTAL_LAVA_CAVES,
     dungeon::LAVA_CAVERN},
    {"HallOfIllusions", dungeon::HALL_OF_ILLUSIONS, {{15, 23, 24}}, fg::PORTAL_HALL_OF_ILLUSIONS,
     dungeon::HALL_OF_ILLUSIONS},
    {"MysticForest", dungeon::MYSTIC_FOREST, offsetSeeds({10, 11, 50, 150}, 5, 77), fg::PORTAL_MYSTIC_FOREST,
     dungeon::MYSTIC_FOREST},
    {"ForgottenSwamp", dungeon::FORGOTTEN_SWAMP, offsetSeeds({10, 11, 50, 150}, 5, 77), fg::PORTAL_FORGOTTEN_SWAMP,
     dungeon::FORGOTTEN_SWAMP},
    {"GoblinLair", dungeon::GOBLIN_LAIR, offsetSeeds({10, 11, 50, 150}, 5, 77), fg::PORTAL_GOBLIN_LAIR,
     dungeon::GOBLIN_LAIR},
    {"ThievesDen", dungeon::THIEVES_DEN, offsetSeeds({1, 10, 50, 150}, 4321, 77), fg::PORTAL_THIEVES_DEN,
     dungeon::THIEVES_DEN},
    {"SpiderHive", dungeon::SPIDER_HIVE, {{12, 31, 32}}, fg::PORTAL_SPIDER_HIVE, dungeon::SPIDER_HIVE},
    // the thieves' den comes first for its portal
    {"DragonCaves", dungeon::DRAGON_CAVES, {{20, 71, 72}}, fg::PORTAL_THIEVES_DEN, dungeon::THIEVES_DEN},
    {"FortressOfStyx", dungeon::FORTRESS_OF_STYX, offsetSeeds({10, 11, 50, 150}, 5, 77), fg::PORTAL_FORTRESS_OF_STYX,
     dungeon::FORTRESS_OF_STYX},
    {"GrandLibrary", dungeon::GRAND_LIBRARY, offsetSeeds({1, 2, 10, 23, 50, 150}, 8642, 19),
     fg::PORTAL_GRAND_LIBRARY, dungeon::GRAND_LIBRARY},
    {"DemiPlane", dungeon::DEMI_PLANE, offsetSeeds({10, 50, 150}, 5, 77), fg::PORTAL_DEMI_PLANE, dungeon::DEMI_PLANE},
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
