/*
 * Builds a wrapping level in stages, each working on the tiles the earlier ones left. A maze
 * carved at half size is remembered as a grid of walls and redrawn at double size; then bookcases
 * go in, shut-in cells are filled, and entrance, exit and dead-end loot follow. Teleporters,
 * traps, altars, items and wisps then draw on one shared stack of free cells, so whatever comes
 * later goes short first when the stack runs out. Monsters and wisp colours are picked by index
 * from fixed arrays.
 */
#include "world/generator_grand_library.h"

#include <array>
#include <vector>

#include "engine/random.h"
#include "engine/resource_manager.h"
#include "items/item_ids.h"
#include "world/tile_kind.h"
#include "world/tile_rules.h"

namespace vorrak {

namespace {

namespace fg = vorrak::level::tiles::fg;
namespace bg = vorrak::level::tiles::bg;

using Creatures::MonsterID;

// A draw indexes this array, so reordering, adding or removing entries changes which monster the
// same random number gives.
constexpr std::array<MonsterID::Enum, 17> keepers{
    MonsterID::APPRENTICEWIZARD,
    MonsterID::AMBERGOLEM,
    MonsterID::ARCHMAGE,
    MonsterID::BLACKMAGICIAN,
    MonsterID::CONJURER,
    MonsterID::CRYSTALGOLEM,
    MonsterID::DARKELF_CONJURER,
    MonsterID::DEMONMAN_MAGE,
    MonsterID::DJINN,
    MonsterID::FIREMAGICIAN,
    MonsterID::GOBLINDARKMAGE,
    MonsterID::HELLBINDER,
    MonsterID::MADMAGICIAN,
    MonsterID::MASTERILLUSIONIST,
    MonsterID::OBSIDIANGOLEM,
    MonsterID::ORCMAGE,
    MonsterID::PRISMATICLORD,
};

// Blue, green, purple, red and yellow wisp lights ("LMNOP").
constexpr std::array<uint8_t, 5> wisps{fg::WISP_LIGHT_BLUE, fg::WISP_LIGHT_GREEN, fg::WISP_LIGHT_PURPLE,
                                       fg::WISP_LIGHT_RED, fg::WISP_LIGHT_YELLOW};

// A random open cell without foreground. The carved library has many; the
// bound only keeps a broken level from hanging, and then the first such cell
// in x-then-y order is taken.
Position2D<short> grandLibraryPickEntrance(Level const& level) {
    // Bookcases already stand when this runs; asking for an empty foreground keeps the entrance
    // portal from replacing half of one.
    auto fits = [&](Tile const& tile) { return !tile.isBlocking() && tile.foreground == fg::EMPTY; };
    for (int attempt = 0; attempt < 10000; ++attempt) {
        Position2D<short> const p = LevelGenerator::getRandomPosition(level);
        if (fits(level.getTileConst(p))) return p;
    }
    short const size = level.getSize();
    for (short x = 1; x < size - 1; ++x) {
        for (short y = 1; y < size - 1; ++y) {
            if (fits(level.getTileXY(x, y))) return {x, y};
        }
    }
    // Reached only when no cell inside the border fits. The cell is returned unchecked, and
    // generate writes the portal over whatever it holds.
    return {1, 1};
}

// What a dead end holds.
constexpr std::array grandLibraryDeadEndLoot{
    DeadEndLoot::coins(50),
    DeadEndLoot::chest(85),
    DeadEndLoot::foreground(90, fg::BOULDER),
    DeadEndLoot::item(95, ItemKind::CRYSTAL_BLUE),
    DeadEndLoot::item(100, ItemKind::SPELL_SCROLL),
};

}  // namespace

std::optional<Creatures::MonsterID::Enum> GrandLibrary::randomMonster(uint8_t) {
    return keepers[globalRandom.uniformInt<size_t>(0, keepers.size() - 1)];
}

void GrandLibrary::playMusic(Level const&) { ResourceManager::playMusic("windofstories.ogg"); }

uint8_t GrandLibrary::portalTileKind() { return fg::PORTAL_GRAND_LIBRARY; }

void GrandLibrary::generate(Level& level, LevelPopulator& populator) {
    setWrapping(level, true);

    // The maze at half scale.
    short const half = static_cast<short>(level.getSize() / 2);
    resizeLevel(level, half);
    setWallAndFloorKinds(level, bg::WALL_DARK, bg::THIEVES_DEN_FLOOR);
    fillBackground(level, bg::WALL_DARK);
    carveMaze(level, getRandomPosition(level));
    // The second resize and fill replace the small maze, so its walls are kept here first, as a
    // flat grid indexed x * half + y.
    std::vector<bool> walls(static_cast<size_t>(half) * half);
    for (short x = 0; x < half; ++x) {
        for (short y = 0; y < half; ++y) walls[static_cast<size_t>(x) * half + y] = level.getTileXY(x, y).background == bg::WALL_DARK;
    }

    // Each wall cell becomes a thin horizontal wall, half of the time with a
    // stub below its left end.
    resizeLevel(level, static_cast<short>(half * 2));
    // Read again after the resize because an odd starting size loses one: 41 gives a half of 20
    // and a final size of 40.
    short const size = level.getSize();
    fillBackground(level, bg::THIEVES_DEN_FLOOR);
    for (short i = 0; i < half; ++i) {
        for (short j = 0; j < half; ++j) {
            if (!walls[static_cast<size_t>(i) * half + j]) continue;
            // Wall cell (3, 2) covers (6, 4) and (7, 4), and its stub would be (6, 5). Walls side
            // by side in the maze thus join into an unbroken line, while walls one above the other
            // connect only where the coin flip adds the stub. The fourth cell, (7, 5), stays
            // floor.
            level.getTileXY(2 * i, 2 * j).background = bg::WALL_DARK;
            level.getTileXY(2 * i + 1, 2 * j).background = bg::WALL_DARK;
            if (globalRandom.coinFlip(0.5)) level.getTileXY(2 * i, 2 * j + 1).background = bg::WALL_DARK;
        }
    }

    // Both helpers read the level at the moment of the call, so each pass below sees what was
    // placed just before.
    auto blocks = [&](int x, int y) { return level.getTileXY(x, y).isBlocking(); };
    auto bare = [&](int x, int y) {
        Tile const& tile = level.getTileXY(x, y);
        return tile.background == bg::THIEVES_DEN_FLOOR && tile.foreground == fg::EMPTY;
    };
    // Bookcases standing against the walls.
    for (short x = 1; x < size - 1; ++x) {
        // The bound keeps y + 3 on the map, as the last y is size - 4.
        for (short y = 1; y < size - 3; ++y) {
            // The case takes two of the three bare cells under the wall; the third stays clear at
            // its foot.
            if (!blocks(x, y) || !bare(x, y + 1) || !bare(x, y + 2) || !bare(x, y + 3)) continue;
            if (blocks(x + 1, y + 2) || blocks(x - 1, y + 2)) continue;
            level.getTileXY(x, y + 1).foreground = fg::BOOKCASE_TOP;
            level.getTileXY(x, y + 2).foreground = fg::BOOKCASE_BOTTOM;
        }
    }
    // Bookcases free in the open floor.
    for (short x = 1; x < size - 1; ++x) {
        for (short y = 1; y < size - 2; ++y) {
            if (blocks(x, y) || blocks(x + 1, y + 1) || blocks(x + 1, y - 1)) continue;
            // The bare cell below receives the lower half. Bare cells left and right also mean
            // that no top half goes directly beside a case already standing in that row.
            if (!bare(x - 1, y) || !bare(x + 1, y) || !bare(x, y - 1) || !bare(x, y + 1)) continue;
            level.getTileXY(x, y).foreground = fg::BOOKCASE_TOP;
            level.getTileXY(x, y + 1).foreground = fg::BOOKCASE_BOTTOM;
            // Only the background changes: a wall under the lower half is opened, so that the case
            // does not rest on it.
            level.getTileXY(x, y + 2).background = bg::THIEVES_DEN_FLOOR;
        }
    }
    // Open cells shut in on all four sides become wall.
    for (short x = 0; x < size; ++x) {
        for (short y = 0; y < size; ++y) {
            if (blocks(x, y)) continue;
            // Neighbours are taken through wrap because the map joins at its edges: left of x = 0
            // is the last column. Filling a cell here cannot shut in another one, since its four
            // neighbours block already, so the scan order does not matter.
            if (blocks(level.wrap(x - 1), y) && blocks(level.wrap(x + 1), y) && blocks(x, level.wrap(y - 1)) &&
                blocks(x, level.wrap(y + 1)))
                level.getTileXY(x, y).background = bg::WALL_DARK;
        }
    }

    // Chosen after the shut-in cells were filled, so the search does not land in a one-cell
    // pocket.
    setEntrance(level, grandLibraryPickEntrance(level));
    level.getTile(level.getEntrance()).foreground = fg::PORTAL_MAZEHOLD;
    // Farthest among the cells that hold nothing: never half a bookcase.
    setExit(level, findFarthestBarePosition(level, level.getEntrance()));
    level.getTile(level.getExit()).foreground = fg::PORTAL_MAZEHOLD;

    fillDeadEnds(level, populator, grandLibraryDeadEndLoot);

    PositionStack free = getFreePositions(level);
    // One per 60 free cells, rounded down: 600 cells ask for 10, fewer than 60 for none.
    placeTeleporters(level, static_cast<int>(free.size()) / 60, free);
    bool altars = true;
    if (size > 31) {
        for (int i = 0; i < size / 32; ++i) {
            if (free.empty()) {
                // Altars are given up only when a trap finds no cell left. If the last trap takes
                // the last cell, the flag stays true and placeAltars is handed an empty stack.
                altars = false;
                break;
            }
            uint8_t const trap = TileKind::randomRuneTrap();
            populator.placeTrap(level, free.pop(), trap);
        }
    }
    if (altars) placeAltars(level, free);
    if (size > 9) {
        for (int i = 0; i < size / 10 && !free.empty(); ++i) populator.placeItem(level, free.pop(), ItemKind::CRYSTAL_BLUE);
    }
    // For a size of 40 the loops from here ask for 5 books, 50 scrolls and 20 wisps, after 4
    // crystals above; each stops early once the stack is empty.
    for (int i = 0; i < size / 10 + 1 && !free.empty(); ++i) populator.placeItem(level, free.pop(), ItemKind::TOOL_LORE_BOOK);
    if (size * size > 31) {
        for (int i = 0; i < size * size / 32 && !free.empty(); ++i) populator.placeItem(level, free.pop(), ItemKind::SPELL_SCROLL);
    }
    for (int i = 0; i < size / 2 && !free.empty(); ++i) {
        uint8_t const wisp = wisps[globalRandom.uniformInt<size_t>(0, wisps.size() - 1)];
        level.getTile(free.pop()).foreground = wisp;
    }
    populator.spawnRandomMonsters(level, size * size / 12, true, 0);
}

}  // namespace vorrak
