// The tombs: the same seed gives the same level, every level passes the
// invariant checks, and the crossing corridors, their guards, the portals and
// the counts of the loot steps come out as laid.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "engine/random.h"
#include "items/item_ids.h"
#include "special_generation.h"
#include "world/dungeon_kind.h"
#include "world/generator_necropolis.h"
#include "world/tile_rules.h"

namespace fg = vorrak::level::tiles::fg;

namespace bg = vorrak::level::tiles::bg;

using vorrak::LevelGenerator;
using vorrak::testing::generateKind;
using vorrak::testing::levelBytes;
using vorrak::testing::RecordingPopulator;

namespace {

using P = Position2D<short>;

bool isTombFloor(uint8_t kind) { return kind >= bg::TOMB_1 && kind <= bg::TOMB_4; }
bool isTombWall(uint8_t kind) { return kind >= bg::TOMB_WALL_1 && kind <= bg::TOMB_WALL_4; }

::testing::AssertionResult checkNecropolis(Level const& level, RecordingPopulator const& placed) {
    std::ostringstream faults;
    int const d = level.getDepth();
    int const size = level.getSize();
    int const mid = size / 2;
    if (size != d + 15) faults << "size " << size << "; ";
    if (!isTombFloor(level.getFloorKind()) || !isTombWall(level.getWallKind())) faults << "kinds; ";
    for (int i = 1; i < size - 1; ++i) {
        if (!isTombFloor(level.getTileXY(i, mid).background) || !isTombFloor(level.getTileXY(mid, i).background))
            faults << "corridor broken at " << i << "; ";
    }
    for (auto [x, y] : {std::pair{mid, 0}, {mid, size - 1}, {0, mid}, {size - 1, mid}}) {
        if (level.getTileXY(x, y).background != bg::WALL_DARK) faults << "open corridor end; ";
    }
    Tile const& centre = level.getTileXY(mid, mid);
    if (centre.foreground != fg::PENTAGRAM || centre.state != 3) faults << "no pentagram at the crossing; ";

    std::map<uint8_t, int> foregrounds;
    for (int x = 0; x < size; ++x) {
        for (int y = 0; y < size; ++y) {
            Tile const& t = level.getTileXY(x, y);
            ++foregrounds[t.foreground];
            bool const flank = (x == mid - 1 || x == mid + 1 || y == mid - 1 || y == mid + 1) && x != mid && y != mid;
            if (t.background == bg::WALL_DARK && !flank && !((x == mid || y == mid) && (x == 0 || y == 0 || x == size - 1 || y == size - 1)))
                faults << "dark wall off the corridors at (" << x << ", " << y << "); ";
            if (flank && t.isBlocking() && t.background != bg::WALL_DARK) faults << "unlined flank at (" << x << ", " << y << "); ";
            if ((t.foreground == fg::PORTCULLIS_OPEN || t.foreground == fg::PORTCULLIS_CLOSED) && !flank) faults << "portcullis off the flanks; ";
            if (!isTombFloor(t.background) && !isTombWall(t.background) && t.background != bg::WALL_DARK) faults << "foreign kind; ";
        }
    }
    if (foregrounds[fg::PORTAL_MAZEHOLD] != 2) faults << foregrounds[fg::PORTAL_MAZEHOLD] << " portals; ";
    if (level.getTileConst(level.getEntrance()).foreground != fg::PORTAL_MAZEHOLD || level.getTileConst(level.getExit()).foreground != fg::PORTAL_MAZEHOLD)
        faults << "portal missing; ";

    if (placed.spawnCalls.empty() || placed.spawnCalls.front().id != vorrak::Creatures::MonsterID::LORDOFTHEUNDEAD)
        faults << "the lord is not the first monster; ";

    // Exact counts while the open floor lasted (some of it is left at the end).
    std::set<std::pair<short, short>> itemCells;
    for (auto const& i : placed.items) itemCells.insert({i.position.x, i.position.y});
    int openLeft = 0;
    for (int x = 1; x < size - 1; ++x)
        for (int y = 1; y < size - 1; ++y) {
            Tile const& t = level.getTileXY(x, y);
            openLeft += !t.isBlocking() && t.foreground == fg::EMPTY && !itemCells.contains({short(x), short(y)});
        }
    auto countItems = [&](ItemID id) {
        return static_cast<int>(std::count_if(placed.items.begin(), placed.items.end(), [&](auto const& i) { return i.item == id; }));
    };
    int const bones = static_cast<int>(placed.bones.size());
    if (openLeft > 1) {
        if (bones != size * size / 8) faults << "bones " << bones << "; ";
        if (countItems(ItemKind::SPELL_SCROLL) != d / 4 + 1) faults << "scrolls " << countItems(ItemKind::SPELL_SCROLL) << "; ";
        if (foregrounds[fg::WEB] != d / 4) faults << "webs " << foregrounds[fg::WEB] << "; ";
        if (countItems(ItemKind::CRYSTAL_BLUE) != d / 4) faults << "crystals " << countItems(ItemKind::CRYSTAL_BLUE) << "; ";
    }
    if (placed.monstersAsked != size * size / 12) faults << "monsters asked " << placed.monstersAsked << "; ";
    if (faults.str().empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "depth " << d << ": " << faults.str();
}

}  // namespace

TEST(Necropolis, EveryLevelPassesTheChecks) {
    int offFloorPortals = 0;
    auto const check = [&](Level& level, RecordingPopulator& placed, uint8_t, int) {
        ASSERT_TRUE(checkNecropolis(level, placed));
        for (P const p : {level.getEntrance(), level.getExit()})
            offFloorPortals += level.getTileConst(p).background != level.getFloorKind();
    };
    vorrak::testing::sweepLevels(vorrak::dungeon::NECROPOLIS, {{1, 120}, {8, 60}, {50, 15}, {150, 3}}, 104729, check);
    // Levels with fewer than two dead ends of their own floor kind still get two
    // distinct portals, taken from the other tomb floors.
    EXPECT_GT(offFloorPortals, 0);
}

TEST(Necropolis, DepthEightCounts) {
    RecordingPopulator placed;
    auto level = generateKind(vorrak::dungeon::NECROPOLIS, 8, 8, placed);
    int treasures = 0;
    for (auto const& column : level->getTiles())
        for (Tile const& t : column) treasures += t.foreground == fg::HIDDEN_TREASURE;
    EXPECT_EQ(treasures, 1);
    EXPECT_EQ(std::count_if(placed.items.begin(), placed.items.end(), [](auto const& i) { return i.item == ItemKind::SPELL_SCROLL; }), 3);
}

// The tomb's chances, counts and tables measured over seeded levels: depth 20
// (side 35), 300 seeds (s * 7901 + 20), for about 2,900 dead ends of the
// level's own floor and 46,000 bones, so the lurkers' 19 % lies within
// 17-21 % and the gold keys' 5 % within 4-6.2 %, and their neighbours (3 % or
// 7 % for the keys) fall outside;
// the counts are exact, at depths 20 and 40.
TEST(Necropolis, RulesMeasuredOverSeededLevels) {
    using namespace vorrak::testing;
    loadGenerationTables();
    auto const sq = [](Level& l) { return long(l.getSize()) * l.getSize(); };
    LevelCount const coins = [](Level&, RecordingPopulator& p) { return itemsPlaced(p, 0); };
    LevelCount const chests = [](Level&, RecordingPopulator& p) { return long(p.chests.size()); };
    LevelCount const silver = [](Level&, RecordingPopulator& p) { return itemsPlaced(p, ItemKind::TOOL_SILVER_KEY); };
    LevelCount const gold = [](Level&, RecordingPopulator& p) { return itemsPlaced(p, ItemKind::TOOL_GOLD_KEY); };
    LevelCount const deadEnds = [=](Level& l, RecordingPopulator& p) { return coins(l, p) + chests(l, p) + silver(l, p) + gold(l, p); };
    auto const byDepth = [=](Level& l, RecordingPopulator& p) {
        long const d = l.getDepth();
        return itemsPlaced(p, ItemKind::SPELL_SCROLL) == d / 4 + 1 && foregroundCells(l, fg::WEB) == d / 4 &&
               itemsPlaced(p, ItemKind::CRYSTAL_BLUE) == d / 4 && foregroundCells(l, fg::HIDDEN_TREASURE) == d / 8 &&
               long(p.bones.size()) == sq(l) / 8;
    };
    auto const undead = [=](Level& l, RecordingPopulator& p) {
        return long(p.randomSpawns.size()) == sq(l) / 12 && singleSpawnsWhere(p, [](auto id) { return id == vorrak::Creatures::MonsterID::LORDOFTHEUNDEAD; }) == 1;
    };
    LevelCount const spawns = [](Level&, RecordingPopulator& p) { return long(p.randomSpawns.size()); };
    // The maze's shape, read from the tomb floors alone: its dead ends among
    // its cells, and the side passages that reach the corridors (each gets a
    // portcullis) among the flank cells. The frontier's reshuffle on a d100 of
    // 9 or less decides both: without it the maze grows depth first from one
    // flank and leaves about 8 % dead ends and 3 % passages; at 20 it leaves
    // 12 % and 17 %.
    auto const mazeCells = [](Level& l, bool endsOnly) {
        int const size = l.getSize();
        int const mid = size / 2;
        long n = 0;
        auto const floor = [&](int x, int y) { return isTombFloor(l.getTileXY(x, y).background); };
        for (int x = 1; x < size - 1; ++x)
            for (int y = 1; y < size - 1; ++y) {
                if (x == mid || y == mid || !floor(x, y)) continue;
                int const sides = floor(x - 1, y) + floor(x + 1, y) + floor(x, y - 1) + floor(x, y + 1);
                n += !endsOnly || sides == 1;
            }
        return n;
    };
    LevelCount const mazeEnds = [=](Level& l, RecordingPopulator&) { return mazeCells(l, true); };
    LevelCount const maze = [=](Level& l, RecordingPopulator&) { return mazeCells(l, false); };
    LevelCount const passages = [](Level& l, RecordingPopulator&) { return foregroundCells(l, fg::PORTCULLIS_OPEN) + foregroundCells(l, fg::PORTCULLIS_CLOSED); };
    LevelCount const flanks = [](Level& l, RecordingPopulator&) { return 4L * (l.getSize() - 1); };
    // The maze grows from the flanks only, never out of a corridor itself, so
    // the flank cells it opens (passages and stubs alike) come out as many
    // beside the one corridor as beside the other: about 17 % each. Grown out
    // of a corridor as well, the maze opens about 19 % of that one's flanks.
    auto const flankCells = [](Level& l, bool eastWest, bool openOnly) {
        int const size = l.getSize();
        int const mid = size / 2;
        long n = 0;
        for (int i = 1; i < size - 1; ++i) {
            if (i == mid) continue;
            for (int side : {mid - 1, mid + 1}) {
                Tile const& t = eastWest ? l.getTileXY(i, side) : l.getTileXY(side, i);
                n += !openOnly || !t.isBlocking();
            }
        }
        return n;
    };
    auto const openFlanks = [=](bool eastWest) {
        return shareOf([=](Level& l, RecordingPopulator&) { return flankCells(l, eastWest, true); },
                       [=](Level& l, RecordingPopulator&) { return flankCells(l, eastWest, false); });
    };
    std::vector<MeasuredRule> const rules{
        {"the maze's dead ends", 20, 300, shareOf(mazeEnds, maze), 0.10, 0.115},
        {"side passages reaching the corridors", 20, 300, shareOf(passages, flanks), 0.11, 0.15},
        {"flank cells opened beside the east-west corridor", 20, 300, openFlanks(true), 0.155, 0.185},
        {"flank cells opened beside the north-south corridor", 20, 300, openFlanks(false), 0.155, 0.185},
        {"dead end: coins 1-50", 20, 300, shareOf(coins, deadEnds), 0.46, 0.54},
        {"dead end: chest 51-82", 20, 300, shareOf(chests, deadEnds), 0.28, 0.36},
        {"dead end: silver key 83-95", 20, 300, shareOf(silver, deadEnds), 0.11, 0.15},
        {"dead end: gold key 96-100", 20, 300, shareOf(gold, deadEnds), 0.04, 0.062},
        {"a bone hides a lurker at 19 or less", 20, 300,
         shareOf([](Level& l, RecordingPopulator& p) { return lurkingBones(l, p); }, [](Level&, RecordingPopulator& p) { return long(p.bones.size()); }),
         0.17, 0.21},
        {"a portcullis is open on a coin flip", 20, 300,
         shareOf([](Level& l, RecordingPopulator&) { return foregroundCells(l, fg::PORTCULLIS_OPEN); },
                 [](Level& l, RecordingPopulator&) { return foregroundCells(l, fg::PORTCULLIS_OPEN) + foregroundCells(l, fg::PORTCULLIS_CLOSED); }),
         0.45, 0.55},
        {"scrolls, webs, crystals, treasures and bones by depth and side", 20, 300, breaches(byDepth), 0, 0},
        {"scrolls, webs, crystals, treasures and bones by depth and side", 40, 6, breaches(byDepth), 0, 0},
        {"one lord and side^2 / 12 undead", 20, 300, breaches(undead), 0, 0},
        {"one lord and side^2 / 12 undead", 40, 6, breaches(undead), 0, 0},
        {"the undead of the undead list", 20, 300,
         shareOf([](Level&, RecordingPopulator& p) { return randomSpawnsWhere(p, [](auto id) { return inMonsterList(id, vorrak::Creatures::CreatureType::UNDEAD); }); }, spawns), 1, 1},
        {"the undead up to the depth", 20, 300,
         shareOf([](Level&, RecordingPopulator& p) { return randomSpawnsWhere(p, [](auto id) { return monsterLevel(id) > 20; }); }, spawns), 0, 0},
        {"the undead above half the depth", 20, 300,
         shareOf([](Level&, RecordingPopulator& p) { return randomSpawnsWhere(p, [](auto id) { return monsterLevel(id) > 10; }); }, spawns), 0.1, 1},
    };
    checkMeasuredRules(vorrak::dungeon::NECROPOLIS, 7901, rules);
}
