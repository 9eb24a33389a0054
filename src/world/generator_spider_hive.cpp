/*
 * Builds one spider level in a fixed order: brick everywhere, a maze carved from the entrance, an
 * exit on the farthest bare cell, then creatures and finds. generate lists the free cells once and
 * pops them from that stack for the queen, the brood, webs, bones and hidden treasures, so when
 * cells run short the later steps get fewer or none. fillDeadEnds works from a list of its own.
 * Secret doors come last, over the finished maze.
 */
#include "world/generator_spider_hive.h"

#include <algorithm>

#include "engine/random.h"
#include "engine/resource_manager.h"
#include "items/item_ids.h"
#include "world/tile.h"
#include "world/tile_rules.h"

namespace vorrak {

namespace {

namespace fg = vorrak::level::tiles::fg;
namespace bg = vorrak::level::tiles::bg;

std::optional<Creatures::MonsterID::Enum> spider(LevelPopulator& populator, uint8_t depth) {
    // Shallow levels get a wider range: depth 2 asks for levels 0 to 5, depth 12 for 0 to 12.
    return populator.randomMonsterId(0, std::max<uint8_t>(depth, 5), Creatures::CreatureType::SPIDER);
}

void hideTreasure(Level& level, Position2D<short> const& cell) {
    Tile& tile = level.getTile(cell);
    tile.foreground = fg::HIDDEN_TREASURE;
    tile.state = 0;
}

}  // namespace

uint8_t SpiderHive::portalTileKind() { return fg::PORTAL_SPIDER_HIVE; }

void SpiderHive::playMusic(Level const&) { ResourceManager::playMusic("creature.ogg"); }

// Draws from the standard populator, whereas generate passes on the one it was given; both go
// through spider, so the level range is the same.
std::optional<Creatures::MonsterID::Enum> SpiderHive::randomMonster(uint8_t depth) {
    return spider(LevelPopulator::standard(), depth);
}

void SpiderHive::generate(Level& level, LevelPopulator& populator) {
    uint8_t const depth = level.getDepth();
    short const size = level.getSize();
    setWallAndFloorKinds(level, bg::WALL_DARK_BRICK, bg::FLOOR_DIRT);
    fillBackground(level, bg::WALL_DARK_BRICK);

    setEntrance(level, getRandomPosition(level));
    level.getTile(level.getEntrance()).foreground = fg::PORTAL_MAZEHOLD;
    carveMaze(level, level.getEntrance());
    // The farthest cell can only be found in a carved maze, so this follows carveMaze.
    setExit(level, findFarthestBarePosition(level, level.getEntrance()));
    level.getTile(level.getExit()).foreground = fg::PORTAL_MAZEHOLD;

    PositionStack free = getFreePositions(level);
    // The queen's cell is taken unconditionally: a maze always leaves free floor.
    populator.spawnMonster(level, free.pop(), Creatures::MonsterID::SPIDERQUEEN);
    bool ranOut = false;
    if (size * size > 11) {
        // One spider for every twelve grid cells, walls counted too: a size of 40 aims at 1600 /
        // 12 = 133.
        for (int i = 0; i < size * size / 12; ++i) {
            if (free.empty()) {
                ranOut = true;
                break;
            }
            Position2D<short> const cell = free.pop();
            populator.spawnMonster(level, cell, spider(populator, depth));
        }
    }
    if (!ranOut && free.size() > 9) {
        // A tenth of the cells still free, rounded down: 57 left give 5 webs.
        int const webs = static_cast<int>(free.size()) / 10;
        for (int i = 0; i < webs && !free.empty(); ++i) level.getTile(free.pop()).foreground = fg::WEB;
    }
    for (int i = 0; i < depth && !free.empty(); ++i) populator.placeBones(level, free.pop(), 0);
    fillDeadEnds(level, populator);
    // The dead ends were filled after the free cells were listed: a cell that
    // now holds a chest keeps it, and the treasure goes to the next bare cell.
    for (int i = 0; i < depth / 25 + 1 && !free.empty(); ++i) {
        Position2D<short> cell = free.pop();
        while (level.getTileConst(cell).foreground != fg::EMPTY && !free.empty()) cell = free.pop();
        // The search also stops when the stack is empty, and the last cell popped may be occupied,
        // so it is tested again.
        if (level.getTileConst(cell).foreground == fg::EMPTY) hideTreasure(level, cell);
    }

    // Every ordinary door of the hive is a secret one, drawn as the wall.
    for (short x = 1; x < size - 1; ++x) {
        for (short y = 1; y < size - 1; ++y) {
            if (d100() > 32) continue;
            placeRandomDoor(level, {x, y});
            Tile& tile = level.getTileXY(x, y);
            // Only a closed door is turned into a secret one; whatever else stands here stays as
            // it is.
            if (tile.foreground != fg::CLOSED_DOOR) continue;
            tile.foreground = fg::SECRET_DOOR;
            // Unlocks and conceals the door and leaves the other state bits alone.
            tile.state = static_cast<uint8_t>((tile.state & ~TileState::LOCKED) | TileState::CONCEALED);
            tile.data1 = level.getWallKind();
        }
    }
}

void SpiderHive::fillDeadEnds(Level& level, LevelPopulator& populator) {
    PositionStack deadEnds = getDeadEnds(level);
    while (!deadEnds.empty()) {
        Position2D<short> const cell = deadEnds.pop();
        // One roll is held against rising limits, so each find owns the gap above the limit before
        // it: 35 to 50 is a mushroom, 51 to 69 a chest.
        int const roll = d100();
        if (roll <= 34) {
            populator.placeRandomCoins(level, cell);
        } else if (roll <= 50) {
            populator.placeItem(level, cell, ItemKind::MUSHROOM);
        } else if (roll <= 69) {
            populator.placeChest(level, cell, std::nullopt, true, std::nullopt);
        } else if (roll <= 75) {
            populator.placeItem(level, cell, ItemKind::HERB);
        } else if (roll <= 84) {
            hideTreasure(level, cell);
        } else if (roll <= 88) {
            populator.placeItem(level, cell, ItemKind::TOOL_SILVER_KEY);
        } else if (roll <= 91) {
            populator.placeItem(level, cell, ItemKind::TOOL_GOLD_KEY);
        } else if (roll <= 95) {
            populator.placeItem(level, cell, ItemKind::CRYSTAL_BLUE);
        } else {
            populator.placeItem(level, cell, ItemKind::SPELL_SCROLL);
        }
    }
}

}  // namespace vorrak
