#include "world/generator_lava_cavern.h"

#include <array>
#include <deque>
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

short upTo(short last) { return last <= 1 ? short(1) : globalRandom.uniformInt<short>(1, last); }

// The maze is one passage system, but the exit is drawn on the bottom row
// wherever the maze left it, possibly walled in. Then a way is opened straight
// up from it until it meets a cell reachable from the entrance, so the level
// can always be left.
void joinExit(Level& level) {
    int const size = level.getSize();
    std::vector<uint8_t> reached(static_cast<size_t>(size) * size, 0);
    auto index = [size](int x, int y) { return static_cast<size_t>(x) * size + y; };
    Position2D<short> const start = level.getEntrance();
    std::deque<Position2D<short>> queue{start};
    reached[index(start.x, start.y)] = 1;
    while (!queue.empty()) {
        Position2D<short> const cell = queue.front();
        queue.pop_front();
        for (auto [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
            int const x = cell.x + dx;
            int const y = cell.y + dy;
            if (!level.isInGrid(x, y) || reached[index(x, y)] || level.getTileXY(x, y).isBlocking()) continue;
            reached[index(x, y)] = 1;
            queue.push_back({static_cast<short>(x), static_cast<short>(y)});
        }
    }
    Position2D<short> const exit = level.getExit();
    if (reached[index(exit.x, exit.y)]) return;
    for (int y = exit.y - 1; y >= 1; --y) {
        if (reached[index(exit.x, y)]) return;
        Tile& tile = level.getTileXY(exit.x, y);
        if (tile.isBlocking()) tile.background = bg::VOLCANIC_FLOOR;
        if (reached[index(exit.x - 1, y)] || reached[index(exit.x + 1, y)]) return;
    }
}

// What a dead end holds.
constexpr std::array lavaCavernDeadEndLoot{
    DeadEndLoot::coins(50),
    DeadEndLoot::chest(85),
    DeadEndLoot::foreground(90, fg::BOULDER),
    DeadEndLoot::item(95, ItemKind::CRYSTAL_BLUE),
    DeadEndLoot::item(100, ItemKind::SPELL_SCROLL),
};

}  // namespace

std::optional<Creatures::MonsterID::Enum> LavaCavern::randomMonster(uint8_t depth) {
    return LevelPopulator::standard().randomMonsterId(0, depth, Creatures::CreatureType::FIRE);
}

void LavaCavern::playMusic(Level const&) { ResourceManager::playMusic("firescape.ogg"); }

uint8_t LavaCavern::portalTileKind() { return fg::PORTAL_LAVA_CAVES; }

void LavaCavern::generate(Level& level, LevelPopulator& populator) {
    int const depth = level.getDepth();
    resizeLevel(level, static_cast<short>(depth + 15));
    short const size = level.getSize();
    short const q = size / 4;
    short const h = q / 2;
    short const c = size / 2;
    setAmbientLight(level, {120, 80, 50});
    setWallAndFloorKinds(level, bg::RED_PEBBLE, bg::VOLCANIC_FLOOR);
    fillBackground(level, bg::RED_PEBBLE);

    short const m = c - q;
    short const entranceY = upTo(m);
    short const entranceX = upTo(m);
    setEntrance(level, {entranceX, entranceY});
    carveMaze(level, level.getEntrance());

    if (size > 7) {
        for (short i = 0; i < h; ++i) {
            for (short x = 1; x < size - 1; ++x) {
                level.getTileXY(x, c - i).background = TileKind::randomLava();
                level.getTileXY(x, c + i).background = TileKind::randomLava();
            }
        }
    }
    for (short x = 1; x < size - 1;) {
        if (level.getTileXY(x, c - h).background == bg::VOLCANIC_FLOOR && level.getTileXY(x, c + h).background == bg::VOLCANIC_FLOOR) {
            for (short i = 0; i < h; ++i) {
                level.getTileXY(x, c - i).background = bg::FLOOR_MESH;
                level.getTileXY(x, c + i).background = bg::FLOOR_MESH;
            }
            x += 4;
        } else {
            ++x;
        }
    }

    short const firstExitX = static_cast<short>(q + c + 1);
    short const exitX = firstExitX < size - 2 ? globalRandom.uniformInt<short>(firstExitX, static_cast<short>(size - 2))
                                              : firstExitX;
    setExit(level, {exitX, static_cast<short>(size - 2)});
    level.getTile(level.getExit()).background = bg::VOLCANIC_FLOOR;
    level.getTile(level.getEntrance()).foreground = fg::PORTAL_MAZEHOLD;
    level.getTile(level.getExit()).foreground = fg::PORTAL_MAZEHOLD;
    joinExit(level);

    fillDeadEnds(level, populator, lavaCavernDeadEndLoot);

    PositionStack free = getFreePositions(level);
    int const flames = size * size / 8;
    int laid = 0;
    for (; laid < flames && !free.empty(); ++laid) level.getTile(free.pop()).foreground = fg::FLAMES_NORMAL;
    if (laid == flames) {
        placeAltars(level, free);
    }
    scatterBones(level, populator, free, depth);
    if (size > 9) {
        for (int i = 0; i < size / 10 && !free.empty(); ++i) populator.placeItem(level, free.pop(), ItemKind::CRYSTAL_BLUE);
    }
    int const pits = static_cast<int>(free.size()) / 20 + 1;
    for (int i = 0; i < pits && !free.empty(); ++i) {
        uint8_t const pit = globalRandom.coinFlip(0.5) ? fg::PIT_HOLE : fg::PIT_FLAMES;
        level.getTile(free.pop()).foreground = pit;
    }
    // With no free cell left the guardian stays away rather than stand on the
    // border.
    if (!free.empty()) populator.spawnMonster(level, free.pop(), Creatures::MonsterID::LORD_OF_FIRE);
    populator.spawnRandomMonsters(level, size * size / 12, true, 0);
}

}  // namespace vorrak
