// The mystic forest: reproducible, bright and wrapping, paths cleared through
// small trees only, the exit reachable, creatures from the forest's table.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <memory>
#include <utility>
#include <vector>

#include "creatures/monster_id.h"
#include "engine/random.h"
#include "items/item_ids.h"
#include "special_generation.h"
#include "world/dungeon_kind.h"
#include "world/generator_mystic_forest.h"
#include "world/level_generator.h"
#include "world/tile_rules.h"

namespace fg = vorrak::level::tiles::fg;

namespace bg = vorrak::level::tiles::bg;

using vorrak::Creatures::MonsterID;
using vorrak::LevelGenerator;
using vorrak::testing::generateKind;
using vorrak::testing::levelBytes;
using vorrak::testing::RecordingPopulator;

namespace {

// Holds forests to limits on whole levels, to step-by-step replays and to measured shares. The
// replays seed the shared globalRandom, run one step of the generator, seed again with the same
// value and walk the rules by hand, so a draw added, dropped or moved makes the two grids part.
// The measured rules add up counts over many seeds instead, since a single level says little about
// a chance.
TEST(MysticForest, EveryLevelPassesTheChecks) {
    std::set<uint16_t> const table{MonsterID::DARKWOLF, MonsterID::GRAPPLEVINES, MonsterID::GIANTSNAKE,
                                   MonsterID::GIANTMOSQUITO, MonsterID::SABERTOOTHTIGER, MonsterID::UNICORN,
                                   MonsterID::CENTAUR, MonsterID::MAMMOTH, MonsterID::FORESTNYMPH,
                                   MonsterID::GIANTWASP, MonsterID::LEPRECHAUN, MonsterID::NATURE_ANGEL,
                                   MonsterID::LIVINGEARTH, MonsterID::OKLOB_PLANT, MonsterID::ROC,
                                   MonsterID::TARANTULA, MonsterID::WOODGOLEM, MonsterID::FOREST_SPIRIT,
                                   MonsterID::DARKELF, MonsterID::DARKELF_CONJURER, MonsterID::DEEPELF,
                                   MonsterID::DRYAD};
    auto const check = [&](Level& level, RecordingPopulator& placed, uint8_t depth, int) {
        int const size = level.getSize();
        EXPECT_EQ(size, depth + 15);
        EXPECT_TRUE(level.isWrapping());
        EXPECT_TRUE(level.getAmbientLight() == vorrak::graphics::Colour(255, 255, 255));
        // Wall and floor share one background, so only the foreground tells thicket from path; the
        // tree and path counts below therefore read foregrounds.
        EXPECT_EQ(level.getWallKind(), bg::ISLAND_GRASS);
        EXPECT_EQ(level.getFloorKind(), bg::ISLAND_GRASS);
        EXPECT_EQ(level.getTileConst(level.getEntrance()).foreground, fg::PORTAL_MAZEHOLD);
        EXPECT_EQ(level.getTileConst(level.getExit()).foreground, fg::PORTAL_MAZEHOLD);

        int const area = size * size;
        // The limits use whole-number division: at depth 10 the side is 25 and the area 625, which
        // allows at most 62 spawns, asks for exactly 9 herbs and needs more than 125 open cells.
        EXPECT_LE(static_cast<int>(placed.spawned.size()), area / 10);
        for (auto const& [cell, id] : placed.spawned) EXPECT_TRUE(table.contains(id)) << id;
        int const herbs = static_cast<int>(std::count_if(placed.items.begin(), placed.items.end(),
                                                         [](auto const& item) { return item.item == ItemKind::HERB; }));
        EXPECT_EQ(herbs, area / 64);

        int open = 0, largeTrees = 0;
        for (short x = 0; x < size; ++x) {
            for (short y = 0; y < size; ++y) {
                Tile const& tile = level.getTileXY(x, y);
                // A failed ASSERT leaves the lambda at the first wrong cell, which spares a report
                // for each of the size * size cells.
                ASSERT_EQ(tile.background, bg::ISLAND_GRASS);
                open += tile.foreground == fg::EMPTY;
                // The comparison counts a run of neighbouring kinds, so the large tree kinds must
                // stay contiguous from TREE_NE to TREE_MIX_EAST.
                largeTrees += tile.foreground >= fg::TREE_NE && tile.foreground <= fg::TREE_MIX_EAST;
            }
        }
        EXPECT_GT(open, area / 5) << "paths wind through the thicket";
        EXPECT_GT(largeTrees, 0);
    };
    // Depths 10 and 11 give sides 25 and 26, so the sweep meets both an odd and an even side.
    vorrak::testing::sweepLevels(vorrak::dungeon::MYSTIC_FOREST, {{10, 20}, {11, 20}, {50, 20}, {150, 3}}, 31, check);
}

// Compares a finished level with its groves replayed alone from the same seed. This holds only
// while generation draws nothing from globalRandom before the groves; an earlier draw would shift
// every tree. The check runs one way: it looks at cells where the replay planted a large tree, not
// at large trees found elsewhere.
TEST(MysticForest, LargeTreesAreNeverCleared) {
    // Clearing the paths leaves every large tree that the groves planted.
    for (int seed = 0; seed < 10; ++seed) {
        RecordingPopulator placed;
        auto level = generateKind(vorrak::dungeon::MYSTIC_FOREST, 1000 + seed, 10, placed);
        // The side must be the one generation picks for depth 10 (10 + 15 = 25), because the grove
        // loops end by the side and another side would use up the draws differently.
        Level fresh(1, vorrak::dungeon::MYSTIC_FOREST, 25, 10);
        globalRandom.seed(1000 + seed);
        // Replays the first steps: the thicket, then the groves, as generate does.
        for (auto& column : fresh.getTiles()) {
            for (Tile& tile : column) {
                tile.background = bg::ISLAND_GRASS;
                tile.foreground = fg::SMALL_TREE;
            }
        }
        vorrak::MysticForest::plantGroves(fresh);
        for (short x = 0; x < 25; ++x) {
            for (short y = 0; y < 25; ++y) {
                uint8_t const planted = fresh.getTileXY(x, y).foreground;
                if (planted >= fg::TREE_NE && planted <= fg::TREE_MIX_EAST) {
                    uint8_t const now = level->getTileXY(x, y).foreground;
                    ASSERT_EQ(now, planted) << x << ", " << y;
                }
            }
        }
    }
}

// The groves replayed from the same draws: rows 1, 5, 9, ...; a skip of one
// column at 32 or less, else a single tree (x += 3) at 49 or less, else three
// trees reaching one column left and one row up (x += 4). Each layout is
// written as the kinds a player sees, quarter by quarter.
TEST(MysticForest, GrovesFollowTheirDrawsRowByRow) {
    // One quarter of a tree: its offset from the grove's x and y, and the foreground kind expected
    // there.
    struct Put {
        int dx, dy;
        uint8_t kind;
    };
    std::vector<Put> const single{{0, 0, 19}, {1, 0, 16}, {0, 1, 18}, {1, 1, 17}};
    // Ten cells over columns x - 1 to x + 2 and rows y - 1 to y + 1. The loops start at 1 and keep
    // x at size - 3 or less and y at size - 2 or less, so no offset leaves the grid.
    std::vector<Put> const group{{-1, -1, 19}, {0, -1, 16}, {1, -1, 19}, {2, -1, 16}, {-1, 0, 18}, {0, 0, 20},
                                 {1, 0, 21},   {2, 0, 17},  {0, 1, 18},  {1, 1, 17}};
    for (short const size : {25, 30}) {
        for (uint64_t const seed : {3u, 8u}) {
            Level planted(1, vorrak::dungeon::MYSTIC_FOREST, size, 10);
            for (auto& column : planted.getTiles())
                for (Tile& tile : column) tile.foreground = fg::SMALL_TREE;
            std::vector<std::vector<uint8_t>> expected(size, std::vector<uint8_t>(size, fg::SMALL_TREE));
            globalRandom.seed(seed);
            vorrak::MysticForest::plantGroves(planted);
            // Rewinds the generator to where plantGroves began, so that the loop below meets the
            // same numbers.
            globalRandom.seed(seed);
            int groups = 0;
            // A grove reaches from y - 1 to y + 1, so steps of 4 keep the rows apart and leave row
            // y + 2 without large trees.
            for (int y = 1; y < size - 1; y += 4) {
                int x = 1;
                do {
                    // A skip uses one draw and a tree two. Of 100 positions about 32 are skipped,
                    // 33 get a single tree (68 * 0.49) and 35 a group.
                    if (globalRandom.uniformInt(1, 100) <= 32) {
                        x += 1;
                        // In a do-while loop, continue jumps to the condition, so a skip near the
                        // edge still ends the row.
                        continue;
                    }
                    bool const one = globalRandom.uniformInt(1, 100) <= 49;
                    for (Put const& put : one ? single : group) expected[x + put.dx][y + put.dy] = put.kind;
                    groups += !one;
                    // The step leaves room for a group's left column: after a single tree at x =
                    // 1, which fills columns 1 and 2, the next position is 4 and a group there
                    // begins at column 3.
                    x += one ? 3 : 4;
                } while (x < size - 2);
            }
            // Makes sure the three-tree layout really occurred for this size and seed; otherwise
            // the comparison could pass without testing it.
            EXPECT_GT(groups, 0);
            for (short x = 0; x < size; ++x)
                for (short y = 0; y < size; ++y)
                    ASSERT_EQ(planted.getTileXY(x, y).foreground, expected[x][y]) << "size " << size << " seed " << seed << " at " << x << ", " << y;
        }
    }
}

// The paths replayed from the same draws: pop, skip a cell that touches
// another passage, clear it, gather unchosen small trees left, right, up,
// down; one is taken alone, of several the cell goes back and one is drawn;
// after each push the stack is shuffled at 9 or less.
TEST(MysticForest, PathsFollowTheirDrawsFromTheEntrance) {
    using P = Position2D<short>;
    vorrak::testing::loadTileKinds();
    for (uint64_t const seed : {5u, 12u}) {
        // Builds the same planted forest on each call, so that the generator's walk and the replay
        // start from equal grids.
        auto thicket = [] {
            auto level = std::make_unique<Level>(1, vorrak::dungeon::MYSTIC_FOREST, 25, 10);
            LevelGenerator::setWrapping(*level, true);
            for (auto& column : level->getTiles())
                for (Tile& tile : column) {
                    tile.background = bg::ISLAND_GRASS;
                    tile.foreground = fg::SMALL_TREE;
                }
            globalRandom.seed(99);
            vorrak::MysticForest::plantGroves(*level);
            // Row 11 lies between the grove rows 9 and 13, which reach only to rows 10 and 12, so
            // no large tree can cover the entrance.
            LevelGenerator::setEntrance(*level, {12, 11});
            return level;
        };
        auto cleared = thicket();
        auto expected = thicket();
        // Seeding has to come after both calls of thicket, since each of them reseeds with 99.
        globalRandom.seed(seed);
        vorrak::MysticForest::clearPaths(*cleared);
        globalRandom.seed(seed);
        std::vector<P> stack{{12, 11}};
        // Cells that were ever picked as a next step. Each is picked at most once, even if it is
        // later skipped and stays a tree, and a cell goes back on the stack only together with a
        // new pick, so the walk must end.
        std::set<std::pair<int, int>> chosen;
        while (!stack.empty()) {
            P const cell = stack.back();
            stack.pop_back();
            // The test comes when a cell is popped, not when it is pushed, because paths cleared
            // in between may have come close to it. It reads the replay's own grid, which must
            // match the generator's at this moment.
            if (LevelGenerator::touchesOtherPassage(*expected, cell)) continue;
            expected->getTile(cell).foreground = fg::EMPTY;
            std::vector<P> candidates;
            // The order left, right, up, down is part of the rule: the drawn number is an index
            // into this list, so another order would pick another cell.
            for (auto [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
                // Adding 25 before the remainder keeps it from going negative: from column 0, a
                // step left gives 24 % 25 = 24, and from column 24 a step right gives 50 % 25 = 0.
                P const next{short((cell.x + dx + 25) % 25), short((cell.y + dy + 25) % 25)};
                if (!chosen.contains({next.x, next.y}) && expected->getTile(next).foreground == fg::SMALL_TREE) candidates.push_back(next);
            }
            if (candidates.empty()) continue;
            P next = candidates[0];
            // A lone candidate costs no draw and the current cell is not kept for later; drawing
            // here anyway would shift all later numbers.
            if (candidates.size() > 1) {
                // The cell goes back beneath the next one, so the walk returns to it for another
                // branch once the newer path has ended.
                stack.push_back(cell);
                next = candidates[globalRandom.uniformInt<size_t>(0, candidates.size() - 1)];
            }
            stack.push_back(next);
            chosen.insert({next.x, next.y});
            // This draw follows every push, also that of a lone candidate. Without a shuffle the
            // newest cell is always popped first; a shuffle can bring an older one to the top and
            // start a branch there.
            if (globalRandom.uniformInt(1, 100) <= 9) globalRandom.shuffle(stack);
        }
        int open = 0;
        for (short x = 0; x < 25; ++x)
            for (short y = 0; y < 25; ++y) {
                open += expected->getTileXY(x, y).foreground == fg::EMPTY;
                ASSERT_EQ(cleared->getTileXY(x, y).foreground, expected->getTileXY(x, y).foreground) << "seed " << seed << " at " << x << ", " << y;
            }
        // Guards against two grids that agree only because the walk stopped early: over 100 of the
        // 625 cells must be open.
        EXPECT_GT(open, 100);
    }
}

TEST(MysticForest, RandomMonstersComeFromTheForestTable) {
    auto& generator = vorrak::LevelGenerator::getGenerator(vorrak::dungeon::MYSTIC_FOREST);
    globalRandom.seed(2);
    std::set<int> seen;
    // With even shares each of the 22 kinds would turn up about 91 times in 2,000 draws, so a kind
    // missing from the set points to the table and not to bad luck.
    for (int i = 0; i < 2000; ++i) seen.insert(*generator.randomMonster(10));
    EXPECT_EQ(seen.size(), 22u);
    vorrak::testing::expectEvenMonsterShares(vorrak::dungeon::MYSTIC_FOREST, {MonsterID::DARKWOLF, MonsterID::GRAPPLEVINES,
                                                      MonsterID::GIANTSNAKE, MonsterID::GIANTMOSQUITO,
                                                      MonsterID::SABERTOOTHTIGER, MonsterID::UNICORN,
                                                      MonsterID::CENTAUR, MonsterID::MAMMOTH, MonsterID::FORESTNYMPH,
                                                      MonsterID::GIANTWASP, MonsterID::LEPRECHAUN,
                                                      MonsterID::NATURE_ANGEL, MonsterID::LIVINGEARTH,
                                                      MonsterID::OKLOB_PLANT, MonsterID::ROC, MonsterID::TARANTULA,
                                                      MonsterID::WOODGOLEM, MonsterID::FOREST_SPIRIT,
                                                      MonsterID::DARKELF, MonsterID::DARKELF_CONJURER,
                                                      MonsterID::DEEPELF, MonsterID::DRYAD});
}

}  // namespace

// The forest's chances and counts measured over seeded levels: depth 20 (side
// 35), 60 seeds (s * 7901 + 20), for about 3,000 dead ends, so each band must
// lie within bounds that a neighbour of half or twice its width misses; the
// counts are exact, at depths 20 and 60.
TEST(MysticForest, RulesMeasuredOverSeededLevels) {
    using namespace vorrak::testing;
    loadGenerationTables();
    auto const sq = [](Level& l) { return long(l.getSize()) * l.getSize(); };
    LevelCount const bones = [](Level& l, RecordingPopulator&) {
        long n = 0;
        // Adds up the bone kinds from BONES_0 to BONES_10, both included, which relies on their
        // values being contiguous.
        for (uint8_t k = fg::BONES_0; k <= fg::BONES_10; ++k) n += foregroundCells(l, k);
        return n;
    };
    LevelCount const chests = [](Level&, RecordingPopulator& p) { return long(p.chests.size()); };
    LevelCount const coins = [](Level&, RecordingPopulator& p) { return itemsPlaced(p, 0); };
    LevelCount const webs = [](Level& l, RecordingPopulator&) { return foregroundCells(l, fg::WEB); };
    LevelCount const boulders = [](Level& l, RecordingPopulator&) { return foregroundCells(l, fg::BOULDER); };
    // Dead ends are not recorded as such, so their number is taken as the sum of the five things
    // one can hold. The bands 25, 35, 10, 10 and 20 make up the full 100, leaving no dead end
    // empty.
    LevelCount const deadEnds = [=](Level& l, RecordingPopulator& p) {
        return bones(l, p) + chests(l, p) + coins(l, p) + webs(l, p) + boulders(l, p);
    };
    // True when a level has its exact counts: side 35 has 1,225 cells, hence 19 mushrooms, 19
    // herbs and 122 monsters; side 75 has 5,625, hence 87, 87 and 562.
    auto const counts = [=](Level& l, RecordingPopulator& p) {
        return itemsPlaced(p, ItemKind::MUSHROOM) == sq(l) / 64 && itemsPlaced(p, ItemKind::HERB) == sq(l) / 64 && long(p.monsterKinds.size()) == sq(l) / 10;
    };
    // Each rule gives a label, a depth, a number of seeds, a measure and its lowest and highest
    // value. The entrance rule counts one per level: at side 35 the western fifth is columns 0 to
    // 6, so a share near 7 / 35 = 0.2 is expected, and its band is wide because 60 levels give
    // only 60 samples. A breach rule with 0 and 0 lets no level fail.
    std::vector<MeasuredRule> const rules{
        {"the entrance is drawn over the whole forest: in the western fifth a fifth of the time", 20, 60,
         shareOf([](Level& l, RecordingPopulator&) { return long(l.getEntrance().x < l.getSize() / 5); }, [](Level&, RecordingPopulator&) { return 1L; }), 0.07, 0.35},
        {"dead end: bones 1-25", 20, 60, shareOf(bones, deadEnds), 0.22, 0.28},
        {"dead end: chest 26-60", 20, 60, shareOf(chests, deadEnds), 0.31, 0.39},
        {"dead end: coins 61-70", 20, 60, shareOf(coins, deadEnds), 0.08, 0.12},
        {"dead end: web 71-80", 20, 60, shareOf(webs, deadEnds), 0.08, 0.12},
        {"dead end: boulder 81-100", 20, 60, shareOf(boulders, deadEnds), 0.17, 0.23},
        {"mushrooms, herbs and monsters by side", 20, 60, breaches(counts), 0, 0},
        {"mushrooms, herbs and monsters by side", 60, 4, breaches(counts), 0, 0},
    };
    checkMeasuredRules(vorrak::dungeon::MYSTIC_FOREST, 7901, rules);
}
