/*
 * Carves a maze whose size grows with depth, then dresses it in an order that matters: portals
 * first, ice blocks in thin walls, dead-end loot, and only then a shuffled stack of the snow cells
 * still empty. Open-floor blocks, altars, bones, crystals and holes take their cells from that
 * stack in turn, so a shortage hits the last of them. Monsters are requested at the end by map
 * area, not by the cells left.
 */
#include "world/generator_ice_cavern.h"

#include <array>
#include <unordered_set>
#include <vector>

#include "engine/random.h"
#include "engine/resource_manager.h"
#include "items/item.h"
#include "items/item_ids.h"
#include "world/tile_rules.h"

namespace vorrak {

namespace {

namespace fg = vorrak::level::tiles::fg;
namespace bg = vorrak::level::tiles::bg;

using Creatures::MonsterID;

// The index is drawn uniformly, so listing a kind twice would double its chance.
constexpr std::array<MonsterID::Enum, 10> coldDwellers{
    MonsterID::STONEGOLEM,
    MonsterID::FROSTDEMON,
    MonsterID::BLUEDRAGON,
    MonsterID::ICEGRAPPLEVINES,
    MonsterID::ICEGIANT,
    MonsterID::MAMMOTH,
    MonsterID::WRAITH,
    MonsterID::SABERTOOTHTIGER,
    MonsterID::FROST_HOUND,
    MonsterID::FROST_GIANT,
};

// Snow cells with nothing on them or lying there, x outer, y inner, shuffled.
PositionStack openFloor(Level const& level) {
    // Items are not part of a tile's foreground, so their cells are collected separately. Each is
    // packed into one number, x in the low 16 bits and y above: (3, 2) becomes 3 + 2 * 65536 =
    // 131075. The lookup below must pack the same way.
    std::unordered_set<uint32_t> withItems;
    for (auto const& item : level.getItems()) {
        withItems.insert(static_cast<uint32_t>(item->getPosition().x) |
                         static_cast<uint32_t>(item->getPosition().y) << 16);
    }
    std::vector<Position2D<short>> cells;
    short const size = level.getSize();
    for (short x = 0; x < size; ++x) {
        for (short y = 0; y < size; ++y) {
            Tile const& tile = level.getTileXY(x, y);
            // Broken-through walls have snow beneath them too; the foreground test is what keeps
            // their ice blocks, and the portals, off the list.
            if (tile.background != level.getFloorKind() || tile.foreground != fg::EMPTY) continue;
            if (withItems.contains(static_cast<uint32_t>(x) | static_cast<uint32_t>(y) << 16)) continue;
            cells.push_back({x, y});
        }
    }
    // After the shuffle each pop yields a different random cell, with no retries.
    globalRandom.shuffle(cells);
    return PositionStack(std::move(cells));
}

// What a dead end holds.
constexpr std::array iceCavernDeadEndLoot{
    DeadEndLoot::coins(50),
    DeadEndLoot::chest(85),
    DeadEndLoot::foreground(90, fg::BOULDER),
    DeadEndLoot::item(95, ItemKind::CRYSTAL_BLUE),
    DeadEndLoot::item(100, ItemKind::SPELL_SCROLL),
};

}  // namespace

std::optional<Creatures::MonsterID::Enum> IceCavern::randomMonster(uint8_t) {
    return coldDwellers[globalRandom.uniformInt<size_t>(0, coldDwellers.size() - 1)];
}

void IceCavern::playMusic(Level const&) { ResourceManager::playMusic("cavesofsorrow.ogg"); }

uint8_t IceCavern::portalTileKind() { return fg::PORTAL_ICE_CAVES; }

void IceCavern::generate(Level& level, LevelPopulator& populator) {
    int const depth = level.getDepth();
    // Depth 1 gives a 16 x 16 map, depth 20 one of 35 x 35.
    resizeLevel(level, static_cast<short>(depth + 15));
    short const size = level.getSize();
    setAmbientLight(level, {50, 50, 100});
    setWallAndFloorKinds(level, bg::ICE_WALL, bg::SNOW);
    fillBackground(level, bg::ICE_WALL);

    setEntrance(level, getRandomPosition(level));
    // carveMaze returns the cell farthest from its start, which puts the exit at the far end of
    // the maze.
    setExit(level, carveMaze(level, level.getEntrance()));
    level.getTile(level.getEntrance()).foreground = fg::PORTAL_MAZEHOLD;
    level.getTile(level.getExit()).foreground = fg::PORTAL_MAZEHOLD;

    // Thin walls between two passages become ice that can be broken.
    for (short x = 1; x < size - 1; ++x) {
        for (short y = 1; y < size - 1; ++y) {
            // Rolled before the wall test, so the loop uses one roll per inner cell however the
            // maze turned out.
            int const roll = d100();
            if (roll > 20 || !level.getTileXY(x, y).isBlocking()) continue;
            auto open = [&](int dx, int dy) { return level.getTileXY(x + dx, y + dy).isWalkable(); };
            // Two opposite sides must be open; a wall open only to the left and above is a corner
            // and stays.
            if (!((open(-1, 0) && open(1, 0)) || (open(0, -1) && open(0, 1)))) continue;
            Tile& tile = level.getTileXY(x, y);
            tile.background = bg::SNOW;
            tile.foreground = fg::ICE_BLOCK;
        }
    }

    fillDeadEnds(level, populator, iceCavernDeadEndLoot);

    // Gathered after the dead ends are filled, so that their loot is left out.
    PositionStack free = openFloor(level);
    bool blocksDone = true;
    if (size * size > 7) {
        for (int i = 0; i < size * size / 8; ++i) {
            if (free.empty()) {
                // Set only when a block finds no cell, which also means none is left for altars.
                // At size 16 the loop wants 256 / 8 = 32 cells.
                blocksDone = false;
                break;
            }
            level.getTile(free.pop()).foreground = fg::ICE_BLOCK;
        }
    }
    if (blocksDone) placeAltars(level, free);
    scatterBones(level, populator, free, depth);
    if (size > 9) {
        for (int i = 0; i < size / 10 && !free.empty(); ++i) populator.placeItem(level, free.pop(), ItemKind::CRYSTAL_BLUE);
    }
    // Counted once, before the pops shrink the stack: 100 free cells give 6 holes. An empty stack
    // still gives 1, which the loop then does not place.
    int const holes = static_cast<int>(free.size()) / 20 + 1;
    for (int i = 0; i < holes && !free.empty(); ++i) level.getTile(free.pop()).foreground = fg::PIT_HOLE;

    populator.spawnRandomMonsters(level, size * size / 12, true, 0);
}

}  // namespace vorrak
