// The spider hive: the same seed gives the same level, every level passes the
// invariant checks, the queen comes first, no ordinary door survives and the
// bones never hide a lurker.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "creatures/monster_id.h"
#include "engine/random.h"
#include "items/item_ids.h"
#include "special_generation.h"
#include "world/dungeon_kind.h"
#include "world/generator_spider_hive.h"
#include "world/tile_rules.h"

namespace fg = vorrak::level::tiles::fg;

namespace bg = vorrak::level::tiles::bg;

using vorrak::LevelGenerator;
using vorrak::testing::generateKind;
using vorrak::testing::levelBytes;
using vorrak::testing::RecordingPopulator;

namespace {

::testing::AssertionResult checkSpiderHive(Level const& level, RecordingPopulator const& placed) {
    std::ostringstream faults;
    int const d = level.getDepth();
    int const size = level.getSize();
    if (size != d + 9) faults << "size " << size << "; ";
    if (level.getWallKind() != bg::WALL_DARK_BRICK || level.getFloorKind() != bg::FLOOR_DIRT) faults << "kinds; ";
    std::map<uint8_t, int> foregrounds;
    for (int x = 0; x < size; ++x) {
        for (int y = 0; y < size; ++y) {
            Tile const& t = level.getTileXY(x, y);
            ++foregrounds[t.foreground];
            if (t.background != bg::WALL_DARK_BRICK && t.background != bg::FLOOR_DIRT) faults << "foreign background; ";
            if (t.foreground == fg::SECRET_DOOR && (!(t.state & TileState::CONCEALED) || (t.state & TileState::LOCKED) || t.data1 != bg::WALL_DARK_BRICK))
                faults << "secret door not drawn as the wall at (" << x << ", " << y << "); ";
        }
    }
    if (foregrounds[fg::CLOSED_DOOR] != 0) faults << foregrounds[fg::CLOSED_DOOR] << " ordinary doors; ";
    if (foregrounds[fg::PORTAL_MAZEHOLD] != 2) faults << foregrounds[fg::PORTAL_MAZEHOLD] << " portals; ";
    if (placed.spawnCalls.empty() || placed.spawnCalls.front().id != vorrak::Creatures::MonsterID::SPIDERQUEEN)
        faults << "the queen is not the first monster; ";
    if (static_cast<int>(placed.spawnCalls.size()) > 1 + size * size / 12) faults << "too many spiders; ";
    for (auto const& p : placed.bones) {
        if (level.getTileConst(p).state != 0) faults << "a bone lurker; ";
    }
    if (static_cast<int>(placed.bones.size()) > d) faults << "bones " << placed.bones.size() << "; ";
    if (placed.monstersAsked != 0) faults << "random spawns; ";
    if (faults.str().empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "depth " << d << ": " << faults.str();
}

}  // namespace

TEST(SpiderHive, EveryLevelPassesTheChecks) {
    auto const check = [](Level& level, RecordingPopulator& placed, uint8_t, int) {
        ASSERT_TRUE(checkSpiderHive(level, placed));
    };
    vorrak::testing::sweepLevels(vorrak::dungeon::SPIDER_HIVE, {{1, 150}, {10, 80}, {50, 15}, {150, 3}}, 7907, check);
}

TEST(SpiderHive, HiddenTreasuresGrowWithDepth) {
    // Hidden treasures of the free floor (dead ends may add more).
    for (auto [depth, least] : {std::pair{1, 1}, {25, 2}, {50, 3}}) {
        RecordingPopulator placed;
        auto level = generateKind(vorrak::dungeon::SPIDER_HIVE, 5, static_cast<uint8_t>(depth), placed);
        int treasures = 0;
        for (auto const& column : level->getTiles())
            for (Tile const& t : column) treasures += t.foreground == fg::HIDDEN_TREASURE && t.state == 0;
        EXPECT_GE(treasures, least) << "depth " << depth;
        EXPECT_EQ(static_cast<int>(placed.bones.size()), depth);
    }
}

// The hive's chances, counts and tables measured over seeded levels: depth 20
// (side 29), 150 seeds (s * 7907 + 20), about 3,000 dead ends, so a 3-5 %
// band lies well inside its bounds and a neighbour of half or twice its width
// falls outside; the counts are exact, at depths 20 and 40 (8 seeds); the
// spiders' levels at depths 1 (raised to 5) and 20, 150 seeds each. The 32 %
// door chance reads about 35 % over 15,000 walls and doors (16 % and 64 %
// read far outside).
TEST(SpiderHive, RulesMeasuredOverSeededLevels) {
    using namespace vorrak::testing;
    loadGenerationTables();
    auto const deadEndItems = [](ItemID id) -> LevelCount { return [=](Level&, RecordingPopulator& p) { return itemsPlaced(p, id); }; };
    LevelCount const chests = [](Level&, RecordingPopulator& p) { return long(p.chests.size()); };
    // Hidden treasures beyond the depth / 25 + 1 laid on the free floor.
    LevelCount const treasures = [](Level& l, RecordingPopulator&) { return foregroundCells(l, fg::HIDDEN_TREASURE) - (l.getDepth() / 25 + 1); };
    LevelCount const deadEnds = [=](Level& l, RecordingPopulator& p) { return long(p.items.size()) + chests(l, p) + treasures(l, p); };
    auto const sq = [](Level& l) { return long(l.getSize()) * l.getSize(); };
    auto const spiders = [=](Level& l, RecordingPopulator& p) { return long(p.spawnCalls.size()) - 1 == sq(l) / 12; };
    LevelCount const drawn = [](Level&, RecordingPopulator& p) { return singleSpawnsWhere(p, [](auto id) { return id != vorrak::Creatures::MonsterID::SPIDERQUEEN; }); };
    auto const spidersAbove = [](int level) -> LevelCount {
        return [=](Level&, RecordingPopulator& p) { return singleSpawnsWhere(p, [=](auto id) { return id != vorrak::Creatures::MonsterID::SPIDERQUEEN && monsterLevel(id) > level; }); };
    };
    // Webs: n / 10 of the n cells left after the spiders (the free cells
    // noted when the queen came, less the queen and the spiders).
    auto const webs = [](Level& l, RecordingPopulator& p) {
        return foregroundCells(l, fg::WEB) == (p.notes.at("free") - long(p.spawnCalls.size())) / 10;
    };
    // Hidden treasures of the free cells: all of them less those of the dead
    // ends (the dead ends counted after the last bones, less their items and
    // chests). One may land on a dead end's treasure and be lost.
    LevelCount const freeTreasures = [](Level& l, RecordingPopulator& p) {
        long const deadEndTreasures = p.notes.at("dead ends") - long(p.items.size()) - long(p.chests.size());
        return foregroundCells(l, fg::HIDDEN_TREASURE) - deadEndTreasures;
    };
    LevelCount const levels = [](Level&, RecordingPopulator&) { return 1L; };
    auto const doors = [](bool wallsToo) -> LevelCount {
        return [=](Level& l, RecordingPopulator&) {
            DoorSites const sites = doorSites(l, [](Tile const& t) { return t.background == bg::WALL_DARK_BRICK; });
            return sites.doors + (wallsToo ? sites.walls : 0);
        };
    };
    std::vector<MeasuredRule> const rules{
        {"n / 10 webs", 20, 150, breaches(webs), 0, 0},
        {"n / 10 webs", 40, 8, breaches(webs), 0, 0},
        {"depth / 25 + 1 hidden treasures", 20, 150, shareOf(freeTreasures, levels), 0.95, 1.0},
        {"depth / 25 + 1 hidden treasures", 40, 8, shareOf(freeTreasures, levels), 1.75, 2.0},
        {"a door in a wall at 32 or less", 20, 150, shareOf(doors(false), doors(true)), 0.28, 0.41},
        {"dead end: coins 1-34", 20, 150, shareOf(deadEndItems(0), deadEnds), 0.30, 0.38},
        {"dead end: mushroom 35-50", 20, 150, shareOf(deadEndItems(ItemKind::MUSHROOM), deadEnds), 0.13, 0.19},
        {"dead end: chest 51-69", 20, 150, shareOf(chests, deadEnds), 0.16, 0.22},
        {"dead end: herb 70-75", 20, 150, shareOf(deadEndItems(ItemKind::HERB), deadEnds), 0.045, 0.08},
        {"dead end: hidden treasure 76-84", 20, 150, shareOf(treasures, deadEnds), 0.07, 0.11},
        {"dead end: silver key 85-88", 20, 150, shareOf(deadEndItems(ItemKind::TOOL_SILVER_KEY), deadEnds), 0.028, 0.055},
        {"dead end: gold key 89-91", 20, 150, shareOf(deadEndItems(ItemKind::TOOL_GOLD_KEY), deadEnds), 0.018, 0.042},
        {"dead end: crystal 92-95", 20, 150, shareOf(deadEndItems(ItemKind::CRYSTAL_BLUE), deadEnds), 0.028, 0.055},
        {"dead end: scroll 96-100", 20, 150, shareOf(deadEndItems(ItemKind::SPELL_SCROLL), deadEnds), 0.035, 0.067},
        {"dead-end chests by depth, mimics allowed", 20, 150,
         breaches([](Level&, RecordingPopulator& p) { return chestsWhere(p, [](auto const& c) { return !c.allowMimic || c.kind || c.content; }) == 0; }),
         0, 0},
        {"side^2 / 12 spiders", 20, 150, breaches(spiders), 0, 0},
        {"side^2 / 12 spiders", 40, 8, breaches(spiders), 0, 0},
        {"spiders of the spider list", 20, 150,
         shareOf([](Level&, RecordingPopulator& p) { return singleSpawnsWhere(p, [](auto id) { return id != vorrak::Creatures::MonsterID::SPIDERQUEEN && inMonsterList(id, vorrak::Creatures::CreatureType::SPIDER); }); }, drawn),
         1, 1},
        {"spiders up to level 5 at depth 1", 1, 150, shareOf(spidersAbove(5), drawn), 0, 0},
        {"spiders above level 1 at depth 1", 1, 150, shareOf(spidersAbove(1), drawn), 0.3, 1},
        // Up to level 5 the list holds spiders of levels 3, 5 and 5.
        {"spiders of level 5 at depth 1", 1, 150, shareOf(spidersAbove(4), drawn), 0.55, 0.78},
        {"spiders up to the depth", 20, 150, shareOf(spidersAbove(20), drawn), 0, 0},
        {"spiders above half the depth", 20, 150, shareOf(spidersAbove(10), drawn), 0.2, 1},
        {"depth bones, no lurker", 20, 150,
         breaches([](Level& l, RecordingPopulator& p) { return p.bones.size() == 20 && lurkingBones(l, p) == 0; }), 0, 0},
    };
    checkMeasuredRules(vorrak::dungeon::SPIDER_HIVE, 7907, rules, [](RecordingPopulator& placed) {
        placed.watch = [&placed](Level const& l, RecordingPopulator::Placing what, Position2D<short> const&) {
            if (what == RecordingPopulator::Placing::monster && !placed.notes.contains("free")) placed.notes["free"] = freeCellCount(l);
            if (what == RecordingPopulator::Placing::bones && placed.bones.size() == l.getDepth()) placed.notes["dead ends"] = deadEndCount(l);
        };
    });
}
