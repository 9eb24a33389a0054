// The registry of generators by dungeon kind: fallbacks, portal kinds, music.
#include <gtest/gtest.h>

#include "creatures/monster_profile.h"
#include "engine/random.h"
#include "generation_support.h"
#include "world/level_generator.h"

using vorrak::LevelGenerator;

TEST(GeneratorRegistry, KindsOutsideTheTableGetTheOrdinaryGenerator) {
    LevelGenerator& ordinary = LevelGenerator::getGenerator(0);
    EXPECT_EQ(&LevelGenerator::getGenerator(16), &ordinary);
    EXPECT_EQ(&LevelGenerator::getGenerator(255), &ordinary);
    EXPECT_EQ(ordinary.portalTileKind(), 23);
}

TEST(GeneratorRegistry, EveryKindAnswersItsPortal) {
    uint8_t const portals[16] = {23, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 34, 36, 37, 38};
    for (uint8_t kind = 0; kind < 16; ++kind) {
        EXPECT_EQ(LevelGenerator::getGenerator(kind).portalTileKind(), portals[kind]) << int(kind);
    }
}

namespace {
// A kind that keeps the base answers: every concrete generator overrides the
// portal, so only such a one shows what the base gives.
class BaseAnswers final : public LevelGenerator {
public:
    void generate(Level&, vorrak::LevelPopulator&) override {}
};
}  // namespace

TEST(GeneratorRegistry, TheBasePortalIsTheWayBackToAnOrdinaryLevel) {
    BaseAnswers base;
    EXPECT_EQ(base.portalTileKind(), 24);
    EXPECT_EQ(LevelGenerator::dungeonKindOfPortal(base.portalTileKind()), 0);
}

TEST(GeneratorRegistry, PortalsLeadBackToTheirKinds) {
    EXPECT_EQ(LevelGenerator::dungeonKindOfPortal(23), 0);
    EXPECT_EQ(LevelGenerator::dungeonKindOfPortal(24), 0);  // the way back from a special level
    EXPECT_EQ(LevelGenerator::dungeonKindOfPortal(34), 10);  // never the dragon caves
    EXPECT_EQ(LevelGenerator::dungeonKindOfPortal(25), 1);
    EXPECT_EQ(LevelGenerator::dungeonKindOfPortal(38), 15);
    EXPECT_EQ(LevelGenerator::dungeonKindOfPortal(40), 0);
}

TEST(GeneratorRegistry, OrdinaryMusicChangesEveryFourLevels) {
    struct Case {
        uint8_t depth;
        char const* track;
    };
    for (Case c : {Case{1, "ballada.ogg"}, Case{4, "ballada.ogg"}, Case{5, "toweroflords.ogg"},
                   Case{28, "illusion.ogg"}, Case{29, "ballada.ogg"}, Case{255, "ballada.ogg"}}) {
        EXPECT_EQ(LevelGenerator::musicOfDepth(c.depth), c.track) << int(c.depth);
    }
}

TEST(GeneratorRegistry, TheBaseRandomMonsterComesFromTheWholeListUpToTheDepth) {
    vorrak::testing::loadGenerationTables();
    for (uint8_t depth : {uint8_t(1), uint8_t(20), uint8_t(80)}) {
        globalRandom.seed(depth);
        auto const fromGenerator = LevelGenerator::getGenerator(1).randomMonster(depth);
        globalRandom.seed(depth);
        EXPECT_EQ(fromGenerator, vorrak::Creatures::randomMonsterId(1, depth, 0));
        ASSERT_TRUE(fromGenerator.has_value());
        EXPECT_LE(vorrak::Creatures::MonsterProfile::get(*fromGenerator).getLevel(), depth);
    }
}
