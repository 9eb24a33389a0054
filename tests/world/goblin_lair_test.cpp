// The goblin lair: reproducible, always passable from its corner entrance to
// its exit, with the throne room, its king and champions in the centre.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>

#include "creatures/monster_id.h"
#include "items/item_ids.h"
#include "special_generation.h"
#include "world/dungeon_kind.h"
#include "world/generator_goblin_lair.h"
#include "world/tile_rules.h"

namespace fg = vorrak::level::tiles::fg;

namespace bg = vorrak::level::tiles::bg;

using vorrak::testing::generateKind;
using vorrak::testing::levelBytes;
using vorrak::testing::RecordingPopulator;

namespace {

TEST(GoblinLair, EveryLevelPassesTheChecksAndHoldsTheThroneRoom) {
    auto const check = [&](Level& level, RecordingPopulator& placed, uint8_t depth, int) {
        int const size = level.getSize();
        short const c = static_cast<short>(size / 2);
        EXPECT_EQ(size, depth + 9);
        EXPECT_EQ(level.getWallKind(), bg::LAIR_WALL_1);
        EXPECT_EQ(level.getFloorKind(), bg::LAIR_FLOOR_1);
        EXPECT_FALSE(level.isWrapping());
        EXPECT_EQ(level.getTileConst(level.getEntrance()).foreground, fg::PORTAL_MAZEHOLD);
        EXPECT_EQ(level.getTileConst(level.getExit()).foreground, fg::PORTAL_MAZEHOLD);
        // A corner region: both coordinates at least 8 from the centre.
        EXPECT_GE(std::abs(level.getEntrance().x - c), 8);
        EXPECT_GE(std::abs(level.getEntrance().y - c), 8);

        if (level.getExit() != Position2D<short>{c, c}) {
            EXPECT_EQ(level.getTileXY(c, c).foreground, fg::THRONE);
        }
        EXPECT_EQ(level.getTileXY(c, c).background, bg::CARPET);
        EXPECT_EQ(level.getTileXY(c - 3, c - 3).background, bg::WHITE_MARBLE);
        EXPECT_EQ(level.getTileXY(c - 2, c - 2).background, bg::WALL_GRAY_STONE);
        EXPECT_EQ(level.getTileXY(c - 1, c - 1).background, bg::WALL_GRAY_STONE);
        EXPECT_EQ(level.getTileXY(c + 1, c).background, bg::WALL_GRAY_STONE);
        EXPECT_EQ(level.getTileXY(c + 2, c - 1).foreground, fg::BRAZIER);
        ASSERT_FALSE(placed.chests.empty());
        EXPECT_EQ(placed.chests.front().position, (Position2D<short>{c, static_cast<short>(c - 1)}));
        EXPECT_EQ(placed.chests.front().kind.value_or(fg::EMPTY), fg::GREEN_CHEST_OPEN);
        ASSERT_GE(placed.spawned.size(), 3u);
        EXPECT_EQ(placed.spawned[0].second, vorrak::Creatures::MonsterID::GOBLINKING);
        EXPECT_EQ(placed.spawned[1].second, vorrak::Creatures::MonsterID::GOBLINCHAMPION);
        EXPECT_EQ(placed.spawned[2].second, vorrak::Creatures::MonsterID::GOBLINCHAMPION);

        // Only the lair's own shades, the throne room's kinds and doors' floor.
        for (short x = 0; x < size; ++x) {
            for (short y = 0; y < size; ++y) {
                uint8_t const ground = level.getTileXY(x, y).background;
                bool const known = (ground >= bg::LAIR_FLOOR_1 && ground <= bg::LAIR_WALL_4) || ground == bg::WHITE_MARBLE ||
                                   ground == bg::CARPET || ground == bg::WALL_GRAY_STONE;
                ASSERT_TRUE(known) << "background " << int(ground) << " at " << x << ", " << y;
            }
        }
    };
    vorrak::testing::sweepLevels(vorrak::dungeon::GOBLIN_LAIR, {{10, 30}, {11, 30}, {50, 30}, {150, 6}}, 31, check);
}

TEST(GoblinLair, TheSmallestLairPutsItsEntranceInACornerCell) {
    for (int seed = 0; seed < 20; ++seed) {
        RecordingPopulator placed;
        auto level = generateKind(vorrak::dungeon::GOBLIN_LAIR, seed, 10, placed);  // size 19: h = 1
        auto const entrance = level->getEntrance();
        EXPECT_TRUE(entrance.x == 1 || entrance.x == 17) << entrance.x;
        EXPECT_TRUE(entrance.y == 1 || entrance.y == 17) << entrance.y;
    }
}

TEST(GoblinLair, RandomMonstersAreGoblinoids) {
    for (auto const& monster : vorrak::testing::monstersMatchStandardList(vorrak::dungeon::GOBLIN_LAIR, 40, vorrak::Creatures::CreatureType::GOBLINOID)) EXPECT_TRUE(monster.has_value());
}

TEST(GoblinLair, OnAnEvenSideTheFarCornerStaysInside) {
    // Size 20: the far region would reach x or y 19, the outer ring.
    std::set<int> xs;
    for (int seed = 0; seed < 40; ++seed) {
        RecordingPopulator placed;
        auto level = generateKind(vorrak::dungeon::GOBLIN_LAIR, seed, 11, placed);
        auto const entrance = level->getEntrance();
        EXPECT_TRUE(level->isInBounds(entrance)) << entrance.x << ", " << entrance.y;
        xs.insert(entrance.x);
    }
    EXPECT_TRUE(xs.contains(1) && xs.contains(18));
}

}  // namespace

