// The registry of generators by dungeon kind: fallbacks, portal kinds, music.
#include <gtest/gtest.h>

#include "creatures/monster_profile.h"
#include "engine/random.h"
#include "generation_support.h"
#include "world/dungeon_kind.h"
#include "world/level.h"
#include "world/level_generator.h"
#include "world/tile_rules.h"

namespace fg = vorrak::level::tiles::fg;

using vorrak::LevelGenerator;

// Checks the lookups that join dungeon kinds, generators, portal tiles and music. A kind selects a
// generator, the generator names its portal tile, and dungeonKindOfPortal turns a tile back into a
// kind. That way back is not one to one: two kinds share a portal and two tiles lead to MAZEHOLD,
// so the two directions are tested apart. The last test also loads the generation tables and
// reseeds globalRandom, which it shares with the code it calls.
TEST(GeneratorRegistry, KindsOutsideTheTableGetTheOrdinaryGenerator) {
    LevelGenerator& ordinary = LevelGenerator::getGenerator(vorrak::dungeon::MAZEHOLD);
    // Comparing addresses shows that the very same object comes back. The count itself is the
    // first kind past the table, and 255 is the largest a uint8_t holds.
    EXPECT_EQ(&LevelGenerator::getGenerator(Level::dungeonKindCount), &ordinary);
    EXPECT_EQ(&LevelGenerator::getGenerator(255), &ordinary);
    EXPECT_EQ(ordinary.portalTileKind(), fg::STAIRS_DOWN);
}

TEST(GeneratorRegistry, EveryKindAnswersItsPortal) {
    // In dungeon kind order; the dragon caves share the thieves' den's portal.
    uint8_t const portals[Level::dungeonKindCount] = {
        fg::STAIRS_DOWN, fg::PORTAL_ISLANDS, fg::PORTAL_DESERT, fg::PORTAL_NECROPOLIS, fg::PORTAL_ICE_CAVES,
        fg::PORTAL_LAVA_CAVES, fg::PORTAL_HALL_OF_ILLUSIONS, fg::PORTAL_MYSTIC_FOREST, fg::PORTAL_FORGOTTEN_SWAMP,
        fg::PORTAL_GOBLIN_LAIR, fg::PORTAL_THIEVES_DEN, fg::PORTAL_SPIDER_HIVE, fg::PORTAL_THIEVES_DEN,
        fg::PORTAL_FORTRESS_OF_STYX, fg::PORTAL_GRAND_LIBRARY, fg::PORTAL_DEMI_PLANE};
    // The array has 16 entries, with PORTAL_THIEVES_DEN at both 10 and 12. If the kind count
    // grows, the missing entries are zero-filled without a compile error, so a new kind needs its
    // portal added in its place.
    for (uint8_t kind = 0; kind < Level::dungeonKindCount; ++kind) {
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
    EXPECT_EQ(base.portalTileKind(), fg::PORTAL_MAZEHOLD);
    EXPECT_EQ(LevelGenerator::dungeonKindOfPortal(base.portalTileKind()), vorrak::dungeon::MAZEHOLD);
}

TEST(GeneratorRegistry, PortalsLeadBackToTheirKinds) {
    EXPECT_EQ(LevelGenerator::dungeonKindOfPortal(fg::STAIRS_DOWN), vorrak::dungeon::MAZEHOLD);
    EXPECT_EQ(LevelGenerator::dungeonKindOfPortal(fg::PORTAL_MAZEHOLD), vorrak::dungeon::MAZEHOLD);  // the way back from a special level
    EXPECT_EQ(LevelGenerator::dungeonKindOfPortal(fg::PORTAL_THIEVES_DEN), vorrak::dungeon::THIEVES_DEN);  // never the dragon caves
    EXPECT_EQ(LevelGenerator::dungeonKindOfPortal(fg::PORTAL_ISLANDS), vorrak::dungeon::ARCHPIELGO);
    EXPECT_EQ(LevelGenerator::dungeonKindOfPortal(fg::PORTAL_DEMI_PLANE), vorrak::dungeon::DEMI_PLANE);
    // A tile that is no portal gives the ordinary kind.
    EXPECT_EQ(LevelGenerator::dungeonKindOfPortal(fg::CLOSED_DOOR), vorrak::dungeon::MAZEHOLD);
}

TEST(GeneratorRegistry, OrdinaryMusicChangesEveryFourLevels) {
    struct Case {
        uint8_t depth;
        char const* track;
    };
    // The cases sit on the edges of the bands: depths 1 and 4 share a track, 5 starts the next, 28
    // ends the seventh band of four, and 29 is back at the first track.
    for (Case c : {Case{1, "ballada.ogg"}, Case{4, "ballada.ogg"}, Case{5, "toweroflords.ogg"},
                   Case{28, "illusion.ogg"}, Case{29, "ballada.ogg"}, Case{255, "ballada.ogg"}}) {
        EXPECT_EQ(LevelGenerator::musicOfDepth(c.depth), c.track) << int(c.depth);
    }
}

TEST(GeneratorRegistry, TheBaseRandomMonsterComesFromTheWholeListUpToTheDepth) {
    vorrak::testing::loadGenerationTables();
    for (uint8_t depth : {uint8_t(1), uint8_t(20), uint8_t(80)}) {
        globalRandom.seed(depth);
        auto const fromGenerator = LevelGenerator::getGenerator(vorrak::dungeon::ARCHPIELGO).randomMonster(depth);
        // The same seed again makes the second draw start from the same random state as the first;
        // otherwise it would carry on from where that one stopped.
        globalRandom.seed(depth);
        EXPECT_EQ(fromGenerator, vorrak::Creatures::randomMonsterId(1, depth, vorrak::Creatures::MonsterList::LAND));
        // ASSERT leaves the test when no monster was drawn, so the next line never dereferences an
        // empty optional.
        ASSERT_TRUE(fromGenerator.has_value());
        EXPECT_LE(vorrak::Creatures::MonsterProfile::get(*fromGenerator).getLevel(), depth);
    }
}
