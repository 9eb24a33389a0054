// The grand library: every level passes the invariant checks at several depths,
// the same seed gives the same level, and the library keeps its own promises:
// it wraps, its size is the even number at or below depth + 9, every bookcase
// has both halves, teleporters come in linked pairs, and the counts of books,
// scrolls, crystals, wisps and rune traps follow the size.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>

#include "creatures/monster_id.h"
#include "engine/random.h"
#include "items/item_ids.h"
#include "special_generation.h"
#include "world/dungeon_kind.h"
#include "world/generator_grand_library.h"
#include "world/tile_rules.h"

namespace fg = vorrak::level::tiles::fg;

namespace bg = vorrak::level::tiles::bg;

using vorrak::Creatures::MonsterID;
using vorrak::LevelGenerator;
using vorrak::testing::generateKind;
using vorrak::testing::levelBytes;
using vorrak::testing::RecordingPopulator;

namespace {

const std::set<int> keepers{MonsterID::APPRENTICEWIZARD, MonsterID::AMBERGOLEM, MonsterID::ARCHMAGE,
                            MonsterID::BLACKMAGICIAN, MonsterID::CONJURER, MonsterID::CRYSTALGOLEM,
                            MonsterID::DARKELF_CONJURER, MonsterID::DEMONMAN_MAGE, MonsterID::DJINN,
                            MonsterID::FIREMAGICIAN, MonsterID::GOBLINDARKMAGE, MonsterID::HELLBINDER,
                            MonsterID::MADMAGICIAN, MonsterID::MASTERILLUSIONIST, MonsterID::OBSIDIANGOLEM,
                            MonsterID::ORCMAGE, MonsterID::PRISMATICLORD};

// Every bookcase top stands on its foot and every foot under its top.
bool bookcasesWhole(Level const& level) {
    int const size = level.getSize();
    for (short x = 0; x < size; ++x) {
        for (short y = 0; y < size; ++y) {
            uint8_t const here = level.getTileXY(x, y).foreground;
            if (here == fg::BOOKCASE_TOP && (y + 1 >= size || level.getTileXY(x, y + 1).foreground != fg::BOOKCASE_BOTTOM))
                return false;
            if (here == fg::BOOKCASE_BOTTOM && (y == 0 || level.getTileXY(x, y - 1).foreground != fg::BOOKCASE_TOP))
                return false;
        }
    }
    return true;
}

int countItems(RecordingPopulator const& placed, ItemID id) {
    return static_cast<int>(std::count_if(placed.items.begin(), placed.items.end(), [&](auto const& i) { return i.item == id; }));
}

::testing::AssertionResult checkLibrary(Level const& level, RecordingPopulator const& placed, bool& freeLasted) {
    std::ostringstream faults;
    int const d = level.getDepth();
    int const size = level.getSize();
    if (size != (d + 9) / 2 * 2) faults << "size " << size << "; ";
    if (!level.isWrapping()) faults << "does not wrap; ";
    if (level.getWallKind() != bg::WALL_DARK || level.getFloorKind() != bg::THIEVES_DEN_FLOOR) faults << "kinds; ";
    if (level.getTileConst(level.getEntrance()).foreground != fg::PORTAL_MAZEHOLD) faults << "entrance not a portal; ";
    if (level.getTileConst(level.getExit()).foreground != fg::PORTAL_MAZEHOLD) faults << "exit not a portal; ";
    int wisps = 0, sanctums = 0, pentagrams = 0;
    for (short x = 0; x < size; ++x) {
        for (short y = 0; y < size; ++y) {
            Tile const& t = level.getTileXY(x, y);
            if (t.background != bg::WALL_DARK && t.background != bg::THIEVES_DEN_FLOOR) faults << "background " << int(t.background) << "; ";
            if (t.foreground == fg::BOOKCASE_TOP && (y + 1 >= size || level.getTileXY(x, y + 1).foreground != fg::BOOKCASE_BOTTOM))
                faults << "half a bookcase at (" << x << ", " << y << "); ";
            if (t.foreground == fg::BOOKCASE_BOTTOM && (y == 0 || level.getTileXY(x, y - 1).foreground != fg::BOOKCASE_TOP))
                faults << "bookcase foot alone at (" << x << ", " << y << "); ";
            if (t.foreground == fg::TELEPORTER) {
                Tile const& other = level.getTileXY(t.state, t.data1);
                if (other.foreground != fg::TELEPORTER || other.state != x || other.data1 != y) faults << "unpaired teleporter; ";
            }
            // The maze at half scale: a wall cell (2i, 2j) grew east to (2i + 1, 2j)
            // and perhaps a stub down to (2i, 2j + 1); a cell at odd x and odd y
            // is only wall when it was shut in on all four sides (and later
            // steps only lay things on open cells).
            if (t.background == bg::WALL_DARK && x % 2 == 1 && y % 2 == 1) {
                auto const blocks = [&](int dx, int dy) { return level.getTileXY(level.wrap(x + dx), level.wrap(y + dy)).isBlocking(); };
                if (!blocks(-1, 0) || !blocks(1, 0) || !blocks(0, -1) || !blocks(0, 1))
                    faults << "wall between the maze's lines at (" << x << ", " << y << "); ";
            }
            wisps += t.foreground >= fg::WISP_LIGHT_BLUE && t.foreground <= fg::WISP_LIGHT_YELLOW;
            sanctums += t.foreground == fg::SANCTUM;
            pentagrams += t.foreground == fg::PENTAGRAM;
        }
    }
    // Wisps come last of the free cells: with all of them laid, every earlier
    // count was reached as well.
    freeLasted = wisps == size / 2;
    if (wisps > size / 2) faults << wisps << " wisps; ";
    if (freeLasted) {
        int const runeTraps = size > 31 ? size / 32 : 0;
        if (static_cast<int>(placed.traps.size()) != runeTraps) faults << placed.traps.size() << " rune traps; ";
        if (sanctums != 1 || pentagrams != 1) faults << "altars; ";
        if (countItems(placed, ItemKind::TOOL_LORE_BOOK) != size / 10 + 1) faults << "lore books; ";
        if (countItems(placed, ItemKind::SPELL_SCROLL) < size * size / 32) faults << "scrolls; ";
        if (countItems(placed, ItemKind::CRYSTAL_BLUE) < size / 10) faults << "crystals; ";
    }
    if (placed.monstersAsked != size * size / 12) faults << "monsters asked " << placed.monstersAsked << "; ";
    if (faults.str().empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "depth " << d << ": " << faults.str();
}

}  // namespace

TEST(GrandLibrary, EveryLevelPassesTheChecks) {
    int lasted = 0, bookcases = 0;
    auto const check = [&](Level& level, RecordingPopulator& placed, uint8_t, int) {
        bool freeLasted = false;
        ASSERT_TRUE(checkLibrary(level, placed, freeLasted));
        lasted += freeLasted;
        for (auto const& column : level.getTiles()) {
            for (Tile const& t : column) bookcases += t.foreground == fg::BOOKCASE_TOP;
        }
    };
    vorrak::testing::sweepLevels(vorrak::dungeon::GRAND_LIBRARY, {{1, 40}, {2, 40}, {10, 40}, {23, 40}, {50, 8}, {150, 8}}, 32452843,
                                 check);
    EXPECT_GT(lasted, 0);
    EXPECT_GT(bookcases, 0);
}

TEST(GrandLibrary, SizeTenCounts) {
    // Depth 1: carved at 5, built at 10: 1 crystal, 2 lore books, 3 scrolls
    // and 5 wisps while free cells last, and 8 monsters asked for.
    RecordingPopulator placed;
    auto level = generateKind(vorrak::dungeon::GRAND_LIBRARY, 6, 1, placed);
    ASSERT_EQ(level->getSize(), 10);
    EXPECT_EQ(placed.monstersAsked, 8);
    EXPECT_TRUE(placed.traps.empty());
    EXPECT_LE(countItems(placed, ItemKind::TOOL_LORE_BOOK), 2);
}

// One teleporter pair for every 60 cells still free when they are laid: read
// at the first rune trap, the next step, on levels of side 48.
TEST(GrandLibrary, OneTeleporterPairForEverySixtyFreeCells) {
    for (uint64_t const seed : {11, 12, 13, 14, 15, 16}) {
        RecordingPopulator placed;
        placed.watch = [&](Level const& level, RecordingPopulator::Placing what, Position2D<short> const&) {
            if (what != RecordingPopulator::Placing::trap || placed.notes.contains("pairs")) return;
            // The recorded items stay off the level: their cells count as free.
            long bare = 0, teleporters = 0;
            for (short x = 0; x < level.getSize(); ++x) {
                for (short y = 0; y < level.getSize(); ++y) {
                    Tile const& t = level.getTileXY(x, y);
                    teleporters += t.foreground == fg::TELEPORTER;
                    bare += t.background == bg::THIEVES_DEN_FLOOR && t.foreground == fg::EMPTY;
                }
            }
            placed.notes["pairs"] = teleporters / 2;
            placed.notes["free"] = bare + teleporters + 1;  // the trap's own cell was free too
        };
        auto level = generateKind(vorrak::dungeon::GRAND_LIBRARY, seed, 40, placed);
        ASSERT_EQ(level->getSize(), 48);
        ASSERT_TRUE(placed.notes.contains("pairs")) << seed;
        EXPECT_EQ(placed.notes["pairs"], placed.notes["free"] / 60) << seed << ": " << placed.notes["free"] << " free";
    }
}

TEST(GrandLibrary, OnlyItsKeepersLiveThere) {
    EXPECT_EQ(vorrak::testing::monstersDrawn(vorrak::dungeon::GRAND_LIBRARY, 21, {1, 200}, 500), keepers);
    vorrak::testing::expectEvenMonsterShares(vorrak::dungeon::GRAND_LIBRARY, keepers);
}

TEST(GrandLibrary, TheRunningGamesPopulatorLaysRealThings) {
    vorrak::testing::sweepWithGamePopulator(vorrak::dungeon::GRAND_LIBRARY, 34, 25, 4, [](Level& level) {
        std::vector<int> monsters;
        ASSERT_NO_FATAL_FAILURE(vorrak::testing::collectMonsterIds(level, monsters));
        for (int id : monsters) EXPECT_TRUE(keepers.contains(id));
        EXPECT_GT(monsters.size(), 0u);
        int books = 0;
        for (auto const& item : level.getItems()) books += item->getId() == ItemKind::TOOL_LORE_BOOK;
        EXPECT_GT(books, 0);
    });
}

// The library's chances, counts and tables measured over seeded levels: depth
// 20 (side 28), 120 seeds (s * 7901 + 20), for about 2,000 dead ends, so a 5 %
// band lies within 3.5-6.5 % and a neighbour of half or twice its width falls
// outside; the counts are exact, at depths 20 and 60 (side 68). The exit
// portal, laid after the bookcases, takes half of none of them (it took one
// in 6 of the 300 libraries at depth 2, side 10, and in 2 of the 120 at depth 20).
// Half of the maze's walls, drawn as a pair of tiles at (2i, 2j) and
// (2i + 1, 2j), get a stub below the left one: some 11,000 walls, so the
// share lies well within 47-53 %.
TEST(GrandLibrary, RulesMeasuredOverSeededLevels) {
    using namespace vorrak::testing;
    loadGenerationTables();
    auto const sq = [](Level& l) { return long(l.getSize()) * l.getSize(); };
    LevelCount const coins = [](Level&, RecordingPopulator& p) { return itemsPlaced(p, 0); };
    LevelCount const chests = [](Level&, RecordingPopulator& p) { return long(p.chests.size()); };
    LevelCount const boulders = [](Level& l, RecordingPopulator&) { return foregroundCells(l, fg::BOULDER); };
    // Less the side / 10 crystals and side^2 / 32 scrolls of the open floor.
    LevelCount const crystals = [](Level& l, RecordingPopulator& p) { return itemsPlaced(p, ItemKind::CRYSTAL_BLUE) - l.getSize() / 10; };
    LevelCount const scrolls = [=](Level& l, RecordingPopulator& p) { return itemsPlaced(p, ItemKind::SPELL_SCROLL) - sq(l) / 32; };
    LevelCount const deadEnds = [=](Level& l, RecordingPopulator& p) {
        return coins(l, p) + chests(l, p) + boulders(l, p) + crystals(l, p) + scrolls(l, p);
    };
    auto const counts = [=](Level& l, RecordingPopulator& p) {
        return itemsPlaced(p, ItemKind::TOOL_LORE_BOOK) == l.getSize() / 10 + 1 &&
               long(p.traps.size()) == (l.getSize() > 31 ? l.getSize() / 32 : 0) && long(p.randomSpawns.size()) == sq(l) / 12 &&
               foregroundCells(l, fg::SANCTUM) == 1 && foregroundCells(l, fg::PENTAGRAM) == 1;
    };
    auto const wall = [](Level& l, int x, int y) { return l.getTileXY(short(x), short(y)).background == bg::WALL_DARK; };
    LevelCount const walls = [=](Level& l, RecordingPopulator&) {
        long n = 0;
        for (int x = 0; x + 1 < l.getSize(); x += 2)
            for (int y = 0; y + 1 < l.getSize(); y += 2) n += wall(l, x, y) && wall(l, x + 1, y);
        return n;
    };
    LevelCount const stubs = [=](Level& l, RecordingPopulator&) {
        long n = 0;
        for (int x = 0; x + 1 < l.getSize(); x += 2)
            for (int y = 0; y + 1 < l.getSize(); y += 2) n += wall(l, x, y) && wall(l, x + 1, y) && wall(l, x, y + 1);
        return n;
    };
    // Bookcases by where they stand: under a blocking cell (against a wall)
    // or free in the open floor; and those against a wall whose foot has a
    // wall beside it, which a bookcase against the wall never has.
    auto const bookcases = [](int which) -> LevelCount {
        return [=](Level& l, RecordingPopulator&) {
            long n = 0;
            for (short x = 1; x + 1 < l.getSize(); ++x)
                for (short y = 1; y + 1 < l.getSize(); ++y) {
                    if (l.getTileXY(x, y).foreground != fg::BOOKCASE_TOP) continue;
                    bool const againstWall = l.getTileXY(x, y - 1).isBlocking();
                    bool const wallBesideFoot = l.getTileXY(x - 1, y + 1).background == bg::WALL_DARK || l.getTileXY(x + 1, y + 1).background == bg::WALL_DARK;
                    n += which == 0 || (which == 1 && !againstWall) || (which == 2 && againstWall) || (which == 3 && againstWall && wallBesideFoot);
                }
            return n;
        };
    };
    std::vector<MeasuredRule> const rules{
        {"some bookcases stand free in the open floor", 20, 120, shareOf(bookcases(1), bookcases(0)), 0.26, 0.40},
        {"a bookcase against a wall has no wall beside its foot", 20, 120, shareOf(bookcases(3), bookcases(2)), 0, 0},
        {"a wall of the maze has a stub below half of the time", 20, 120, shareOf(stubs, walls), 0.47, 0.53},
        {"dead end: coins 1-50", 20, 120, shareOf(coins, deadEnds), 0.46, 0.54},
        {"dead end: chest 51-85", 20, 120, shareOf(chests, deadEnds), 0.31, 0.39},
        {"dead end: boulder 86-90", 20, 120, shareOf(boulders, deadEnds), 0.035, 0.065},
        {"dead end: crystal 91-95", 20, 120, shareOf(crystals, deadEnds), 0.035, 0.065},
        {"dead end: scroll 96-100", 20, 120, shareOf(scrolls, deadEnds), 0.035, 0.065},
        {"lore books, rune traps, altars and keepers by side", 20, 120, breaches(counts), 0, 0},
        {"lore books, rune traps, altars and keepers by side", 60, 4, breaches(counts), 0, 0},
        {"the exit leaves every bookcase whole", 2, 300, breaches([](Level& l, RecordingPopulator&) { return bookcasesWhole(l); }), 0, 0},
        {"the exit leaves every bookcase whole", 20, 120, breaches([](Level& l, RecordingPopulator&) { return bookcasesWhole(l); }), 0, 0},
    };
    checkMeasuredRules(vorrak::dungeon::GRAND_LIBRARY, 7901, rules);
}