// The lair's chances, counts and tables measured over seeded levels: depth 20
// (side 29), 120 seeds (s * 7901 + 20), about 2,000 dead ends, so a 5 % band
// lies well inside its bounds and a neighbour of half or twice its width falls
// outside; the counts are exact, at depths 20 and 60. Boulders come from doors
// as well, so the dead ends' shares are taken without their band (85-89): the
// others are out of 95. The 33 % door chance reads about 35 % over 11,000
// walls and doors (16 % and 66 % read far outside).
TEST(GoblinLair, RulesMeasuredOverSeededLevels) {
    using namespace vorrak::testing;
    loadGenerationTables();
    auto const sq = [](Level& l) { return long(l.getSize()) * l.getSize(); };
    LevelCount const coins = [](Level&, RecordingPopulator& p) { return itemsPlaced(p, 0); };
    LevelCount const chests = [](Level&, RecordingPopulator& p) { return chestsWhere(p, [](auto const& c) { return !c.kind; }); };
    LevelCount const herbs = [](Level&, RecordingPopulator& p) { return itemsPlaced(p, ItemKind::HERB); };
    LevelCount const webs = [](Level& l, RecordingPopulator&) { return foregroundCells(l, fg::WEB); };
    LevelCount const crystals = [](Level&, RecordingPopulator& p) { return itemsPlaced(p, ItemKind::CRYSTAL_BLUE); };
    LevelCount const scrolls = [](Level&, RecordingPopulator& p) { return itemsPlaced(p, ItemKind::SPELL_SCROLL); };
    LevelCount const deadEnds = [=](Level& l, RecordingPopulator& p) {
        return coins(l, p) + chests(l, p) + herbs(l, p) + webs(l, p) + crystals(l, p) + scrolls(l, p);
    };
    auto const drips = [](Level& l, RecordingPopulator&) { return foregroundCells(l, fg::WATERDROPS) == l.getSize() / 10; };
    // Besides the king and his two champions.
    auto const goblins = [=](Level& l, RecordingPopulator& p) { return long(p.monsterKinds.size()) - 3 == sq(l) / 12; };
    LevelCount const drawn = [](Level&, RecordingPopulator& p) { return long(p.monsterKinds.size()) - 3; };
    auto const drawnWhere = [](auto test) -> LevelCount {
        return [=](Level&, RecordingPopulator& p) {
            long n = 0;
            for (size_t i = 3; i < p.monsterKinds.size(); ++i) n += test(p.monsterKinds[i]);
            return n;
        };
    };
    // n / 30 traps of the n free cells (noted after the first trap, which
    // took one of them).
    auto const traps = [](Level&, RecordingPopulator& p) { return long(p.traps.size()) == p.notes.at("free") / 30; };
    // m / 20 pits of the m cells left after the goblins (noted when the first
    // goblin came, less the cells the goblins took).
    auto const pits = [=](Level& l, RecordingPopulator& p) {
        return pitsNotTraps({fg::PIT_HOLE, fg::PIT_POISON_POOL_HIDDEN})(l, p) == (p.notes.at("free after drips") - sq(l) / 12) / 20;
    };
    auto const doors = [](bool wallsToo) -> LevelCount {
        return [=](Level& l, RecordingPopulator&) {
            DoorSites const sites = doorSites(l, [](Tile const& t) { return t.background >= bg::LAIR_WALL_1 && t.background <= bg::LAIR_WALL_4; });
            return sites.doors + (wallsToo ? sites.walls : 0);
        };
    };
    std::vector<MeasuredRule> const rules{
        {"n / 30 traps", 20, 120, breaches(traps), 0, 0},
        {"n / 30 traps", 60, 4, breaches(traps), 0, 0},
        {"m / 20 pits", 20, 120, breaches(pits), 0, 0},
        {"m / 20 pits", 60, 4, breaches(pits), 0, 0},
        {"a door in a wall at 33 or less", 20, 120, shareOf(doors(false), doors(true)), 0.29, 0.42},
        {"dead end: coins 0-49", 20, 120, shareOf(coins, deadEnds), 0.49, 0.57},
        {"dead end: chest 50-74", 20, 120, shareOf(chests, deadEnds), 0.23, 0.30},
        {"dead end: herb 75-79", 20, 120, shareOf(herbs, deadEnds), 0.037, 0.07},
        {"dead end: web 80-84", 20, 120, shareOf(webs, deadEnds), 0.037, 0.07},
        {"dead end: crystal 90-94", 20, 120, shareOf(crystals, deadEnds), 0.037, 0.07},
        {"dead end: scroll 95-99", 20, 120, shareOf(scrolls, deadEnds), 0.037, 0.07},
        {"a third of the pits are holes", 20, 120, shareOf(pitsNotTraps({fg::PIT_HOLE}), pitsNotTraps({fg::PIT_HOLE, fg::PIT_POISON_POOL_HIDDEN})), 0.27, 0.40},
        {"side / 10 drips", 20, 120, breaches(drips), 0, 0},
        {"side / 10 drips", 60, 4, breaches(drips), 0, 0},
        {"side^2 / 12 goblins", 20, 120, breaches(goblins), 0, 0},
        {"side^2 / 12 goblins", 60, 4, breaches(goblins), 0, 0},
        {"goblins of the goblinoid list", 20, 120,
         shareOf(drawnWhere([](auto id) { return inMonsterList(id, vorrak::Creatures::CreatureType::GOBLINOID); }), drawn), 1, 1},
        {"goblins up to the depth", 20, 120, shareOf(drawnWhere([](auto id) { return monsterLevel(id) > 20; }), drawn), 0, 0},
        {"goblins above half the depth", 20, 120, shareOf(drawnWhere([](auto id) { return monsterLevel(id) > 10; }), drawn), 0.1, 1},
    };
    checkMeasuredRules(vorrak::dungeon::GOBLIN_LAIR, 7901, rules, [](RecordingPopulator& placed) {
        placed.watch = [&placed](Level const& l, RecordingPopulator::Placing what, Position2D<short> const&) {
            if (what == RecordingPopulator::Placing::trap && !placed.notes.contains("free")) placed.notes["free"] = freeCellCount(l) + 1;
            // The king and his champions come before the free cells are counted.
            if (what == RecordingPopulator::Placing::monster && placed.spawnCalls.size() == 4) placed.notes["free after drips"] = freeCellCount(l);
        };
    });
}
