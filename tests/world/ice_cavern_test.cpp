// The ice cavern: every level passes the invariant checks at several depths,
// the same seed gives the same level, and the cavern keeps its own promises:
// ice walls on snow, ice blocks standing on snow, altars with three uses,
// holes, and cold-dwelling monsters only.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "creatures/monster_id.h"
#include "engine/random.h"
#include "special_generation.h"
#include "world/dungeon_kind.h"
#include "world/generator_ice_cavern.h"
#include "world/tile_rules.h"

namespace fg = vorrak::level::tiles::fg;

namespace bg = vorrak::level::tiles::bg;

using vorrak::Creatures::MonsterID;
using vorrak::LevelGenerator;
using vorrak::testing::generateKind;
using vorrak::testing::levelBytes;
using vorrak::testing::RecordingPopulator;

namespace {

const std::set<int> coldDwellers{MonsterID::STONEGOLEM, MonsterID::FROSTDEMON, MonsterID::BLUEDRAGON,
                                 MonsterID::ICEGRAPPLEVINES, MonsterID::ICEGIANT, MonsterID::MAMMOTH,
                                 MonsterID::WRAITH, MonsterID::SABERTOOTHTIGER, MonsterID::FROST_HOUND,
                                 MonsterID::FROST_GIANT};

struct Counts {
    int iceBlocks = 0, sanctums = 0, pentagrams = 0, holes = 0;
};

::testing::AssertionResult checkCavern(Level const& level, RecordingPopulator const& placed, Counts& counts) {
    std::ostringstream faults;
    int const d = level.getDepth();
    int const size = level.getSize();
    if (size != d + 15) faults << "size " << size << "; ";
    if (level.getWallKind() != bg::ICE_WALL || level.getFloorKind() != bg::SNOW) faults << "kinds; ";
    if (!(level.getAmbientLight() == vorrak::graphics::Colour(50, 50, 100))) faults << "light; ";
    if (level.getTileConst(level.getEntrance()).foreground != fg::PORTAL_MAZEHOLD) faults << "entrance not a portal; ";
    if (level.getTileConst(level.getExit()).foreground != fg::PORTAL_MAZEHOLD) faults << "exit not a portal; ";
    if (static_cast<int>(placed.bones.size()) > d) faults << "bones; ";
    for (short x = 0; x < size; ++x) {
        for (short y = 0; y < size; ++y) {
            Tile const& t = level.getTileXY(x, y);
            if (t.background != bg::SNOW && t.background != bg::ICE_WALL) faults << "background " << int(t.background) << "; ";
            if (t.foreground == fg::ICE_BLOCK) {
                ++counts.iceBlocks;
                if (t.background != bg::SNOW) faults << "ice block on a wall; ";
            }
            if (t.foreground == fg::SANCTUM || t.foreground == fg::PENTAGRAM) {
                (t.foreground == fg::SANCTUM ? counts.sanctums : counts.pentagrams) += 1;
                if (t.state != 3 || t.data1 != 0) faults << "altar without three uses; ";
            }
            counts.holes += t.foreground == fg::PIT_HOLE;
        }
    }
    if (faults.str().empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "depth " << d << ": " << faults.str();
}

}  // namespace

TEST(IceCavern, EveryLevelPassesTheChecks) {
    auto const check = [](Level& level, RecordingPopulator& placed, uint8_t, int) {
        Counts counts;
        ASSERT_TRUE(checkCavern(level, placed, counts));
        int const size = level.getSize();
        EXPECT_GE(counts.iceBlocks, size * size / 8);
        EXPECT_EQ(counts.sanctums, 1);
        EXPECT_EQ(counts.pentagrams, 1);
        EXPECT_GE(counts.holes, 1);
        EXPECT_EQ(placed.monstersAsked, size * size / 12);
    };
    vorrak::testing::sweepLevels(vorrak::dungeon::ICE_CAVERN, {{1, 60}, {10, 60}, {50, 8}, {150, 8}}, 6151, check);
}

TEST(IceCavern, OnlyColdDwellersLiveThere) {
    EXPECT_EQ(vorrak::testing::monstersDrawn(vorrak::dungeon::ICE_CAVERN, 21, {1, 200}, 300), coldDwellers);
    vorrak::testing::expectEvenMonsterShares(vorrak::dungeon::ICE_CAVERN, coldDwellers);
}

TEST(IceCavern, TheRunningGamesPopulatorLaysRealThings) {
    vorrak::testing::sweepWithGamePopulator(vorrak::dungeon::ICE_CAVERN, 20, 11, 4, [](Level& level) {
        std::vector<int> monsters;
        ASSERT_NO_FATAL_FAILURE(vorrak::testing::collectMonsterIds(level, monsters));
        for (int id : monsters) EXPECT_TRUE(coldDwellers.contains(id));
        EXPECT_GT(monsters.size(), 0u);
        EXPECT_FALSE(level.getItems().empty());
        // What lies in the dead ends stays in the open: no ice block, bones,
        // altar or hole is laid over an item.
        for (auto const& item : level.getItems())
            EXPECT_EQ(level.getTileConst(item->getPosition()).foreground, fg::EMPTY) << item->getPosition().x << ", " << item->getPosition().y;
    });
}

// The cavern's chances, counts and tables measured over seeded levels: depth
// 10 (side 25), 120 seeds (s * 7919 + 10), about 2,000 dead ends and 1,200
// bones, so a 5 % band lies within 3.5-6.5 % and a neighbour of half or twice
// its width falls outside; the counts are exact, at depths 10 and 30.
TEST(IceCavern, RulesMeasuredOverSeededLevels) {
    using namespace vorrak::testing;
    loadGenerationTables();
    auto const [coins, chests, boulders, crystals, scrolls, deadEnds] = cavernDeadEnds();
    auto const sq = [](Level& l) { return long(l.getSize()) * l.getSize(); };
    // Open floor: the floor kind with nothing on it (the recorder keeps items
    // off the tiles, so the side / 10 crystal cells count as open).
    auto const openFloor = [](Level& l) {
        long n = 0;
        for (auto const& column : l.getTiles())
            for (Tile const& t : column) n += t.background == l.getFloorKind() && t.foreground == fg::EMPTY;
        return n;
    };
    auto const holes = [=](Level& l, RecordingPopulator&) {
        long const holes = foregroundCells(l, fg::PIT_HOLE);
        return holes == (openFloor(l) - l.getSize() / 10 + holes) / 20 + 1;
    };
    // Thin walls between two passages that stayed walls, against those made
    // ice blocks: the blocks beyond the side^2 / 8 laid in the open. Counted
    // on the finished level, walls that only became thin as their neighbours
    // broke count too, so 20 % shows as about 18 % (17,279 walls: 18.3 %)
    // and 25 % as about 23 %.
    LevelCount const breakable = [=](Level& l, RecordingPopulator&) { return foregroundCells(l, fg::ICE_BLOCK) - sq(l) / 8; };
    LevelCount const thinWalls = [=](Level& l, RecordingPopulator& p) {
        auto const floor = [&](int x, int y) { return l.getTileXY(x, y).background == l.getFloorKind(); };
        long n = 0;
        for (int x = 1; x < l.getSize() - 1; ++x)
            for (int y = 1; y < l.getSize() - 1; ++y)
                n += l.getTileXY(x, y).background == l.getWallKind() &&
                     ((floor(x - 1, y) && floor(x + 1, y)) || (floor(x, y - 1) && floor(x, y + 1)));
        return n + breakable(l, p);
    };
    auto const wanderers = [=](Level& l, RecordingPopulator& p) { return long(p.randomSpawns.size()) == sq(l) / 12; };
    std::vector<MeasuredRule> const rules{
        {"dead end: coins 1-50", 10, 120, shareOf(coins, deadEnds), 0.46, 0.54},
        {"dead end: chest 51-85", 10, 120, shareOf(chests, deadEnds), 0.31, 0.39},
        {"dead end: boulder 86-90", 10, 120, shareOf(boulders, deadEnds), 0.035, 0.065},
        {"dead end: crystal 91-95", 10, 120, shareOf(crystals, deadEnds), 0.035, 0.065},
        {"dead end: scroll 96-100", 10, 120, shareOf(scrolls, deadEnds), 0.035, 0.065},
        {"a thin wall breaks at 20 or less", 10, 120, shareOf(breakable, thinWalls), 0.165, 0.205},
        {"a bone hides a lurker at 75 or more", 10, 120,
         shareOf([](Level& l, RecordingPopulator& p) { return lurkingBones(l, p); }, [](Level&, RecordingPopulator& p) { return long(p.bones.size()); }),
         0.22, 0.30},
        {"depth bones", 10, 120, breaches([](Level&, RecordingPopulator& p) { return p.bones.size() == 10; }), 0, 0},
        {"depth bones", 30, 10, breaches([](Level&, RecordingPopulator& p) { return p.bones.size() == 30; }), 0, 0},
        {"a sanctum and a pentagram", 10, 120,
         breaches([](Level& l, RecordingPopulator&) { return foregroundCells(l, fg::SANCTUM) == 1 && foregroundCells(l, fg::PENTAGRAM) == 1; }), 0, 0},
        {"open / 20 + 1 holes", 10, 120, breaches(holes), 0, 0},
        {"open / 20 + 1 holes", 30, 10, breaches(holes), 0, 0},
        {"side^2 / 12 wandering monsters", 10, 120, breaches(wanderers), 0, 0},
        {"side^2 / 12 wandering monsters", 30, 10, breaches(wanderers), 0, 0},
    };
    checkMeasuredRules(vorrak::dungeon::ICE_CAVERN, 7919, rules);
}
