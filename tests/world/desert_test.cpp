// The desert: every level passes the invariant checks at several depths, the
// same seed gives the same level, and the desert keeps its own promises: a
// wrapping sea of sand without walls, whole palm groves, cacti, beasts only,
// and the exit at the greatest distance from the entrance.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <set>
#include <sstream>
#include <vector>

#include "creatures/monster_id.h"
#include "engine/random.h"
#include "special_generation.h"
#include "world/dungeon_kind.h"
#include "world/generator_desert.h"
#include "world/tile_rules.h"

namespace fg = vorrak::level::tiles::fg;

namespace bg = vorrak::level::tiles::bg;

using vorrak::Creatures::MonsterID;
using vorrak::LevelGenerator;
using vorrak::testing::generateKind;
using vorrak::testing::levelBytes;
using vorrak::testing::RecordingPopulator;

namespace {

// Held as ints in an ordered set because it serves two uses: checkDesert asks it about single ids,
// and OnlyDesertBeastsLiveThere compares it whole with the kinds drawn. A change to the desert's
// beasts has to be made here too, or that comparison fails.
const std::set<int> beasts{MonsterID::VULTURE, MonsterID::GIANTSNAKE, MonsterID::GIANTANT, MonsterID::GIANTSCORPION,
                           MonsterID::HORNEDLIZARD, MonsterID::SANDMAN, MonsterID::BEETLE, MonsterID::GHOUL,
                           MonsterID::GIANTCOBRA, MonsterID::GIANTCROW, MonsterID::MANTICORE, MonsterID::PURPLEWORM,
                           MonsterID::ROC, MonsterID::DJINN};

// Steps from the entrance over open ground, around the edges; -1 unreached.
std::vector<int> distances(Level const& level) {
    // A breadth-first search: cells leave the queue in order of distance, so the first count a
    // cell gets is its shortest and is not revised. The grid lies flat in one vector, column after
    // column; at side 16, cell (2, 3) is entry 2 * 16 + 3 = 35, and checkDesert has to index the
    // result the same way.
    int const size = level.getSize();
    std::vector<int> steps(static_cast<size_t>(size) * size, -1);
    auto const start = level.getEntrance();
    steps[static_cast<size_t>(start.x) * size + start.y] = 0;
    std::deque<Position2D<short>> queue{start};
    while (!queue.empty()) {
        auto const cell = queue.front();
        queue.pop_front();
        for (auto [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
            // From column 0 a step west gives -1, and from the last column a step east gives size;
            // both must be wrapped before they index steps, which has no entries for them.
            short const x = level.wrap(cell.x + dx);
            short const y = level.wrap(cell.y + dy);
            int& s = steps[static_cast<size_t>(x) * size + y];
            // A count of 0 or more marks a cell as already queued, the start included, and that is
            // what ends the search. Blocking cells are passed over without a mark and keep their
            // -1.
            if (s >= 0 || level.getTileXY(x, y).isBlocking()) continue;
            s = steps[static_cast<size_t>(cell.x) * size + cell.y] + 1;
            queue.push_back({x, y});
        }
    }
    return steps;
}

::testing::AssertionResult checkDesert(Level const& level, RecordingPopulator const& placed) {
    // Broken promises are gathered here instead of returning at the first, so that one failing
    // level reports them together; an empty text at the end means success.
    std::ostringstream faults;
    int const d = level.getDepth();
    int const size = level.getSize();
    if (size != d + 15) faults << "size " << size << "; ";
    if (!level.isWrapping()) faults << "does not wrap; ";
    if (level.getWallKind() != bg::DESERT_1 || level.getFloorKind() != bg::DESERT_1) faults << "kinds; ";
    if (!(level.getAmbientLight() == vorrak::graphics::Colour(255, 255, 255))) faults << "light; ";
    if (level.getTileConst(level.getEntrance()).foreground != fg::PORTAL_MAZEHOLD) faults << "entrance not a portal; ";
    if (level.getTileConst(level.getExit()).foreground != fg::PORTAL_MAZEHOLD) faults << "exit not a portal; ";
    if (!placed.chests.empty() || !placed.items.empty() || !placed.traps.empty()) faults << "loot or traps; ";
    if (static_cast<int>(placed.bones.size()) > d) faults << "bones; ";
    // Whole-number division: a side of 16 allows 256 / 12 = 21 beasts. This is only an upper
    // bound; the exact count is held by RulesMeasuredOverSeededLevels.
    if (static_cast<int>(placed.monsters.size()) > size * size / 12) faults << "too many beasts; ";
    for (auto id : placed.monsterKinds) {
        if (!beasts.contains(id)) faults << "monster " << int(id) << " is no desert beast; ";
    }
    int groves = 0, cacti = 0;
    for (short x = 0; x < size; ++x) {
        for (short y = 0; y < size; ++y) {
            Tile const& t = level.getTileXY(x, y);
            if (t.background < bg::DESERT_1 || t.background > bg::DESERT_4) faults << "no sand at (" << x << ", " << y << "); ";
            // Relies on the cactus and palm constants forming one unbroken range. The comparison
            // below works both ways: it reports a palm or cactus that can be walked through as
            // well as a blocking tile that is neither.
            bool const obstacle = (t.foreground >= fg::CACTUS_1 && t.foreground <= fg::PALM_SE);
            if (t.isBlocking() != obstacle) faults << "odd obstacle at (" << x << ", " << y << "); ";
            cacti += t.foreground == fg::CACTUS_1 || t.foreground == fg::CACTUS_2;
            if (t.foreground == fg::PALM_NW) {
                ++groves;
                // The bounds are tested first, so the neighbours are read only when they lie
                // inside the grid. Although the desert wraps, a grove may not straddle the edge:
                // at side 16 a north-west palm in column 15 counts as broken.
                if (x + 1 >= size || y + 1 >= size || level.getTileXY(x + 1, y).foreground != fg::PALM_NE ||
                    level.getTileXY(x, y + 1).foreground != fg::PALM_SW || level.getTileXY(x + 1, y + 1).foreground != fg::PALM_SE)
                    faults << "broken grove at (" << x << ", " << y << "); ";
            }
        }
    }
    if (groves != size / 3) faults << groves << " groves; ";
    if (cacti > size * size / 10) faults << cacti << " cacti; ";
    // The exit lies as far as any cell that holds nothing (later steps lay
    // only beasts, which stand on no foreground).
    auto const steps = distances(level);
    auto const exit = level.getExit();
    // Starting from 0 keeps bare cells that cannot be reached, whose steps are -1, from mattering.
    // It also makes an unreachable exit fail below, since -1 is less than any value this can take.
    // A tie passes: the exit need only be as far as the farthest bare cell.
    int farthest = 0;
    for (short x = 0; x < size; ++x) {
        for (short y = 0; y < size; ++y) {
            if (level.getTileXY(x, y).foreground == fg::EMPTY) farthest = std::max(farthest, steps[static_cast<size_t>(x) * size + y]);
        }
    }
    if (steps[static_cast<size_t>(exit.x) * size + exit.y] < farthest) faults << "a bare cell lies farther than the exit; ";
    if (faults.str().empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "depth " << d << ": " << faults.str();
}

}  // namespace

TEST(Desert, EveryLevelPassesTheChecks) {
    auto const check = [](Level& level, RecordingPopulator& placed, uint8_t, int) {
        // ASSERT_TRUE returns from the lambda only, not from the test.
        ASSERT_TRUE(checkDesert(level, placed));
    };
    vorrak::testing::sweepLevels(vorrak::dungeon::DESERT, {{1, 50}, {10, 50}, {50, 6}, {150, 6}}, 7727, check);
}

TEST(Desert, ADepthOneDesert) {
    // Size 16: 5 groves, 1 bone pile, 25 cacti and 21 beasts.
    RecordingPopulator placed;
    auto level = generateKind(vorrak::dungeon::DESERT, 3, 1, placed);
    int cacti = 0;
    for (auto const& column : level->getTiles()) {
        for (Tile const& t : column) cacti += t.foreground == fg::CACTUS_1 || t.foreground == fg::CACTUS_2;
    }
    // The figures follow from depth 1: side 1 + 15 = 16, as many bone piles as the depth, 256 / 10
    // = 25 cacti and 256 / 12 = 21 beasts, each division rounding down.
    EXPECT_EQ(level->getSize(), 16);
    EXPECT_EQ(placed.bones.size(), 1u);
    EXPECT_EQ(cacti, 25);
    EXPECT_EQ(placed.monsterKinds.size(), 21u);
}

TEST(Desert, OnlyDesertBeastsLiveThere) {
    EXPECT_EQ(vorrak::testing::monstersDrawn(vorrak::dungeon::DESERT, 21, {1, 200}, 500), beasts);
    vorrak::testing::expectEvenMonsterShares(vorrak::dungeon::DESERT, beasts);
}

TEST(Desert, TheRunningGamesPopulatorLaysRealThings) {
    vorrak::testing::sweepWithGamePopulator(vorrak::dungeon::DESERT, 20, 11, 4, [](Level& level) {
        std::vector<int> monsters;
        // A fatal failure inside a helper ends only the helper; the wrapper ends this check as
        // well, so the loop does not run over a half-filled list.
        ASSERT_NO_FATAL_FAILURE(vorrak::testing::collectMonsterIds(level, monsters));
        for (int id : monsters) EXPECT_TRUE(beasts.contains(id));
        // Without this, a desert with no monsters would pass the loop above unnoticed.
        EXPECT_GT(monsters.size(), 0u);
        EXPECT_TRUE(level.getItems().empty());
    });
}

TEST(Desert, PalmsGiveUpOnAFullDesert) {
    // No grove fits where every tile is taken: the step ends instead of
    // drawing forever, and changes nothing.
    vorrak::testing::loadTileKinds();
    globalRandom.seed(8);
    Level level(1, vorrak::dungeon::DESERT, 9, 1);
    for (auto& column : level.getTiles()) {
        // One uniform foreground leaves no free square for a grove and makes any change visible: a
        // single palm laid over a cactus fails the comparison at the end.
        for (Tile& t : column) t.foreground = fg::CACTUS_1;
    }
    vorrak::Desert::placePalms(level);
    for (auto const& column : level.getTiles()) {
        for (Tile const& t : column) EXPECT_EQ(t.foreground, fg::CACTUS_1);
    }
}

// The desert's chances and counts measured over seeded levels: depth 20
// (side 35), 60 seeds (s * 7901 + 20), 1,200 bones and 7,300 cacti, so the
// lurkers' 24 % lies within 20-28 % and 19 % or 30 % fall outside; the counts
// are exact, at depths 20 and 60. The exit portal, laid after the bones,
// covers none of them, where a lurker may wait (it covered bones in 8 of the
// 300 deserts at depth 20).
TEST(Desert, RulesMeasuredOverSeededLevels) {
    using namespace vorrak::testing;
    loadGenerationTables();
    // The cast comes before the multiplication, so the area is computed as a long. Side 35 gives
    // 1,225, side 75 at depth 60 gives 5,625.
    auto const sq = [](Level& l) { return long(l.getSize()) * l.getSize(); };
    LevelCount const cacti = [](Level& l, RecordingPopulator&) { return foregroundCells(l, fg::CACTUS_1) + foregroundCells(l, fg::CACTUS_2); };
    auto const cactusCount = [=](Level& l, RecordingPopulator& p) { return cacti(l, p) == sq(l) / 10; };
    auto const groves = [](Level& l, RecordingPopulator&) {
        // Counting two opposite corners shows that no grove lost one of them to a later step. At
        // side 35 both counts must be 35 / 3 = 11.
        return foregroundCells(l, fg::PALM_NW) == l.getSize() / 3 && foregroundCells(l, fg::PALM_SE) == l.getSize() / 3;
    };
    // Hides the set of the same name within this test; here it is a predicate on the number of
    // beasts, 1,225 / 12 = 102 at depth 20.
    auto const beasts = [=](Level& l, RecordingPopulator& p) { return long(p.monsterKinds.size()) == sq(l) / 12; };
    auto const bones = [](Level& l, RecordingPopulator& p) { return long(p.bones.size()) == l.getDepth(); };
    auto const exitOffBones = [](Level& l, RecordingPopulator& p) {
        return std::find(p.bones.begin(), p.bones.end(), l.getExit()) == p.bones.end();
    };
    // Each entry gives a name, a depth, a number of seeds, a measure and the lowest and highest
    // share accepted. Exact rules go through breaches with the band 0 to 0, so one level that
    // breaks them is enough to fail, and few seeds suffice at depth 60. Shares left to chance need
    // width: 60 entrances scatter by about 0.05 around 0.2, hence 0.07 to 0.35.
    std::vector<MeasuredRule> const rules{
        {"a bone hides a lurker at 24 or less", 20, 60,
         shareOf([](Level& l, RecordingPopulator& p) { return lurkingBones(l, p); }, [](Level&, RecordingPopulator& p) { return long(p.bones.size()); }),
         0.20, 0.28},
        {"the entrance is drawn anywhere: in the western fifth a fifth of the time", 20, 60,
         shareOf([](Level& l, RecordingPopulator&) { return long(l.getEntrance().x < l.getSize() / 5); }, [](Level&, RecordingPopulator&) { return 1L; }), 0.07, 0.35},
        {"depth bones", 20, 60, breaches(bones), 0, 0},
        {"depth bones", 60, 4, breaches(bones), 0, 0},
        {"side^2 / 10 cacti", 20, 60, breaches(cactusCount), 0, 0},
        {"side^2 / 10 cacti", 60, 4, breaches(cactusCount), 0, 0},
        {"a coin flip between the two cacti", 20, 60, shareOf([](Level& l, RecordingPopulator&) { return foregroundCells(l, fg::CACTUS_1); }, cacti), 0.47, 0.53},
        {"side / 3 groves", 20, 60, breaches(groves), 0, 0},
        {"side / 3 groves", 60, 4, breaches(groves), 0, 0},
        {"side^2 / 12 beasts", 20, 60, breaches(beasts), 0, 0},
        {"side^2 / 12 beasts", 60, 4, breaches(beasts), 0, 0},
        {"the exit covers no bones", 20, 300, breaches(exitOffBones), 0, 0},
        {"the exit covers no bones", 60, 4, breaches(exitOffBones), 0, 0},
    };
    checkMeasuredRules(vorrak::dungeon::DESERT, 7901, rules);
}
