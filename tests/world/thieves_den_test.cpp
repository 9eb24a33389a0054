// The thieves' den: every level passes the invariant checks at several depths,
// the same seed gives the same level, and the den keeps its own promises:
// its stone, portals at both ends, vaults behind locked doors, no boulders,
// and only thieves.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <utility>

#include "creatures/monster_id.h"
#include "engine/random.h"
#include "items/item_ids.h"
#include "special_generation.h"
#include "world/dungeon_kind.h"
#include "world/generator_thieves_den.h"
#include "world/tile_rules.h"

namespace fg = vorrak::level::tiles::fg;

namespace bg = vorrak::level::tiles::bg;

using vorrak::Creatures::MonsterID;
using vorrak::LevelGenerator;
using vorrak::testing::generateKind;
using vorrak::testing::levelBytes;
using vorrak::testing::RecordingPopulator;

namespace {

using P = Position2D<short>;

const std::set<int> thieves{MonsterID::BRIGAND, MonsterID::DEMONMAN_THIEF, MonsterID::ELDERORCTHIEF,
                            MonsterID::EVILHERO, MonsterID::GOBLINASSASSIN, MonsterID::KENKU_WINGED,
                            MonsterID::MASTERTHIEF, MonsterID::NINJA, MonsterID::ORCTHIEF, MonsterID::SKELETON_THIEF,
                            MonsterID::THIEF};

::testing::AssertionResult checkDen(Level const& level, RecordingPopulator const& placed) {
    std::ostringstream faults;
    int const d = level.getDepth();
    int const size = level.getSize();
    if (size != d + 9) faults << "size " << size << "; ";
    if (level.getWallKind() != bg::THIEVES_DEN_WALL || level.getFloorKind() != bg::THIEVES_DEN_FLOOR) faults << "kinds; ";
    if (!(level.getAmbientLight() == vorrak::graphics::Colour(128, 128, 128))) faults << "light; ";
    if (level.getTileConst(level.getEntrance()).foreground != fg::PORTAL_MAZEHOLD) faults << "entrance not a portal; ";
    if (level.getTileConst(level.getExit()).foreground != fg::PORTAL_MAZEHOLD) faults << "exit not a portal; ";
    if (static_cast<int>(placed.monsters.size()) > size * size / 6) faults << "too many thieves; ";
    if (static_cast<int>(placed.traps.size()) > size * size / 8) faults << "too many traps; ";
    for (auto id : placed.monsterKinds) {
        if (!thieves.contains(id)) faults << "monster " << int(id) << " is no thief; ";
    }
    // Each thief on a free floor cell of its own, however few the den has.
    std::set<std::pair<short, short>> thiefCells;
    for (P const p : placed.monsters) {
        if (level.getTileConst(p).isBlocking() || !thiefCells.insert({p.x, p.y}).second)
            faults << "a thief off the free floor at (" << p.x << ", " << p.y << "); ";
    }
    int vaultFloor = 0;
    for (short x = 0; x < size; ++x) {
        for (short y = 0; y < size; ++y) {
            Tile const& t = level.getTileXY(x, y);
            if (t.foreground == fg::BOULDER) faults << "a boulder at (" << x << ", " << y << "); ";
            if (t.background == bg::FLOOR_PALACE) {
                ++vaultFloor;
                // An inner vault cell is enclosed by vault cells and vault doors.
                for (auto [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
                    Tile const& n = level.getTileXY(x + dx, y + dy);
                    bool const door = n.foreground == fg::CLOSED_DOOR && (n.state & 0x3) == 0x2;
                    if (n.background != bg::VAULT_WALL && n.background != bg::FLOOR_PALACE && !door) faults << "vault open at (" << x << ", " << y << "); ";
                }
            }
        }
    }
    if (vaultFloor % 9 != 0) faults << vaultFloor << " vault floor cells; ";
    if (faults.str().empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "depth " << d << ": " << faults.str();
}

}  // namespace

TEST(ThievesDen, EveryLevelPassesTheChecks) {
    int vaults = 0, lockedVaultDoors = 0, hiddenTreasures = 0, outOfFloor = 0;
    auto const check = [&](Level& level, RecordingPopulator& placed, uint8_t, int) {
        ASSERT_TRUE(checkDen(level, placed));
        int const size = level.getSize();
        outOfFloor += static_cast<int>(placed.monsters.size()) < size * size / 6;
        for (auto const& column : level.getTiles()) {
            for (Tile const& t : column) {
                vaults += t.background == bg::VAULT_WALL;
                lockedVaultDoors += t.foreground == fg::CLOSED_DOOR && t.state == 2;
                hiddenTreasures += t.foreground == fg::HIDDEN_TREASURE;
            }
        }
    };
    vorrak::testing::sweepLevels(vorrak::dungeon::THIEVES_DEN, {{1, 60}, {3, 60}, {10, 60}, {50, 10}, {150, 10}}, 104729,
                                 check);
    EXPECT_GT(vaults, 0);
    // Small dens whose traps leave too little floor for all their thieves.
    EXPECT_GT(outOfFloor, 0);
    EXPECT_GT(lockedVaultDoors, 0);
    EXPECT_GT(hiddenTreasures, 0);
}

TEST(ThievesDen, ADepthOneDenHoldsOneVaultAtMost) {
    // Two tries in [1, 4] x [1, 4] on a 10 x 10 level: the second always
    // overlaps the first.
    for (int seed = 0; seed < 40; ++seed) {
        RecordingPopulator placed;
        auto level = generateKind(vorrak::dungeon::THIEVES_DEN, seed, 1, placed);
        int vaultFloor = 0;
        for (auto const& column : level->getTiles()) {
            for (Tile const& t : column) vaultFloor += t.background == bg::FLOOR_PALACE;
        }
        EXPECT_EQ(vaultFloor, 9) << "seed " << seed;
    }
}

TEST(ThievesDen, ItTriesSideOver15PlusTwoVaults) {
    // Each try that finds untouched wall builds a vault: the most any level
    // holds is the number of tries, which most levels reach.
    for (uint8_t depth : {uint8_t(20), uint8_t(40)}) {
        int const tries = (depth + 9) / 15 + 2;
        int most = 0;
        for (int seed = 0; seed < 16; ++seed) {
            RecordingPopulator placed;
            auto level = generateKind(vorrak::dungeon::THIEVES_DEN, seed, depth, placed);
            int vaultFloor = 0;
            for (auto const& column : level->getTiles()) {
                for (Tile const& t : column) vaultFloor += t.background == bg::FLOOR_PALACE;
            }
            most = std::max(most, vaultFloor / 9);
        }
        EXPECT_EQ(most, tries) << "depth " << int(depth);
    }
}

TEST(ThievesDen, OnlyThievesLiveThere) {
    vorrak::testing::loadGenerationTables();
    EXPECT_EQ(vorrak::testing::monstersDrawn(vorrak::dungeon::THIEVES_DEN, 21, {1, 200}, 400), thieves);
    vorrak::testing::expectEvenMonsterShares(vorrak::dungeon::THIEVES_DEN, thieves);
    EXPECT_EQ(LevelGenerator::dungeonKindOfPortal(fg::PORTAL_MAZEHOLD), vorrak::dungeon::MAZEHOLD);
}

TEST(ThievesDen, TheRunningGamesPopulatorLaysRealThings) {
    vorrak::testing::sweepWithGamePopulator(vorrak::dungeon::THIEVES_DEN, 20, 11, 5, [](Level& level) {
        std::vector<int> monsters;
        ASSERT_NO_FATAL_FAILURE(vorrak::testing::collectMonsterIds(level, monsters));
        for (int id : monsters) EXPECT_TRUE(thieves.contains(id));
        EXPECT_GT(monsters.size(), 0u);
        EXPECT_FALSE(level.getItems().empty());
    });
}

TEST(ThievesDen, AVaultNeedsUntouchedWall) {
    vorrak::testing::loadTileKinds();
    globalRandom.seed(2);
    RecordingPopulator placed;
    Level level(1, vorrak::dungeon::THIEVES_DEN, 12, 3);
    LevelGenerator::setWallAndFloorKinds(level, bg::THIEVES_DEN_WALL, bg::THIEVES_DEN_FLOOR);
    LevelGenerator::fillBackground(level, bg::THIEVES_DEN_WALL);
    ASSERT_TRUE(vorrak::ThievesDen::placeVault(level, {1, 1}, placed));
    EXPECT_EQ(level.getTileXY(1, 1).background, bg::VAULT_WALL);
    EXPECT_EQ(level.getTileXY(3, 3).background, bg::FLOOR_PALACE);
    EXPECT_EQ(level.getTileXY(5, 5).background, bg::VAULT_WALL);
    EXPECT_EQ(level.getTileXY(6, 6).background, bg::THIEVES_DEN_WALL);
    // Overlapping the first, or reaching past the grid: refused, untouched.
    std::string const before = levelBytes(level);
    auto const itemsBefore = placed.items.size();
    EXPECT_FALSE(vorrak::ThievesDen::placeVault(level, {4, 4}, placed));
    EXPECT_FALSE(vorrak::ThievesDen::placeVault(level, {8, 8}, placed));
    EXPECT_EQ(levelBytes(level), before);
    EXPECT_EQ(placed.items.size(), itemsBefore);
    // Everything in a vault lies on its floor.
    for (auto const& item : placed.items) EXPECT_EQ(level.getTileConst(item.position).background, bg::FLOOR_PALACE);
    for (auto const& chest : placed.chests) {
        EXPECT_EQ(level.getTileConst(chest.position).background, bg::FLOOR_PALACE);
        EXPECT_FALSE(chest.allowMimic);
    }
}

// The den's chances, counts and tables measured over seeded levels: depth 20
// (side 29), 150 seeds (s * 104729 + 20), for about 3,000 dead ends and 3,000
// vault cells, so a 3-5 % band lies well inside its bounds and a neighbour of
// half or twice its width falls outside; the counts are exact, at depths 20
// and 40 (8 seeds), the exit portal covering none of them; about 750
// extra pits tell a third of them from none or two thirds; the 32 % door
// chance reads about 34 % over 12,000 walls and doors (16 % and 64 % read
// far outside).
TEST(ThievesDen, RulesMeasuredOverSeededLevels) {
    using namespace vorrak::testing;
    loadGenerationTables();
    auto const inVault = [](Level& l, P const& p) { return l.getTile(p).background == bg::FLOOR_PALACE; };
    // Outside the vaults, every item and chest lies in a dead end.
    auto const deadEndItems = [=](ItemID id) -> LevelCount {
        return [=](Level& l, RecordingPopulator& p) { return placedWhere(p, [&](auto const& i) { return i.item == id && !inVault(l, i.position); }); };
    };
    LevelCount const deadEndChests = [=](Level& l, RecordingPopulator& p) { return chestsWhere(p, [&](auto const& c) { return !inVault(l, c.position); }); };
    LevelCount const deadEnds = [=](Level& l, RecordingPopulator& p) {
        return deadEndChests(l, p) + placedWhere(p, [&](auto const& i) { return !inVault(l, i.position); });
    };
    auto const vaultItems = [=](ItemID id) -> LevelCount {
        return [=](Level& l, RecordingPopulator& p) { return placedWhere(p, [&](auto const& i) { return i.item == id && inVault(l, i.position); }); };
    };
    LevelCount const vaultCells = [](Level& l, RecordingPopulator&) {
        long n = 0;
        for (auto const& column : l.getTiles())
            for (Tile const& t : column) n += t.background == bg::FLOOR_PALACE;
        return n;
    };
    LevelCount const gems = [](Level&, RecordingPopulator& p) { return long(std::count(p.itemTypesAsked.begin(), p.itemTypesAsked.end(), ItemType::GEM)); };
    LevelCount const emptyVaultCells = [=](Level& l, RecordingPopulator& p) {
        std::set<std::pair<short, short>> used;
        for (auto const& i : p.items) used.insert({i.position.x, i.position.y});
        for (auto const& c : p.chests) used.insert({c.position.x, c.position.y});
        long n = vaultCells(l, p);
        for (auto const& [x, y] : used) n -= inVault(l, P{x, y});
        return n;
    };
    // The treasures of the vault list: what a vault holds beyond the coins,
    // gems, keys and potions of their own bands.
    LevelCount const vaultTreasures = [=](Level& l, RecordingPopulator& p) {
        long n = placedWhere(p, [&](auto const& i) { return inVault(l, i.position); });
        for (ItemID id : {ItemID(0), ItemKind::TOOL_GOLD_KEY, ItemKind::POTION}) n -= vaultItems(id)(l, p);
        return n - gems(l, p);
    };
    auto const sq = [](Level& l) { return long(l.getSize()) * l.getSize(); };
    auto const traps = [=](Level& l, RecordingPopulator& p) { return long(p.traps.size()) == sq(l) / 8; };
    auto const thieves = [=](Level& l, RecordingPopulator& p) { return long(p.monsterKinds.size()) == sq(l) / 6; };
    auto const hiddenTreasures = [](Level& l, RecordingPopulator&) { return foregroundCells(l, fg::HIDDEN_TREASURE) == l.getDepth() / 8 + 2; };
    // The extra pits, not the traps: r / 30 of the r cells still free after
    // the thieves (noted when the first thief came, less the thieves). The
    // exit portal, found later, covers none of them.
    LevelCount const extraPits = pitsNotTraps({fg::PIT_POISON_SPIKE_HIDDEN, fg::PIT_HOLE, fg::PIT_SPIKED_HIDDEN});
    auto const pits = [=](Level& l, RecordingPopulator& p) {
        long const left = p.notes.at("free") - long(p.monsterKinds.size());
        return extraPits(l, p) == left / 30;
    };
    // Doors of the door step, the vault doors left out.
    auto const byVault = [](Level& l) {
        return [&l](short x, short y) {
            for (auto [dx, dy] : {std::pair{0, 0}, {-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
                uint8_t const b = l.getTileXY(x + dx, y + dy).background;
                if (b == bg::VAULT_WALL || b == bg::FLOOR_PALACE) return true;
            }
            return false;
        };
    };
    auto const doors = [=](bool wallsToo) -> LevelCount {
        return [=](Level& l, RecordingPopulator&) {
            DoorSites const sites = doorSites(l, [](Tile const& t) { return t.background == bg::THIEVES_DEN_WALL; }, byVault(l));
            return sites.doors + (wallsToo ? sites.walls : 0);
        };
    };
    std::vector<MeasuredRule> const rules{
        {"dead end: coins 0-49", 20, 150, shareOf(deadEndItems(0), deadEnds), 0.46, 0.54},
        {"dead end: chest 50-68", 20, 150, shareOf(deadEndChests, deadEnds), 0.16, 0.22},
        {"dead end: herb 69-74", 20, 150, shareOf(deadEndItems(ItemKind::HERB), deadEnds), 0.045, 0.08},
        {"dead end: silver key 75-87", 20, 150, shareOf(deadEndItems(ItemKind::TOOL_SILVER_KEY), deadEnds), 0.11, 0.155},
        {"dead end: gold key 88-90", 20, 150, shareOf(deadEndItems(ItemKind::TOOL_GOLD_KEY), deadEnds), 0.018, 0.042},
        {"dead end: crystal 91-94", 20, 150, shareOf(deadEndItems(ItemKind::CRYSTAL_BLUE), deadEnds), 0.028, 0.055},
        {"dead end: scroll 95-99", 20, 150, shareOf(deadEndItems(ItemKind::SPELL_SCROLL), deadEnds), 0.035, 0.067},
        {"dead-end chests may be mimics", 20, 150,
         breaches([=](Level& l, RecordingPopulator& p) { return chestsWhere(p, [&](auto const& c) { return !inVault(l, c.position) && !c.allowMimic; }) == 0; }),
         0, 0},
        {"vault: nothing 1-25", 20, 150, shareOf(emptyVaultCells, vaultCells), 0.22, 0.28},
        {"vault: coins 26-52", 20, 150, shareOf(vaultItems(0), vaultCells), 0.24, 0.30},
        {"vault: a treasure of the list 53-55", 20, 150, shareOf(vaultTreasures, vaultCells), 0.018, 0.045},
        {"vault: an uncommon gem 56-64", 20, 150, shareOf(gems, vaultCells), 0.07, 0.11},
        {"vault: gold key 65-69", 20, 150, shareOf(vaultItems(ItemKind::TOOL_GOLD_KEY), vaultCells), 0.035, 0.068},
        {"vault: potion 70-79", 20, 150, shareOf(vaultItems(ItemKind::POTION), vaultCells), 0.08, 0.12},
        {"vault: chest 80-100, never a mimic", 20, 150,
         shareOf([=](Level& l, RecordingPopulator& p) { return chestsWhere(p, [&](auto const& c) { return inVault(l, c.position) && !c.allowMimic; }); }, vaultCells),
         0.18, 0.24},
        {"side^2 / 8 traps", 20, 150, breaches(traps), 0, 0},
        {"side^2 / 8 traps", 40, 8, breaches(traps), 0, 0},
        {"side^2 / 6 thieves", 20, 150, breaches(thieves), 0, 0},
        {"side^2 / 6 thieves", 40, 8, breaches(thieves), 0, 0},
        {"depth / 8 + 2 hidden treasures", 20, 150, breaches(hiddenTreasures), 0, 0},
        {"depth / 8 + 2 hidden treasures", 40, 8, breaches(hiddenTreasures), 0, 0},
        {"r / 30 extra pits", 20, 150, breaches(pits), 0, 0},
        {"r / 30 extra pits", 40, 8, breaches(pits), 0, 0},
        {"extra pit: poison spikes a third", 20, 150, shareOf(pitsNotTraps({fg::PIT_POISON_SPIKE_HIDDEN}), extraPits), 0.27, 0.40},
        {"extra pit: hole a third", 20, 150, shareOf(pitsNotTraps({fg::PIT_HOLE}), extraPits), 0.27, 0.40},
        {"extra pit: spikes a third", 20, 150, shareOf(pitsNotTraps({fg::PIT_SPIKED_HIDDEN}), extraPits), 0.27, 0.40},
        {"a door in a wall at 32 or less", 20, 150, shareOf(doors(false), doors(true)), 0.28, 0.41},
    };
    // The free cells when the first thief came: the traps laid, no thief yet.
    checkMeasuredRules(vorrak::dungeon::THIEVES_DEN, 104729, rules, [](RecordingPopulator& placed) {
        placed.watch = [&placed](Level const& l, RecordingPopulator::Placing what, Position2D<short> const&) {
            if (what == RecordingPopulator::Placing::monster && !placed.notes.contains("free")) placed.notes["free"] = freeCellCount(l);
        };
    });
}
