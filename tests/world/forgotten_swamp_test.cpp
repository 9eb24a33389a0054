// The forgotten swamp: reproducible, bright and wrapping, its exit reachable
// along the paths, its pools and poison only on open path ground.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "creatures/monster_id.h"
#include "items/item_ids.h"
#include "special_generation.h"
#include "world/dungeon_kind.h"
#include "world/generator_forgotten_swamp.h"
#include "world/tile_rules.h"

namespace fg = vorrak::level::tiles::fg;

namespace bg = vorrak::level::tiles::bg;

using vorrak::Creatures::MonsterID;
using vorrak::testing::generateKind;
using vorrak::testing::levelBytes;
using vorrak::testing::RecordingPopulator;

namespace {

// The lambda holds the rules for one level and gets both the finished grid and the populator that
// recorded what was placed, so counts of items and monsters come from the record while terrain is
// read from the tiles.
TEST(ForgottenSwamp, EveryLevelPassesTheChecks) {
    // Has to stay in step with the generator's monsters: the same 24 ids stand again in the
    // even-shares call of the next test, and their number is checked there as 24.
    std::set<uint16_t> const table{MonsterID::GRAPPLEVINES, MonsterID::GIANTSNAKE, MonsterID::GIANTMOSQUITO,
                                   MonsterID::GIANT_MAGGOT, MonsterID::MONSTROUSTURTLE, MonsterID::GIANTLIZARD,
                                   MonsterID::ZOMBIE, MonsterID::GHAST, MonsterID::WILL_O_THE_WHISP,
                                   MonsterID::MUMMY, MonsterID::HORNEDTOAD, MonsterID::POISONOUSGRAPPLEVINES,
                                   MonsterID::POISONOUSSUFFOCATOR, MonsterID::POISONOUSBEETLE,
                                   MonsterID::POISONMUMMY, MonsterID::SLIMEGOLEM, MonsterID::OKLOB_PLANT,
                                   MonsterID::KILLERFROG, MonsterID::HYDRA, MonsterID::HUMANSNAKE,
                                   MonsterID::HORNEDLIZARD, MonsterID::GRIMLOCK, MonsterID::GREENSLIME,
                                   MonsterID::SWAMP_WORM};
    auto const check = [&](Level& level, RecordingPopulator& placed, uint8_t depth, int) {
        int const size = level.getSize();
        // Depth 10 gives side 19 and depth 11 side 20, so odd and even sides both get checked. The
        // sum is done in int, so depth 150 gives 159.
        EXPECT_EQ(size, depth + 9);
        EXPECT_TRUE(level.isWrapping());
        EXPECT_TRUE(level.getAmbientLight() == vorrak::graphics::Colour(255, 255, 255));
        EXPECT_EQ(level.getWallKind(), bg::SWAMP_TREE);
        EXPECT_EQ(level.getFloorKind(), bg::SWAMP);
        EXPECT_EQ(level.getTileConst(level.getEntrance()).foreground, fg::PORTAL_MAZEHOLD);
        EXPECT_EQ(level.getTileConst(level.getExit()).foreground, fg::PORTAL_MAZEHOLD);

        // Side 19 has 361 cells, which allows at most 9 mushrooms and 36 monsters after the
        // integer division. These are upper bounds only; the measured test below demands the exact
        // counts.
        int const area = size * size;
        int const mushrooms = static_cast<int>(std::count_if(placed.items.begin(), placed.items.end(),
                                                             [](auto const& item) { return item.item == ItemKind::MUSHROOM; }));
        EXPECT_LE(mushrooms, area / 40);
        EXPECT_LE(static_cast<int>(placed.spawned.size()), area / 10);
        for (auto const& [cell, id] : placed.spawned) EXPECT_TRUE(table.contains(id)) << id;

        int paths = 0, pools = 0, poison = 0;
        for (short x = 0; x < size; ++x) {
            for (short y = 0; y < size; ++y) {
                Tile const& tile = level.getTileXY(x, y);
                // A failed ASSERT leaves only this lambda, so the remaining checks of that level
                // are skipped. The cast to int prints the background as a number rather than as a
                // character.
                ASSERT_TRUE(tile.background == bg::SWAMP || tile.background == bg::SWAMP_WATER || tile.background == bg::SWAMP_TREE)
                    << int(tile.background);
                // Counts whatever is not a tree, so pools are part of the paths as well as having
                // their own count.
                paths += tile.background != bg::SWAMP_TREE;
                pools += tile.background == bg::SWAMP_WATER;
                // Poison is a foreground and pools are a background, so one cell can count for
                // both; only a tree beneath the poison is wrong.
                if (tile.foreground == fg::POISON) {
                    ++poison;
                    EXPECT_NE(tile.background, bg::SWAMP_TREE);
                }
            }
        }
        // At side 19 this asks for more than 361 / 4 = 90 cells without a tree.
        EXPECT_GT(paths, area / 4) << "paths grow through much of the swamp";
        EXPECT_GT(pools, 0);
        EXPECT_GT(poison, 0);
    };
    vorrak::testing::sweepLevels(vorrak::dungeon::FORGOTTEN_SWAMP, {{10, 25}, {11, 25}, {50, 25}, {150, 5}}, 31, check);
}

TEST(ForgottenSwamp, RandomMonstersComeFromTheSwampTable) {
    auto& generator = vorrak::LevelGenerator::getGenerator(vorrak::dungeon::FORGOTTEN_SWAMP);
    // A fixed seed makes the draws below repeat from run to run.
    globalRandom.seed(1);
    std::set<int> seen;
    // The depth runs through 0 to 199 ten times, so the set gathers monsters across shallow and
    // deep levels alike.
    for (int i = 0; i < 2000; ++i) seen.insert(*generator.randomMonster(static_cast<uint8_t>(i % 200)));
    // With even shares each monster turns up about 83 times in 2000 draws, so a missing one means
    // it is not in the table rather than bad luck.
    EXPECT_EQ(seen.size(), 24u);
    // The size alone would accept any 24 ids; these two tie the set to the swamp's list, and the
    // call below compares the whole of it.
    EXPECT_TRUE(seen.contains(MonsterID::GRAPPLEVINES) && seen.contains(MonsterID::SWAMP_WORM));
    vorrak::testing::expectEvenMonsterShares(vorrak::dungeon::FORGOTTEN_SWAMP, {MonsterID::GRAPPLEVINES, MonsterID::GIANTSNAKE,
                                                     MonsterID::GIANTMOSQUITO, MonsterID::GIANT_MAGGOT,
                                                     MonsterID::MONSTROUSTURTLE, MonsterID::GIANTLIZARD,
                                                     MonsterID::ZOMBIE, MonsterID::GHAST,
                                                     MonsterID::WILL_O_THE_WHISP, MonsterID::MUMMY,
                                                     MonsterID::HORNEDTOAD, MonsterID::POISONOUSGRAPPLEVINES,
                                                     MonsterID::POISONOUSSUFFOCATOR, MonsterID::POISONOUSBEETLE,
                                                     MonsterID::POISONMUMMY, MonsterID::SLIMEGOLEM,
                                                     MonsterID::OKLOB_PLANT, MonsterID::KILLERFROG, MonsterID::HYDRA,
                                                     MonsterID::HUMANSNAKE, MonsterID::HORNEDLIZARD,
                                                     MonsterID::GRIMLOCK, MonsterID::GREENSLIME,
                                                     MonsterID::SWAMP_WORM});
}

}  // namespace

