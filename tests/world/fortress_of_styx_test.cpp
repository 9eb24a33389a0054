// The fortress of Styx: reproducible, its two mazes joined only by the road
// across the lava, with the boss door, the hell knight, portcullises clear of
// the road and at most three gold keys in the western half.
#include <gtest/gtest.h>

#include <algorithm>

#include "creatures/monster_id.h"
#include "items/item_ids.h"
#include "special_generation.h"
#include "world/dungeon_kind.h"
#include "world/generator_fortress_of_styx.h"
#include "world/tile_rules.h"

namespace fg = vorrak::level::tiles::fg;

namespace bg = vorrak::level::tiles::bg;

using vorrak::testing::generateKind;
using vorrak::testing::levelBytes;
using vorrak::testing::RecordingPopulator;

namespace {

bool isStyxLava(uint8_t background) { return background >= bg::LAVA_1 && background <= bg::LAVA_4; }

TEST(FortressOfStyx, EveryLevelPassesTheChecks) {
    auto const check = [&](Level& level, RecordingPopulator& placed, uint8_t depth, int) {
        short const size = level.getSize();
        short const c = size / 2, w = size / 4, h = w / 2;
        EXPECT_EQ(size, depth + 15);
        EXPECT_FALSE(level.isWrapping());
        EXPECT_TRUE(level.getAmbientLight() == vorrak::graphics::Colour(120, 80, 50));
        EXPECT_EQ(level.getWallKind(), bg::WALL_DARK);
        EXPECT_EQ(level.getFloorKind(), bg::FLOOR_MESH);
        auto const entrance = level.getEntrance();
        auto const exit = level.getExit();
        EXPECT_LE(entrance.x, c - w);
        EXPECT_GE(exit.x, c + w + 1);
        EXPECT_EQ(level.getTileConst(entrance).foreground, fg::PORTAL_MAZEHOLD);
        EXPECT_EQ(level.getTileConst(exit).foreground, fg::PORTAL_MAZEHOLD);

        // The road and its bridge, the boss door and its guard.
        for (short x = 1; x <= size - 2; ++x) {
            uint8_t const ground = level.getTileXY(x, c).background;
            EXPECT_EQ(ground, x > c - h && x < c + h ? bg::FLOOR_COBBLESTONE : bg::FLOOR_MESH) << "road at x " << x;
        }
        EXPECT_EQ(level.getTileXY(c + h, c).foreground, fg::BOSS_DOOR);
        ASSERT_FALSE(placed.spawned.empty());
        EXPECT_EQ(placed.spawned.front(), (std::pair{Position2D<short>{c, c}, vorrak::Creatures::MonsterID::HELLKNIGHT}));

        // The river runs top to bottom outside the road; the outer ring is stone.
        int lava = 0;
        for (short x = c - h + 1; x <= c + h - 1; ++x) {
            for (short y = 1; y <= size - 2; ++y) lava += y != c && isStyxLava(level.getTileXY(x, y).background);
        }
        EXPECT_GE(lava, (2 * h - 1) * (size - 3) * 9 / 10);
        for (short i = 1; i <= size - 2; ++i) {
            EXPECT_EQ(level.getTileXY(i, 0).background, bg::WALL_DARK_STONE);
            EXPECT_EQ(level.getTileXY(size - 1, i).background, bg::WALL_DARK_STONE);
        }
        // The wall lines beside the river are stone wherever they block (a
        // closed portcullis too; the road keeps its floor under the boss
        // door), and each opens onto the lava somewhere.
        for (short x : {short(c - h), short(c + h)}) {
            int portcullises = 0;
            for (short y = 1; y <= size - 2; ++y) {
                Tile const& t = level.getTileXY(x, y);
                if (y != c && t.isBlocking()) {
                    EXPECT_EQ(t.background, bg::WALL_DARK_STONE) << "wall line at " << x << ", " << y;
                }
                portcullises += t.foreground == fg::PORTCULLIS_CLOSED;
            }
            EXPECT_GT(portcullises, 0) << "wall line at x " << x;
        }
        // Portcullises only in the wall lines, away from the road, two rows apart.
        for (short x = 0; x < size; ++x) {
            short last = -10;
            for (short y = 0; y < size; ++y) {
                if (level.getTileXY(x, y).foreground != fg::PORTCULLIS_CLOSED) continue;
                EXPECT_TRUE(x == c - h || x == c + h) << x;
                EXPECT_TRUE(y < c - 3 || y > c + 3) << y;
                EXPECT_GE(y - last, 2);
                last = y;
            }
        }
        int const keys = static_cast<int>(std::count_if(placed.items.begin(), placed.items.end(), [&](auto const& item) {
            EXPECT_TRUE(item.item != ItemKind::TOOL_GOLD_KEY || item.position.x < c);
            return item.item == ItemKind::TOOL_GOLD_KEY;
        }));
        EXPECT_LE(keys, 3);
        EXPECT_EQ(placed.monstersAsked, size * size / 12);
    };
    vorrak::testing::sweepLevels(vorrak::dungeon::FORTRESS_OF_STYX, {{10, 25}, {11, 25}, {50, 25}, {150, 4}}, 31, check);
}

TEST(FortressOfStyx, RandomMonstersComeFromTheStandardTable) {
    vorrak::testing::monstersMatchStandardList(vorrak::dungeon::FORTRESS_OF_STYX, 60, vorrak::Creatures::CreatureType::DEMON);
}

}  // namespace

