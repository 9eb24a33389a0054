/*
 * Carves a maze from an entrance in one corner region, sets a furnished throne room over its
 * middle and spreads the exit, traps, water drops, goblinoids and pits over the rest. The free
 * cells are gathered once, when the room and both portals stand, and each step uses some up. Up to
 * the closing scan the maze has one plain wall kind and one plain floor kind; by these the scan
 * tells it from the room, and gives only the maze random shades and doors.
 */
#include "world/generator_goblin_lair.h"

#include <algorithm>
#include <array>

#include "engine/random.h"
#include "engine/resource_manager.h"
#include "items/item_ids.h"
#include "world/generator_lists.h"
#include "world/tile_kind.h"
#include "world/tile_rules.h"

namespace vorrak {

namespace {

namespace fg = vorrak::level::tiles::fg;
namespace bg = vorrak::level::tiles::bg;

// Background kinds.
constexpr std::array<uint8_t, 4> floorShades{bg::LAIR_FLOOR_1, bg::LAIR_FLOOR_2, bg::LAIR_FLOOR_3, bg::LAIR_FLOOR_4};
constexpr std::array<uint8_t, 4> wallShades{bg::LAIR_WALL_1, bg::LAIR_WALL_2, bg::LAIR_WALL_3, bg::LAIR_WALL_4};


// 0 or the corner offset c + 7, on a fair coin.
short cornerShift(short c) { return globalRandom.coinFlip(0.5) ? static_cast<short>(c + 7) : short(0); }

// One object in every dead end of the plain floor kind.
constexpr std::array goblinLairDeadEndLoot{
    DeadEndLoot::coins(50),
    DeadEndLoot::chest(75),
    DeadEndLoot::item(80, ItemKind::HERB),
    DeadEndLoot::foreground(85, fg::WEB),
    DeadEndLoot::foreground(90, fg::BOULDER),
    DeadEndLoot::item(95, ItemKind::CRYSTAL_BLUE),
    DeadEndLoot::item(100, ItemKind::SPELL_SCROLL),
};

}  // namespace

uint8_t GoblinLair::portalTileKind() { return fg::PORTAL_GOBLIN_LAIR; }

void GoblinLair::playMusic(Level const&) { ResourceManager::playMusic("caravan.ogg"); }

std::optional<Creatures::MonsterID::Enum> GoblinLair::randomMonster(uint8_t depth) {
    return LevelPopulator::standard().randomMonsterId(1, depth, Creatures::CreatureType::GOBLINOID);
}

void GoblinLair::buildThroneRoom(Level& level, LevelPopulator& populator) {
    // Rows and columns c - 3 to c + 3 are written without a grid test, so the side must be at
    // least 7.
    short const c = static_cast<short>(level.getSize() / 2);
    for (short x = c - 3; x <= c + 3; ++x) {
        for (short y = c - 3; y <= c + 3; ++y) {
            uint8_t background = bg::WHITE_MARBLE;
            // Marble unless a later test says otherwise: a wall five cells wide in row c - 2, and
            // a carpet in column c that starts one row below it, so the two never meet.
            if (y == c - 2 && x >= c - 2 && x <= c + 2) background = bg::WALL_GRAY_STONE;
            if (x == c && y >= c - 1 && y <= c + 2) background = bg::CARPET;
            level.getTileXY(x, y).background = background;
        }
    }
    level.getTileXY(c, c).foreground = fg::THRONE;
    // These walls close both sides of the throne and of the cell behind it. The chest at (c, c -
    // 1) thus has wall all round except towards the throne, and the way to it leads over the
    // king's cell.
    for (auto [x, y] : {std::pair{c + 1, c - 1}, {c - 1, c - 1}, {c + 1, c}, {c - 1, c}})
        level.getTileXY(x, y).background = bg::WALL_GRAY_STONE;
    level.getTileXY(c + 2, c - 1).foreground = fg::BRAZIER;
    level.getTileXY(c - 2, c - 1).foreground = fg::BRAZIER;
    populator.placeChest(level, {c, static_cast<short>(c - 1)}, fg::GREEN_CHEST_OPEN, false, std::nullopt);
    populator.spawnMonster(level, {c, c}, Creatures::MonsterID::GOBLINKING);
    populator.spawnMonster(level, {static_cast<short>(c - 1), static_cast<short>(c + 1)}, Creatures::MonsterID::GOBLINCHAMPION);
    populator.spawnMonster(level, {static_cast<short>(c + 1), static_cast<short>(c + 1)}, Creatures::MonsterID::GOBLINCHAMPION);
}

void GoblinLair::generate(Level& level, LevelPopulator& populator) {
    short const size = level.getSize();
    short const c = static_cast<short>(size / 2);
    uint8_t const depth = level.getDepth();
    setWallAndFloorKinds(level, bg::LAIR_WALL_1, bg::LAIR_FLOOR_1);
    fillBackground(level, bg::LAIR_WALL_1);

    // The entrance lies in one of the four corner regions.
    short const h = static_cast<short>(c - 8);
    // At a side of 40, c is 20 and h is 12: x starts in 1 to 12, and a shift of 27 moves it to 28
    // to 39, cut to 38. x and y are shifted by separate coins, hence four regions, all clear of
    // the throne room in 17 to 23.
    short x = h > 1 ? globalRandom.uniformInt<short>(1, h) : short(1);
    short y = h > 1 ? globalRandom.uniformInt<short>(1, h) : short(1);
    // On an even side the far corner region would reach the outer ring, which
    // is outside for every rule: it stops one cell short of it.
    short const last = static_cast<short>(size - 2);
    x = std::min(static_cast<short>(x + cornerShift(c)), last);
    y = std::min(static_cast<short>(y + cornerShift(c)), last);
    setEntrance(level, {x, y});
    level.getTile(level.getEntrance()).foreground = fg::PORTAL_MAZEHOLD;
    carveMaze(level, level.getEntrance());
    // Built over the finished maze, so passages that ran into this square now open onto its marble
    // rim.
    buildThroneRoom(level, populator);

    setExit(level, findFarthestBarePosition(level, level.getEntrance()));
    level.getTile(level.getExit()).foreground = fg::PORTAL_MAZEHOLD;

    PositionStack free = getFreePositions(level);
    size_t const n = free.size();
    if (n > 29) {
        for (size_t i = 0; i < n / 30 && !free.empty(); ++i) {
            uint8_t const kind = TileKind::randomTrap();
            populator.placeTrap(level, free.pop(), kind);
        }
    }
    if (size > 9) {
        for (int i = 0; i < size / 10 && !free.empty(); ++i) level.getTile(free.pop()).foreground = fg::WATERDROPS;
    }
    int const area = size * size;
    if (area > 11) {
        for (int i = 0; i < area / 12 && !free.empty(); ++i) {
            Position2D<short> const cell = free.pop();
            // Drawn before the test, so the number of draws does not depend on whether the cell is
            // taken. A taken cell is not replaced by another, and fewer than area / 12 goblinoids
            // may appear.
            auto const kind = populator.randomMonsterId(1, depth, Creatures::CreatureType::GOBLINOID);
            // The free cells know nothing of monsters: the throne room's guards
            // already stand on some of them, and keep their places.
            if (level.isMonsterCellEmpty(cell.x, cell.y)) populator.spawnMonster(level, cell, kind);
        }
    }
    // Counted anew, as traps, water drops and goblinoids have used up cells since n: 100 left give
    // 5 pits.
    size_t const m = free.size();
    if (m > 19) {
        for (size_t i = 0; i < m / 20 && !free.empty(); ++i) {
            uint8_t const kind = poisonPoolPitKinds[globalRandom.uniformInt<size_t>(0, poisonPoolPitKinds.size() - 1)];
            level.getTile(free.pop()).foreground = kind;
        }
    }

    for (short tx = 0; tx < size; ++tx) {
        for (short ty = 0; ty < size; ++ty) {
            Tile& tile = level.getTileXY(tx, ty);
            if (tile.background == bg::LAIR_FLOOR_1) {
                tile.background = floorShades[globalRandom.uniformInt<size_t>(0, floorShades.size() - 1)];
            } else if (tile.background == bg::LAIR_WALL_1) {
                // The shade is written before a door may be set, so it cannot overwrite what
                // placeRandomDoor does to this tile.
                tile.background = wallShades[globalRandom.uniformInt<size_t>(0, wallShades.size() - 1)];
                if (d100() <= 33) placeRandomDoor(level, {tx, ty});
            }
        }
    }
    fillDeadEnds(level, populator, goblinLairDeadEndLoot);
}

}  // namespace vorrak
