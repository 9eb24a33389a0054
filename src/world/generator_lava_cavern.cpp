#include "world/generator_lava_cavern.h"

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <queue>
#include <utility>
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

// The river cuts through the maze, and its bridges stand where the maze met
// both banks: the part of the maze a bridge lands in need not be the one the
// exit lies in, nor the one the entrance lies in, and the exit is drawn on the
// bottom row wherever the maze left it, possibly walled in. Walls are opened on
// the way from the entrance to the exit that opens the fewest of them, so the
// level can be left without wading through lava; only when no bridge leads
// over does the way cross the river, straight, on a bridge of its own.
void joinExit(Level& level) {
    int const size = level.getSize();
    auto index = [size](int x, int y) { return static_cast<size_t>(x) * size + y; };
    // A wall costs one cell opened; lava costs more than any number of walls,
    // so a way that needs it crosses the river by its narrowest, one column.
    int64_t const lavaCost = int64_t(size) * size;
    auto cost = [&](Tile const& tile) -> int64_t {
        if (tile.hasFlag(TileFlag::LAVA)) return lavaCost;
        return tile.isBlocking() ? 1 : 0;
    };
    constexpr int64_t unreached = std::numeric_limits<int64_t>::max();
    std::vector<int64_t> best(static_cast<size_t>(size) * size, unreached);
    std::vector<uint32_t> from(static_cast<size_t>(size) * size, 0);
    using Entry = std::pair<int64_t, uint32_t>;  // cost so far, cell index
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
    Position2D<short> const start = level.getEntrance();
    Position2D<short> const exit = level.getExit();
    best[index(start.x, start.y)] = 0;
    open.push({0, static_cast<uint32_t>(index(start.x, start.y))});
    while (!open.empty()) {
        auto const [sofar, cell] = open.top();
        open.pop();
        if (sofar != best[cell]) continue;
        int const x = static_cast<int>(cell / size);
        int const y = static_cast<int>(cell % size);
        if (x == exit.x && y == exit.y) break;
        for (auto [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
            int const nx = x + dx;
            int const ny = y + dy;
            if (!level.isInBoundsXY(nx, ny)) continue;
            int64_t const next = sofar + cost(level.getTileXY(nx, ny));
            size_t const at = index(nx, ny);
            if (next >= best[at]) continue;
            best[at] = next;
            from[at] = cell;
            open.push({next, static_cast<uint32_t>(at)});
        }
    }
    if (best[index(exit.x, exit.y)] == unreached) return;
    for (size_t cell = index(exit.x, exit.y); cell != index(start.x, start.y); cell = from[cell]) {
        Tile& tile = level.getTileXY(static_cast<int>(cell / size), static_cast<int>(cell % size));
        if (tile.hasFlag(TileFlag::LAVA)) {
            tile.background = bg::FLOOR_MESH;
        } else if (tile.isBlocking()) {
            tile.background = bg::VOLCANIC_FLOOR;
        }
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