// The fortress's chances, counts and tables measured over seeded levels: depth
// 20 (side 35), 120 seeds (s * 7901 + 20), for about 2,500 dead ends beyond
// the keys and 2,400 bones, so each band must lie within bounds that a
// neighbour of half or twice its width misses; the counts are exact, at
// depths 20 and 50.
TEST(FortressOfStyx, RulesMeasuredOverSeededLevels) {
    using namespace vorrak::testing;
    loadGenerationTables();
    auto const sq = [](Level& l) { return long(l.getSize()) * l.getSize(); };
    auto const items = [](ItemID id) -> LevelCount { return [=](Level&, RecordingPopulator& p) { return itemsPlaced(p, id); }; };
    LevelCount const chests = [](Level&, RecordingPopulator& p) { return long(p.chests.size()); };
    LevelCount const boulders = [](Level& l, RecordingPopulator&) { return foregroundCells(l, fg::BOULDER); };
    // Less the side / 10 crystals of the open floor.
    LevelCount const crystals = [](Level& l, RecordingPopulator& p) { return itemsPlaced(p, ItemKind::CRYSTAL_BLUE) - l.getSize() / 10; };
    // The dead ends past the three gold keys.
    LevelCount const deadEnds = [=](Level& l, RecordingPopulator& p) {
        return items(ItemKind::COINS_SMALL)(l, p) + items(ItemKind::COINS_MEDIUM)(l, p) + items(ItemKind::COINS_LARGE)(l, p) + chests(l, p) +
               boulders(l, p) + crystals(l, p) + items(ItemKind::SPELL_SCROLL)(l, p);
    };
    auto const keys = [](Level& l, RecordingPopulator& p) {
        int const c = l.getSize() / 2;
        return itemsPlaced(p, ItemKind::TOOL_GOLD_KEY) == 3 &&
               placedWhere(p, [&](auto const& i) { return i.item == ItemKind::TOOL_GOLD_KEY && i.position.x >= c; }) == 0;
    };
    auto const pits = [](Level& l, RecordingPopulator&) {
        long pits = 0;
        for (uint8_t k : {fg::PIT_HOLE, fg::PIT_FLAMES_HIDDEN, fg::PIT_SPIKED_HIDDEN, fg::PIT_HELLFIRE_SPIKES_HIDDEN}) pits += foregroundCells(l, k);
        long const freeBefore = long(vorrak::LevelGenerator::getFreePositions(l).size()) - l.getSize() / 10 + pits;
        return pits == freeBefore / 20 + 1;
    };
    auto const counts = [=](Level& l, RecordingPopulator& p) {
        return long(p.bones.size()) == l.getDepth() && long(p.randomSpawns.size()) == sq(l) / 12 &&
               singleSpawnsWhere(p, [](auto id) { return id == vorrak::Creatures::MonsterID::HELLKNIGHT; }) == 1 &&
               foregroundCells(l, fg::SANCTUM) == 1 && foregroundCells(l, fg::PENTAGRAM) == 1;
    };
    LevelCount const spawns = [](Level&, RecordingPopulator& p) { return long(p.randomSpawns.size()); };
    std::vector<MeasuredRule> const rules{
        {"three gold keys in the western dead ends first", 20, 120, breaches(keys), 0, 0},
        {"dead end: small coins 0-19", 20, 120, shareOf(items(ItemKind::COINS_SMALL), deadEnds), 0.17, 0.23},
        {"dead end: medium coins 20-39", 20, 120, shareOf(items(ItemKind::COINS_MEDIUM), deadEnds), 0.17, 0.23},
        {"dead end: large coins 40-49", 20, 120, shareOf(items(ItemKind::COINS_LARGE), deadEnds), 0.08, 0.12},
        {"dead end: chest 50-84", 20, 120, shareOf(chests, deadEnds), 0.31, 0.39},
        {"dead end: boulder 85-89", 20, 120, shareOf(boulders, deadEnds), 0.035, 0.067},
        {"dead end: crystal 90-94", 20, 120, shareOf(crystals, deadEnds), 0.035, 0.067},
        {"dead end: scroll 95-99", 20, 120, shareOf(items(ItemKind::SPELL_SCROLL), deadEnds), 0.035, 0.067},
        {"a bone hides a lurker above 74", 20, 120,
         shareOf([](Level& l, RecordingPopulator& p) { return lurkingBones(l, p); }, [](Level&, RecordingPopulator& p) { return long(p.bones.size()); }),
         0.22, 0.30},
        {"free / 20 + 1 pits", 20, 120, breaches(pits), 0, 0},
        {"free / 20 + 1 pits", 50, 6, breaches(pits), 0, 0},
        {"bones, altars, the hellknight and side^2 / 12 monsters", 20, 120, breaches(counts), 0, 0},
        {"bones, altars, the hellknight and side^2 / 12 monsters", 50, 6, breaches(counts), 0, 0},
        {"monsters of the demon list", 20, 120,
         shareOf([](Level&, RecordingPopulator& p) { return randomSpawnsWhere(p, [](auto id) { return inMonsterList(id, vorrak::Creatures::CreatureType::DEMON); }); }, spawns), 1, 1},
        {"monsters up to the depth", 20, 120,
         shareOf([](Level&, RecordingPopulator& p) { return randomSpawnsWhere(p, [](auto id) { return monsterLevel(id) > 20; }); }, spawns), 0, 0},
        {"monsters above half the depth", 20, 120,
         shareOf([](Level&, RecordingPopulator& p) { return randomSpawnsWhere(p, [](auto id) { return monsterLevel(id) > 10; }); }, spawns), 0.1, 1},
    };
    checkMeasuredRules(vorrak::dungeon::FORTRESS_OF_STYX, 7901, rules);
}
