// The dragon caves: the same seed gives the same level, every level passes the
// invariant checks, vaults are sealed rings of dragon stone around a guarded
// hoard, opened only by portcullises, and the exit never lies inside one.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <sstream>

#include "engine/random.h"
#include "items/item_ids.h"
#include "special_generation.h"
#include "world/dungeon_kind.h"
#include "world/generator_dragon_caves.h"
#include "world/tile_rules.h"

namespace fg = vorrak::level::tiles::fg;

namespace bg = vorrak::level::tiles::bg;

using vorrak::LevelGenerator;
using vorrak::testing::generateKind;
using vorrak::testing::levelBytes;
using vorrak::testing::RecordingPopulator;

namespace {

// The pits the caves lay.
constexpr std::array<uint8_t, 5> dragonCavePits{fg::PIT_LAVA_HIDDEN, fg::PIT_HOLE, fg::PIT_HELLFIRE_SPIKES_HIDDEN,
                                                fg::PIT_ARCANE_POOL_HIDDEN, fg::PIT_FLAMES_HIDDEN};

using P = Position2D<short>;

::testing::AssertionResult checkDragonCaves(Level const& level, RecordingPopulator const& placed) {
    // Collects what is wrong with the level, so that a failure names all of it at once; the result
    // is a success only if this stays empty.
    std::ostringstream faults;
    int const d = level.getDepth();
    int const size = level.getSize();
    // The side stays at 30 up to depth 21, where 21 + 9 reaches it, and grows by one with each
    // further depth: 31 at depth 22, 59 at depth 50.
    if (size != std::max(30, d + 9)) faults << "size " << size << "; ";
    if (level.getWallKind() != bg::WALL_GRAY || level.getFloorKind() != bg::FLOOR_STONE) faults << "kinds; ";
    // Indexing a missing key yields 0, so a level without portals is reported below as having 0 of
    // them.
    std::map<uint8_t, int> foregrounds;
    for (int x = 0; x < size; ++x) {
        for (int y = 0; y < size; ++y) {
            Tile const& t = level.getTileXY(x, y);
            ++foregrounds[t.foreground];
            if (t.foreground == fg::PORTCULLIS_OPEN) {
                // An opening belongs in the middle of a vault's side, where one of its four
                // neighbours is the marble inside. A corner of the ring touches only other ring
                // cells there, so a portcullis in a corner is reported.
                bool const byVault = level.getTileXY(x - 1, y).background == bg::FLOOR_MARBLE || level.getTileXY(x + 1, y).background == bg::FLOOR_MARBLE ||
                                     level.getTileXY(x, y - 1).background == bg::FLOOR_MARBLE || level.getTileXY(x, y + 1).background == bg::FLOOR_MARBLE;
                if (!byVault || t.background != bg::FLOOR_STONE) faults << "portcullis off a vault wall; ";
            }
            // Relies on the pit constants forming one range from PIT_HOLE to
            // PIT_POISON_POOL_HIDDEN; a foreground in that range is accepted only if it is one of
            // the five in dragonCavePits.
            if (t.foreground >= fg::PIT_HOLE && t.foreground <= fg::PIT_POISON_POOL_HIDDEN &&
                std::find(dragonCavePits.begin(), dragonCavePits.end(), t.foreground) == dragonCavePits.end())
                faults << "pit kind " << int(t.foreground) << "; ";
        }
    }
    if (foregrounds[fg::PORTAL_MAZEHOLD] != 2) faults << foregrounds[fg::PORTAL_MAZEHOLD] << " portals; ";
    // The portal is the foreground, so the background still tells what ground the exit stands on.
    // Marble would mean the inside of a vault, dragon wall its ring.
    uint8_t const exitGround = level.getTileConst(level.getExit()).background;
    if (exitGround == bg::FLOOR_MARBLE || exitGround == bg::DRAGON_WALL) faults << "exit inside a vault; ";

    // Every green chest without mimic is a vault's centre, ringed and guarded.
    int vaults = 0;
    for (auto const& chest : placed.chests) {
        // This pair of conditions is how the tests recognise a vault; other chests, in dead ends
        // or among the hoard, are skipped. The same pair is used wherever vaults are counted, so a
        // change to the centre chest must be carried through to those places.
        if (chest.kind != fg::GREEN_CHEST_OPEN || chest.allowMimic) continue;
        ++vaults;
        P const c = chest.position;
        // The chest is the middle of a 5 by 5 square. The 16 cells at distance 2 in either
        // direction must be dragon wall or an open portcullis, the 9 within them marble.
        for (int i = -2; i <= 2; ++i) {
            for (int j = -2; j <= 2; ++j) {
                Tile const& t = level.getTileXY(c.x + i, c.y + j);
                bool const ring = i == -2 || i == 2 || j == -2 || j == 2;
                if (ring ? !(t.background == bg::DRAGON_WALL || t.foreground == fg::PORTCULLIS_OPEN) : t.background != bg::FLOOR_MARBLE) faults << "broken vault; ";
            }
        }
        // The dragon shares the cell of the chest, so a spawn call at exactly that position proves
        // the guard.
        bool const guarded = std::any_of(placed.spawnCalls.begin(), placed.spawnCalls.end(),
                                         [&](auto const& m) { return m.position == c; });
        if (!guarded) faults << "a vault without its dragon; ";
    }
    // A side of 30 allows 30 / 15 + 2 = 4 vaults.
    if (vaults > size / 15 + 2) faults << vaults << " vaults; ";
    if (placed.monstersAsked != 0) faults << "random spawns; ";
    if (faults.str().empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "depth " << d << ": " << faults.str();
}

}  // namespace

TEST(DragonCaves, EveryLevelPassesTheChecks) {
    // Summed over the whole sweep, because checkDragonCaves has nothing to say about a level
    // without vaults. The total at the end shows that its vault checks really ran, over more than
    // 100 vaults in the sweep's 105 levels.
    int vaults = 0;
    auto const check = [&](Level& level, RecordingPopulator& placed, uint8_t, int) {
        ASSERT_TRUE(checkDragonCaves(level, placed));
        vaults += static_cast<int>(std::count_if(placed.chests.begin(), placed.chests.end(), [](auto const& ch) {
            return ch.kind == fg::GREEN_CHEST_OPEN && !ch.allowMimic;
        }));
    };
    vorrak::testing::sweepLevels(vorrak::dungeon::DRAGON_CAVES, {{1, 60}, {22, 30}, {50, 12}, {150, 3}}, 6151, check);
    EXPECT_GT(vaults, 100);
}

TEST(DragonCaves, AVaultNeedsUntouchedRock) {
    vorrak::testing::loadTileKinds();
    globalRandom.seed(3);
    Level level(1, vorrak::dungeon::DRAGON_CAVES, 30, 10);
    // Solid wall of the caves' own kind is the untouched rock a vault needs, so nothing but the
    // vaults laid below can be in the way.
    LevelGenerator::setWallAndFloorKinds(level, bg::WALL_GRAY, bg::FLOOR_STONE);
    LevelGenerator::fillBackground(level, bg::WALL_GRAY);
    RecordingPopulator placed;
    // The position is the vault's north-west corner: {5, 5} covers 5 to 9 on both axes, with its
    // centre at (7, 7). The later calls are chosen around this: {9, 9} shares just the one corner
    // cell, while {10, 5} begins in the column right after the ring.
    ASSERT_TRUE(vorrak::DragonCaves::placeDragonVault(level, {5, 5}, placed));
    EXPECT_EQ(level.getTileXY(7, 7).foreground, fg::GREEN_CHEST_OPEN);
    // Fatal, because the next line reads the first entry.
    ASSERT_EQ(placed.spawnCalls.size(), 1u);
    EXPECT_EQ(placed.spawnCalls[0].position, P(7, 7));
    // Overlapping the first vault fails and changes nothing.
    EXPECT_FALSE(vorrak::DragonCaves::placeDragonVault(level, {9, 9}, placed));
    // A second vault at {9, 9} would have marble from 10 to 12 on both axes, so bare wall here
    // shows that the refused call did not lay its floor before giving up.
    EXPECT_EQ(level.getTileXY(12, 12).background, bg::WALL_GRAY);
    // Side by side is fine.
    EXPECT_TRUE(vorrak::DragonCaves::placeDragonVault(level, {10, 5}, placed));
}

// Two vaults can seal a pocket against the border; an entrance drawn there
// keeps the maze inside it, and the free floor runs out before the monsters
// do: those left over are not spawned, none into the rock. The seed is one
// such level among twenty thousand.
TEST(DragonCaves, AWalledInEntranceRunsOutOfFloorBeforeItsMonsters) {
    vorrak::testing::loadGenerationTables();
    RecordingPopulator placed;
    auto const level = generateKind(vorrak::dungeon::DRAGON_CAVES, 12201ull * 104729 + 1, 1, placed);
    int const side = level->getSize();
    // At side 30 there should be 900 / 12 = 75 wandering dragons. The calls counted here include
    // those for vault dragons as well, so a total below 75 proves that the floor ran out. If a
    // change in generation gives this seed an ordinary level, the test stops here instead of
    // passing without having tested the case; another seed must then be found.
    ASSERT_LT(int(placed.spawnCalls.size()), side * side / 12) << "this seed no longer walls its entrance in";
    for (auto const& monster : placed.spawnCalls) {
        // Adds the monster's cell to the message of either check below.
        SCOPED_TRACE(::testing::Message() << "(" << monster.position.x << ", " << monster.position.y << ")");
        EXPECT_TRUE(level->isInBounds(monster.position));
        EXPECT_TRUE(level->getTileConst(monster.position).isWalkable());
    }
}

// The caves' chances, counts and tables measured over seeded levels: depth 20
// (side 30), 150 seeds (s * 7901 + 20), for about 3,000 dead ends and 1,200
// hoard cells, so each band must lie within bounds that a neighbour of half or
// twice its width misses; the counts are exact, at depths 20 and 40 (the exit
// portal covers no pit); about 900 pits tell a fifth
// of them from none or two fifths; 600 vaults, each opened count / 3 times
// among its candidates.
TEST(DragonCaves, RulesMeasuredOverSeededLevels) {
    using namespace vorrak::testing;
    loadGenerationTables();
    auto const sq = [](Level& l) { return long(l.getSize()) * l.getSize(); };
    // Marble marks the inside of a vault, and this alone separates what was laid as hoard from
    // what was laid in dead ends.
    auto const inVault = [](Level& l, P const& p) { return l.getTile(p).background == bg::FLOOR_MARBLE; };
    auto const deadEndItems = [=](ItemID id) -> LevelCount {
        // The outer capture is by value because the returned function outlives this call and still
        // needs id; the inner one may refer to locals, as it is used up before the count returns.
        return [=](Level& l, RecordingPopulator& p) { return placedWhere(p, [&](auto const& i) { return i.item == id && !inVault(l, i.position); }); };
    };
    LevelCount const deadEndChests = [=](Level& l, RecordingPopulator& p) { return chestsWhere(p, [&](auto const& c) { return !inVault(l, c.position); }); };
    // Each dead end is counted by the one chest or item laid in it, which makes this the
    // denominator of the dead end shares. Their ranges in the rules, 33, 17, 25, 13, 3, 4 and 5
    // out of 100, add up to the whole.
    LevelCount const deadEnds = [=](Level& l, RecordingPopulator& p) {
        return deadEndChests(l, p) + placedWhere(p, [&](auto const& i) { return !inVault(l, i.position); });
    };
    // Four hoard cells beside the chest of every vault (9 marble cells).
    LevelCount const hoardCells = [](Level& l, RecordingPopulator&) {
        long n = 0;
        for (auto const& column : l.getTiles())
            for (Tile const& t : column) n += t.background == bg::FLOOR_MARBLE;
        // Dividing first turns marble cells into vaults: 18 cells are 2 vaults, hence 8 hoard
        // cells.
        return n / 9 * 4;
    };
    auto const hoardItems = [=](ItemID id) -> LevelCount {
        return [=](Level& l, RecordingPopulator& p) { return placedWhere(p, [&](auto const& i) { return i.item == id && inVault(l, i.position); }); };
    };
    // Gems are counted by the type asked for, not by an item id as coins and potions are.
    LevelCount const gems = [](Level&, RecordingPopulator& p) { return long(std::count(p.itemTypesAsked.begin(), p.itemTypesAsked.end(), ItemType::GEM)); };
    LevelCount const hoardTable = [=](Level& l, RecordingPopulator& p) {
        // Found by subtraction: the items lying in vaults, less coins (item 0), potions and gems.
        // The gem count covers the whole level, so this holds only as long as gems are asked for
        // in vaults alone; a gem asked for elsewhere would lower the result.
        return placedWhere(p, [&](auto const& i) { return inVault(l, i.position); }) - hoardItems(0)(l, p) - hoardItems(ItemKind::POTION)(l, p) - gems(l, p);
    };
    // The dragon of a vault stands on its green chest.
    auto const vaultDragon = [](RecordingPopulator const& p, P const& cell) {
        return std::any_of(p.chests.begin(), p.chests.end(), [&](auto const& c) { return c.kind == fg::GREEN_CHEST_OPEN && c.position == cell; });
    };
    // Counts the spawned dragons that pass the test, either those on a vault's chest or the
    // wandering ones, as inVaults selects. Each entry of spawned pairs a cell with a monster id.
    auto const dragons = [=](bool inVaults, auto test) -> LevelCount {
        return [=](Level&, RecordingPopulator& p) {
            return static_cast<long>(std::count_if(p.spawned.begin(), p.spawned.end(), [&](auto const& s) {
                return vaultDragon(p, s.first) == inVaults && test(s.second);
            }));
        };
    };
    // Accepts every id, so that dragons can also give the full number in a group, the denominator
    // of its shares.
    auto const any = [](auto) { return true; };
    // Vault dragons come on top of this number and are left out: 900 / 12 = 75 at depth 20, and 49
    // * 49 / 12 = 200 at depth 40.
    auto const wanderers = [=](Level& l, RecordingPopulator& p) { return dragons(false, any)(l, p) == sq(l) / 12; };
    auto const treasures = [](Level& l, RecordingPopulator&) { return foregroundCells(l, fg::HIDDEN_TREASURE) == l.getDepth() / 8; };
    // Pits: n / 30 of the n cells left after the wandering dragons (noted
    // when the first of them came, less the cells they took); the exit
    // portal, found later, covers none of them.
    auto const pitsOf = [](std::vector<uint8_t> kinds) -> LevelCount {
        return [=](Level& l, RecordingPopulator&) {
            long n = 0;
            for (uint8_t k : kinds) n += foregroundCells(l, k);
            return n;
        };
    };
    // The braces hold two iterators, from which the vector copies the whole array; the sum is thus
    // over all five kinds the caves may lay.
    LevelCount const pits = pitsOf({dragonCavePits.begin(), dragonCavePits.end()});
    // With 465 cells noted as free, 75 go to the wandering dragons and 390 / 30 = 13 pits must
    // follow. The note is written by the watch set at the end of this test; without it, at throws.
    auto const pitCount = [=](Level& l, RecordingPopulator& p) { return pits(l, p) == (p.notes.at("free") - sq(l) / 12) / 30; };
    // A vault's openings: of its twelve middle ring cells, those whose outer
    // neighbour is open are the candidates; count / 3 draws among them make
    // open portcullises, so at least one when there are three candidates,
    // never more than count / 3, and only on candidates.
    struct Opening {
        // Tallies for one vault. openedOff counts portcullises whose outer neighbour is closed,
        // thirdCells those in the last middle cell of a side.
        long candidates = 0, opened = 0, openedOff = 0, thirdCells = 0;
        std::array<long, 4> bySide{};  // north, west, east, south
    };
    auto const openings = [](Level& l, RecordingPopulator& p) {
        std::vector<Opening> vaults;
        for (auto const& chest : p.chests) {
            if (chest.kind != fg::GREEN_CHEST_OPEN || chest.allowMimic) continue;
            // Steps back from the chest to the ring's north-west corner: a chest at (7, 7) gives
            // (5, 5).
            P const v{short(chest.position.x - 2), short(chest.position.y - 2)};
            Opening o;
            // Adds one ring cell to the tallies: cell is the place in the ring, outside the
            // neighbour that decides whether it was a candidate. Both are read from the finished
            // level.
            auto const look = [&](short k, int side, P const& cell, P const& outside) {
                bool const candidate = l.getTile(outside).isWalkable();
                bool const open = l.getTile(cell).foreground == fg::PORTCULLIS_OPEN;
                o.candidates += candidate;
                o.opened += open;
                o.openedOff += open && !candidate;
                o.thirdCells += open && k == 3;
                o.bySide[size_t(side)] += open;
            };
            // k runs from 1 to 3 and so leaves out the corners at 0 and 4, which gives twelve
            // cells on four sides. For a corner at (5, 5) and k = 1 they are (6, 5), (5, 6), (9,
            // 6) and (6, 9), with (6, 4), (4, 6), (10, 6) and (6, 10) outside them.
            for (short k = 1; k <= 3; ++k) {
                look(k, 0, {short(v.x + k), v.y}, {short(v.x + k), short(v.y - 1)});
                look(k, 1, {v.x, short(v.y + k)}, {short(v.x - 1), short(v.y + k)});
                look(k, 2, {short(v.x + 4), short(v.y + k)}, {short(v.x + 5), short(v.y + k)});
                look(k, 3, {short(v.x + k), short(v.y + 4)}, {short(v.x + k), short(v.y + 5)});
            }
            vaults.push_back(o);
        }
        return vaults;
    };
    LevelCount const vaults = [](Level&, RecordingPopulator& p) {
        return chestsWhere(p, [](auto const& c) { return c.kind == fg::GREEN_CHEST_OPEN && !c.allowMimic; });
    };
    // Eight candidates allow 8 / 3 = 2 draws, so one or two openings, as both draws may hit the
    // same cell. With one or two candidates the division gives 0 and the vault has to stay shut. A
    // vault counts once, however many of the three conditions it breaks.
    LevelCount const vaultsBreakingTheOpenings = [=](Level& l, RecordingPopulator& p) {
        long n = 0;
        for (Opening const& o : openings(l, p))
            n += o.opened > o.candidates / 3 || (o.candidates >= 3 && o.opened == 0) || o.openedOff > 0;
        return n;
    };
    LevelCount const opened = [=](Level& l, RecordingPopulator& p) {
        long n = 0;
        for (Opening const& o : openings(l, p)) n += o.opened;
        return n;
    };
    // The distinct cells that count / 3 draws with replacement among c
    // candidates open: c (1 - (1 - 1 / c)^(c / 3)) on average, in thousandths.
    LevelCount const expectedOpenedThousandths = [=](Level& l, RecordingPopulator& p) {
        double n = 0;
        for (Opening const& o : openings(l, p)) {
            // A vault without candidates adds nothing, and skipping it avoids dividing by zero
            // below.
            if (o.candidates == 0) continue;
            double const c = double(o.candidates);
            // Six candidates get two draws: 6 * (1 - (5/6)^2) = 1.83 openings on average. The
            // exponent is divided as whole numbers before the conversion, just as the draws are,
            // so one or two candidates add 0.
            n += c * (1 - std::pow(1 - 1 / c, double(o.candidates / 3)));
        }
        // A LevelCount returns a whole number, so the average is scaled by 1,000 before rounding,
        // 1.83 becoming 1,833. The openings found are scaled alike in openedThousandths, and the
        // ratio of the two should be close to 1.
        return std::lround(1000 * n);
    };
    LevelCount const openedThousandths = [=](Level& l, RecordingPopulator& p) { return 1000 * opened(l, p); };
    // The side is an index into bySide, in the order in which look is called: 0 north, 1 west, 2
    // east, 3 south.
    auto const openedOnSide = [=](int side) -> LevelCount {
        return [=](Level& l, RecordingPopulator& p) {
            long n = 0;
            for (Opening const& o : openings(l, p)) n += o.bySide[size_t(side)];
            return n;
        };
    };
    // Four of the twelve middle cells are third cells, so about a third of the openings should
    // fall there; draws that stopped at the second cell of each side would give none.
    LevelCount const openedThirdCells = [=](Level& l, RecordingPopulator& p) {
        long n = 0;
        for (Opening const& o : openings(l, p)) n += o.thirdCells;
        return n;
    };
    // The bands for dead ends and hoard surround the width of the range in the name: coins at 1-33
    // must come to about 0.33. Bands of 0 to 0 and 1 to 1 permit no exception, so six seeds are
    // enough at depth 40. The level limits 14 and 20 inside the dragon rules are written for depth
    // 20 and have to move with the depth in the same entry.
    std::vector<MeasuredRule> const rules{
        {"dead end: coins 1-33", 20, 150, shareOf(deadEndItems(0), deadEnds), 0.29, 0.37},
        {"dead end: chest 34-50", 20, 150, shareOf(deadEndChests, deadEnds), 0.14, 0.20},
        {"dead end: crystal 51-75", 20, 150, shareOf(deadEndItems(ItemKind::CRYSTAL_BLUE), deadEnds), 0.22, 0.28},
        {"dead end: silver key 76-88", 20, 150, shareOf(deadEndItems(ItemKind::TOOL_SILVER_KEY), deadEnds), 0.105, 0.155},
        {"dead end: gold key 89-91", 20, 150, shareOf(deadEndItems(ItemKind::TOOL_GOLD_KEY), deadEnds), 0.018, 0.042},
        {"dead end: herb 92-95", 20, 150, shareOf(deadEndItems(ItemKind::HERB), deadEnds), 0.028, 0.055},
        {"dead end: scroll 96-100", 20, 150, shareOf(deadEndItems(ItemKind::SPELL_SCROLL), deadEnds), 0.035, 0.067},
        {"hoard: coins 1-49", 20, 150, shareOf(hoardItems(0), hoardCells), 0.44, 0.54},
        {"hoard: an item of the hoard table 50-56", 20, 150, shareOf(hoardTable, hoardCells), 0.045, 0.10},
        {"hoard: an uncommon gem 57-69", 20, 150, shareOf(gems, hoardCells), 0.095, 0.165},
        {"hoard: potion 70-79", 20, 150, shareOf(hoardItems(ItemKind::POTION), hoardCells), 0.07, 0.13},
        {"hoard: chest 80-100, never a mimic", 20, 150,
         shareOf([=](Level& l, RecordingPopulator& p) { return chestsWhere(p, [&](auto const& c) { return inVault(l, c.position) && !c.kind && !c.allowMimic; }); }, hoardCells),
         0.17, 0.25},
        {"a vault's dragon is of level 14 or more", 20, 150,
         shareOf(dragons(true, [](auto id) { return monsterLevel(id) < 14; }), dragons(true, any)), 0, 0},
        {"a vault's dragon comes from the dragon list", 20, 150,
         shareOf(dragons(true, [](auto id) { return inMonsterList(id, vorrak::Creatures::CreatureType::DRAGON); }), dragons(true, any)), 1, 1},
        {"wandering dragons up to the depth", 20, 150, shareOf(dragons(false, [](auto id) { return monsterLevel(id) > 20; }), dragons(false, any)), 0, 0},
        {"wandering dragons of the dragon list", 20, 150,
         shareOf(dragons(false, [](auto id) { return inMonsterList(id, vorrak::Creatures::CreatureType::DRAGON); }), dragons(false, any)), 1, 1},
        {"side^2 / 12 wandering dragons", 20, 150, breaches(wanderers), 0, 0},
        {"side^2 / 12 wandering dragons", 40, 6, breaches(wanderers), 0, 0},
        {"depth / 8 hidden treasures", 20, 150, breaches(treasures), 0, 0},
        {"depth / 8 hidden treasures", 40, 6, breaches(treasures), 0, 0},
        {"the entrance is drawn over the whole rock: in the western fifth a fifth of the time", 20, 150,
         shareOf([](Level& l, RecordingPopulator&) { return long(l.getEntrance().x < l.getSize() / 5); }, [](Level&, RecordingPopulator&) { return 1L; }), 0.1, 0.3},
        {"side 30 up to depth 21", 20, 150, breaches([](Level& l, RecordingPopulator&) { return l.getSize() == 30; }), 0, 0},
        {"side depth + 9 beyond", 40, 6, breaches([](Level& l, RecordingPopulator&) { return l.getSize() == 49; }), 0, 0},
        {"n / 30 pits", 20, 150, breaches(pitCount), 0, 0},
        {"n / 30 pits", 40, 6, breaches(pitCount), 0, 0},
        {"pit: lava a fifth", 20, 150, shareOf(pitsOf({fg::PIT_LAVA_HIDDEN}), pits), 0.14, 0.27},
        {"pit: hole a fifth", 20, 150, shareOf(pitsOf({fg::PIT_HOLE}), pits), 0.14, 0.27},
        {"pit: hellfire spikes a fifth", 20, 150, shareOf(pitsOf({fg::PIT_HELLFIRE_SPIKES_HIDDEN}), pits), 0.14, 0.27},
        {"pit: arcane pool a fifth", 20, 150, shareOf(pitsOf({fg::PIT_ARCANE_POOL_HIDDEN}), pits), 0.14, 0.27},
        {"pit: flames a fifth", 20, 150, shareOf(pitsOf({fg::PIT_FLAMES_HIDDEN}), pits), 0.14, 0.27},
        {"a vault opens count / 3 times on its candidates", 20, 150, shareOf(vaultsBreakingTheOpenings, vaults), 0, 0.02},
        {"a vault opens on its ring's third cells too", 20, 150, shareOf(openedThirdCells, opened), 0.25, 0.42},
        {"a vault's openings drawn among all its candidates", 20, 150, shareOf(openedThousandths, expectedOpenedThousandths), 0.96, 1.04},
        {"a vault opens on its north side", 20, 150, shareOf(openedOnSide(0), opened), 0.18, 0.32},
        {"a vault opens on its west side", 20, 150, shareOf(openedOnSide(1), opened), 0.18, 0.32},
        {"a vault opens on its east side", 20, 150, shareOf(openedOnSide(2), opened), 0.18, 0.32},
        {"a vault opens on its south side", 20, 150, shareOf(openedOnSide(3), opened), 0.18, 0.32},
    };
    // The free cells when the first wandering dragon came (a vault's dragon
    // stands on its chest).
    checkMeasuredRules(vorrak::dungeon::DRAGON_CAVES, 7901, rules, [](RecordingPopulator& placed) {
        // Stored in the very object it refers to, so placed has to stay where it is while the
        // level is generated.
        placed.watch = [&placed](Level const& l, RecordingPopulator::Placing what, Position2D<short> const& cell) {
            // Only the first wandering dragon writes the note. Later ones would find fewer free
            // cells, and pitCount, which takes off all side^2 / 12 of them itself, would subtract
            // those cells twice.
            if (what == RecordingPopulator::Placing::monster && l.getTileConst(cell).foreground == fg::EMPTY && !placed.notes.contains("free"))
                placed.notes["free"] = freeCellCount(l);
        };
    });
}
