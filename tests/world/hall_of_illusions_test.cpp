// The hall of illusions: the same seed gives the same level, every level passes
// the invariant checks, illusionary walls look like the rock over a floor, the
// teleporters come in pairs and the monsters come from the hall's own list.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "creatures/monster_id.h"
#include "engine/random.h"
#include "items/item_ids.h"
#include "special_generation.h"
#include "world/dungeon_kind.h"
#include "world/generator_hall_of_illusions.h"
#include "world/tile_rules.h"

namespace fg = vorrak::level::tiles::fg;

namespace bg = vorrak::level::tiles::bg;

using vorrak::Creatures::MonsterID;
using vorrak::LevelGenerator;
using vorrak::testing::generateKind;
using vorrak::testing::levelBytes;
using vorrak::testing::RecordingPopulator;

namespace {

::testing::AssertionResult checkHall(Level const& level, RecordingPopulator const& placed) {
    std::ostringstream faults;
    int const d = level.getDepth();
    int const size = level.getSize();
    if (size != d + 9) faults << "size " << size << "; ";
    if (!level.isWrapping()) faults << "not wrapping; ";
    if (!(level.getAmbientLight() == vorrak::graphics::Colour(80, 80, 80))) faults << "light; ";
    if (level.getWallKind() != bg::WALL_ILLUSIONS || level.getFloorKind() != bg::FLOOR_ILLUSIONS) faults << "kinds; ";
    std::map<uint8_t, int> foregrounds;
    for (int x = 0; x < size; ++x) {
        for (int y = 0; y < size; ++y) {
            Tile const& t = level.getTileXY(x, y);
            ++foregrounds[t.foreground];
            if (t.background != bg::FLOOR_ILLUSIONS && t.background != bg::WALL_ILLUSIONS) faults << "foreign background; ";
            if (t.foreground == fg::ILLUSIONARY_WALL && (t.background != bg::FLOOR_ILLUSIONS || t.data1 != bg::WALL_ILLUSIONS || !(t.state & TileState::CONCEALED) ||
                                       (t.state & TileState::LOCKED) || !t.isBlocking()))
                faults << "illusion at (" << x << ", " << y << ") not drawn as the wall; ";
            if (t.foreground == fg::TELEPORTER) {
                Tile const& other = level.getTileXY(t.state, t.data1);
                bool const paired = other.foreground == fg::TELEPORTER && other.state == x && other.data1 == y;
                // The exit portal never replaces one end of a pair.
                if (!paired) faults << "unpaired teleporter; ";
            }
        }
    }
    if (foregrounds[fg::PORTAL_MAZEHOLD] != 2) faults << foregrounds[fg::PORTAL_MAZEHOLD] << " portals; ";
    if (foregrounds[fg::PENTAGRAM] > 1) faults << "pentagrams; ";
    for (int x = 0; x < size; ++x)
        for (int y = 0; y < size; ++y)
            // The nexus has three uses left and nobody has used it yet.
            if (Tile const& t = level.getTileXY(x, y); t.foreground == fg::PENTAGRAM && (t.state != 3 || t.data1 != 0)) faults << "pentagram uses; ";
    int const scrolls = static_cast<int>(std::count_if(placed.items.begin(), placed.items.end(), [](auto const& i) { return i.item == ItemKind::SPELL_SCROLL; }));
    int const coins = static_cast<int>(std::count_if(placed.items.begin(), placed.items.end(), [](auto const& i) { return i.item == ItemKind::COINS_SMALL; }));
    if (scrolls > d / 4 + 1 || coins > size) faults << "items; ";
    if (coins > 0 && scrolls != d / 4 + 1) faults << "scrolls " << scrolls << "; ";
    if (placed.monstersAsked != size * size / 12) faults << "monsters asked " << placed.monstersAsked << "; ";
    if (faults.str().empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "depth " << d << ": " << faults.str();
}

}  // namespace

TEST(HallOfIllusions, EveryLevelPassesTheChecks) {
    auto const check = [](Level& level, RecordingPopulator& placed, uint8_t, int) {
        ASSERT_TRUE(checkHall(level, placed));
    };
    vorrak::testing::sweepLevels(vorrak::dungeon::HALL_OF_ILLUSIONS, {{1, 200}, {10, 80}, {50, 15}, {150, 3}}, 2399, check);
}

TEST(HallOfIllusions, AnEntranceClosedInByIllusionsStillGetsAnExitBeyondThem) {
    // Small halls: an illusion in the one passage out of the entrance is
    // common there. The exit then lies behind it, never on the entrance.
    int closedIn = 0;
    for (int seed = 0; seed < 300; ++seed) {
        RecordingPopulator placed;
        auto level = generateKind(vorrak::dungeon::HALL_OF_ILLUSIONS, static_cast<uint64_t>(seed) * 6007 + 1, 1, placed);
        ASSERT_NE(level->getEntrance(), level->getExit()) << "seed " << seed;
        // Reachable on foot alone, the exit portal counting as open?
        closedIn += LevelGenerator::findFarthestPosition(*level, level->getEntrance()) == level->getEntrance();
        ASSERT_TRUE(vorrak::testing::exitReachable(*level)) << "seed " << seed;
    }
    EXPECT_GT(closedIn, 0);
}

// An illusion stands on the floor kind, shut (bit 0) and not locked (bit 1),
// keeping the tile's other bits, and is drawn with the wall kind.
TEST(HallOfIllusions, AnIllusionIsAShutUnlockedWallOverTheFloor) {
    vorrak::testing::loadTileKinds();
    Level level(1, vorrak::dungeon::HALL_OF_ILLUSIONS, 19, 10);
    LevelGenerator::setWallAndFloorKinds(level, bg::WALL_ILLUSIONS, bg::FLOOR_ILLUSIONS);
    struct Case {
        uint8_t before, after;
    };
    for (Case const c : {Case{0x00, 0x01}, Case{0x02, 0x01}, Case{0xF6, 0xF5}, Case{0x01, 0x01}}) {
        Tile& tile = level.getTileXY(4, 5);
        tile = Tile{};
        tile.background = bg::WALL_ILLUSIONS;
        tile.state = c.before;
        vorrak::HallOfIllusions::makeIllusionaryWall(level, {4, 5});
        EXPECT_EQ(tile.state, c.after) << int(c.before);
        EXPECT_EQ(tile.background, bg::FLOOR_ILLUSIONS);
        EXPECT_EQ(tile.foreground, fg::ILLUSIONARY_WALL);
        EXPECT_EQ(tile.data1, bg::WALL_ILLUSIONS);
        EXPECT_TRUE(tile.isBlocking());
    }
}

TEST(HallOfIllusions, MonstersComeFromTheHallsList) {
    std::set<int> const allowed{MonsterID::APPRENTICEWIZARD, MonsterID::WILL_O_THE_WHISP,
                                MonsterID::INVISIBLESTALKER, MonsterID::WITCH, MonsterID::SHADOW, MonsterID::PHANTOM,
                                MonsterID::MASTERILLUSIONIST, MonsterID::KOBOLD, MonsterID::DJINN};
    std::set<int> seen;
    globalRandom.seed(4);
    for (int i = 0; i < 300; ++i) {
        auto const id = LevelGenerator::getGenerator(vorrak::dungeon::HALL_OF_ILLUSIONS).randomMonster(static_cast<uint8_t>(i % 200));
        ASSERT_TRUE(id.has_value());
        seen.insert(*id);
    }
    EXPECT_EQ(seen, allowed);
    vorrak::testing::expectEvenMonsterShares(vorrak::dungeon::HALL_OF_ILLUSIONS, allowed);
}

// The hall's counts at two depths, 20 and 60 (sides 29 and 69), 10 seeds each
// (s * 7901 + depth): exact on every level; the chance of an illusion in a
// wall over 150 seeds at depth 20, about 30,000 walls that could take one:
// 14 % reads 14.1 %, and 7 % or 28 % would read far outside.
TEST(HallOfIllusions, CountsMeasuredOverSeededLevels) {
    using namespace vorrak::testing;
    loadGenerationTables();
    auto const counts = [](Level& l, RecordingPopulator& p) {
        long const side = l.getSize();
        return itemsPlaced(p, ItemKind::SPELL_SCROLL) == l.getDepth() / 4 + 1 && itemsPlaced(p, ItemKind::COINS_SMALL) == side &&
               long(p.randomSpawns.size()) == side * side / 12 && foregroundCells(l, fg::PENTAGRAM) == 1 &&
               foregroundCells(l, fg::TELEPORTER) == 2 * (side * side / 16);
    };
    // Illusions in walls: all of them less the side / 2 in the passages; the
    // walls that could still take one are walls open on two opposite sides
    // (wrapped); illusions placed before make some walls drop out of both
    // sides alike.
    LevelCount const wallIllusions = [](Level& l, RecordingPopulator&) { return foregroundCells(l, fg::ILLUSIONARY_WALL) - l.getSize() / 2; };
    LevelCount const openWalls = [](Level& l, RecordingPopulator&) {
        int const size = l.getSize();
        auto open = [&](int x, int y) { return l.getTileXY(l.wrap(x), l.wrap(y)).isWalkable(); };
        long n = 0;
        for (int x = 0; x < size; ++x) {
            for (int y = 0; y < size; ++y) {
                Tile const& t = l.getTileXY(x, y);
                if (t.foreground != fg::EMPTY || t.background != bg::WALL_ILLUSIONS) continue;
                n += (open(x - 1, y) && open(x + 1, y)) || (open(x, y - 1) && open(x, y + 1));
            }
        }
        return n;
    };
    LevelCount const wallSites = [=](Level& l, RecordingPopulator& p) { return wallIllusions(l, p) + openWalls(l, p); };
    std::vector<MeasuredRule> const rules{
        {"depth / 4 + 1 scrolls, side coins, side^2 / 12 monsters, one pentagram, side^2 / 16 teleporter pairs", 20, 10, breaches(counts), 0, 0},
        {"depth / 4 + 1 scrolls, side coins, side^2 / 12 monsters, one pentagram, side^2 / 16 teleporter pairs", 60, 10, breaches(counts), 0, 0},
        {"an illusion in a wall at 14 or less", 20, 150, shareOf(wallIllusions, wallSites), 0.12, 0.165},
    };
    checkMeasuredRules(vorrak::dungeon::HALL_OF_ILLUSIONS, 7901, rules);
}