// The swamp's chances and counts measured over seeded levels: depth 20 (side
// 29), 40 seeds (s * 7901 + 20), about 10,000 open path cells and 840 pits, so
// the pools' 40 % lies within 37-43 % and 35 % or 45 % fall outside; the
// counts are exact, at depths 20 and 60.
TEST(ForgottenSwamp, RulesMeasuredOverSeededLevels) {
    using namespace vorrak::testing;
    loadGenerationTables();
    // Depth 20 gives 29 * 29 = 841 and depth 60 gives 69 * 69 = 4761, the bases of the counts
    // below.
    auto const sq = [](Level& l) { return long(l.getSize()) * l.getSize(); };
    // The cells that were open path when the pools were laid: path ground or
    // pool, nothing on them but poison.
    LevelCount const open = [](Level& l, RecordingPopulator&) {
        long n = 0;
        for (auto const& column : l.getTiles())
            for (Tile const& t : column) n += (t.background == bg::SWAMP || t.background == bg::SWAMP_WATER) && (t.foreground == fg::EMPTY || t.foreground == fg::POISON);
        return n;
    };
    // Uses the same foreground filter as open, which keeps the pools a subset of it. Counting a
    // pool under some other foreground here alone would push the share up.
    LevelCount const pools = [](Level& l, RecordingPopulator&) {
        long n = 0;
        for (auto const& column : l.getTiles())
            for (Tile const& t : column) n += t.background == bg::SWAMP_WATER && (t.foreground == fg::EMPTY || t.foreground == fg::POISON);
        return n;
    };
    LevelCount const holes = [](Level& l, RecordingPopulator&) { return foregroundCells(l, fg::PIT_HOLE); };
    // A cell has one foreground, so the two kinds add up without counting a pit twice, and holes
    // is always a part of this sum.
    LevelCount const pits = [](Level& l, RecordingPopulator&) {
        return foregroundCells(l, fg::PIT_HOLE) + foregroundCells(l, fg::PIT_POISON_POOL_HIDDEN);
    };
    // The division drops the remainder: 841 / 40 is 21 mushrooms, 4761 / 40 is 119.
    auto const mushrooms = [=](Level& l, RecordingPopulator& p) { return itemsPlaced(p, ItemKind::MUSHROOM) == sq(l) / 40; };
    // Counted in the finished level, so a pit that a later step overwrites breaks the equality
    // just as one never laid would.
    auto const pitCount = [=](Level& l, RecordingPopulator& p) { return pits(l, p) == sq(l) / 40; };
    // Exactly 84 monsters at side 29 and 476 at side 69.
    auto const monsters = [=](Level& l, RecordingPopulator& p) { return long(p.monsterKinds.size()) == sq(l) / 10; };
    std::vector<MeasuredRule> const rules{
        {"the winding paths leave the thicket standing around them", 20, 40,
         shareOf([](Level& l, RecordingPopulator&) { return backgroundCells(l, bg::SWAMP_TREE); }, [=](Level& l, RecordingPopulator&) { return sq(l); }),
         0.44, 0.51},
        {"a path cell becomes a pool at 40 or less", 20, 40, shareOf(pools, open), 0.37, 0.43},
        {"a path cell gets poison at 25 or less", 20, 40,
         shareOf([](Level& l, RecordingPopulator&) { return foregroundCells(l, fg::POISON); }, open), 0.22, 0.28},
        {"a third of the pits are holes", 20, 40, shareOf(holes, pits), 0.27, 0.40},
        {"side^2 / 40 mushrooms", 20, 40, breaches(mushrooms), 0, 0},
        {"side^2 / 40 mushrooms", 60, 4, breaches(mushrooms), 0, 0},
        {"side^2 / 40 pits", 20, 40, breaches(pitCount), 0, 0},
        {"side^2 / 40 pits", 60, 4, breaches(pitCount), 0, 0},
        {"side^2 / 10 monsters", 20, 40, breaches(monsters), 0, 0},
        {"side^2 / 10 monsters", 60, 4, breaches(monsters), 0, 0},
    };
    // 7901 is the seed factor named above the test. Shares get a band because they rest on chance,
    // whereas the counts are held to 0 breaches.
    checkMeasuredRules(vorrak::dungeon::FORGOTTEN_SWAMP, 7901, rules);
}
