/*
 * Splits the level with a band of lava, carves one maze from the entrance in the west and one from
 * the exit in the east, and joins them by a straight road along the middle row. All measures
 * derive from the side: c is the centre, w a quarter of the side and h half of w, with the lines c
 * - h and c + h bounding the lava. Wall cells change kind only after both carvings. Portals, boss
 * door and loot wait for the road, which clears its row.
 */
#include "world/generator_fortress_of_styx.h"

#include <array>

#include "engine/random.h"
#include "engine/resource_manager.h"
#include "items/item_ids.h"
#include "world/tile_kind.h"
#include "world/tile_rules.h"

namespace vorrak {

namespace {

namespace fg = vorrak::level::tiles::fg;
namespace bg = vorrak::level::tiles::bg;

// Background kinds.

// Foreground kinds.
constexpr std::array<uint8_t, 4> fortressOfStyxPitKinds{fg::PIT_HOLE, fg::PIT_HELLFIRE_SPIKES_HIDDEN, fg::PIT_FLAMES_HIDDEN,
                                                        fg::PIT_SPIKED_HIDDEN};


// A uniform draw from low to high, or low without a draw when the range is empty
// or a single value.
short drawOr(short low, short high) { return high > low ? globalRandom.uniformInt<short>(low, high) : low; }

// What a dead end without a key holds.
constexpr std::array fortressOfStyxDeadEndLoot{
    DeadEndLoot::item(20, ItemKind::COINS_SMALL),
    DeadEndLoot::item(40, ItemKind::COINS_MEDIUM),
    DeadEndLoot::item(50, ItemKind::COINS_LARGE),
    DeadEndLoot::chest(85),
    DeadEndLoot::foreground(90, fg::BOULDER),
    DeadEndLoot::item(95, ItemKind::CRYSTAL_BLUE),
    DeadEndLoot::item(100, ItemKind::SPELL_SCROLL),
};

}  // namespace

uint8_t FortressOfStyx::portalTileKind() { return fg::PORTAL_FORTRESS_OF_STYX; }

void FortressOfStyx::playMusic(Level const&) { ResourceManager::playMusic("firescape.ogg"); }

std::optional<Creatures::MonsterID::Enum> FortressOfStyx::randomMonster(uint8_t depth) {
    return LevelPopulator::standard().randomMonsterId(0, depth, Creatures::CreatureType::DEMON);
}

void FortressOfStyx::placePortcullises(Level& level, int width) {
    int const size = level.getSize();
    int const c = size / 2;
    int const k = width / 2;
    // width is generate's w, so these are its lines c - h and c + h. At a side of 40 they are
    // columns 15 and 25, and the maze cells looked at lie in columns 14 and 26.
    for (int line : {c - k, c + k}) {
        int const outside = line < c ? line - 1 : line + 1;  // the maze side
        for (int y = 1; y < size - 1; ++y) {
            // Rows c - 3 to c + 3 are left out, 17 to 23 at a side of 40, which keeps the
            // portcullises off the road.
            if ((y < c - 3 || y > c + 3) && level.getTileXY(outside, y).isWalkable()) {
                Tile& tile = level.getTileXY(line, y);
                tile.background = level.getFloorKind();
                tile.foreground = fg::PORTCULLIS_CLOSED;
                // With the loop's own step this moves on two to four rows, so two portcullises of
                // one line never touch.
                y += globalRandom.uniformInt(1, 3);
            }
        }
    }
}

void FortressOfStyx::placeDeadEndTreasures(Level& level, LevelPopulator& populator) {
    int const c = level.getSize() / 2;
    PositionStack ends = getDeadEnds(level);
    int keys = 3;
    while (!ends.empty()) {
        Position2D<short> const cell = ends.pop();
        // The first three ends popped from the western half, the entrance's side, get the keys.
        // With fewer ends there, fewer keys are laid; none goes to the east.
        if (keys > 0 && cell.x < c) {
            populator.placeItem(level, cell, ItemKind::TOOL_GOLD_KEY);
            --keys;
            continue;
        }
        placeDeadEndLoot(level, populator, cell, fortressOfStyxDeadEndLoot);
    }
}

void FortressOfStyx::generate(Level& level, LevelPopulator& populator) {
    uint8_t const depth = level.getDepth();
    // Depth 25 gives a side of 40, so c = 20, w = 10 and h = 5: lava in columns 16 to 24, the
    // entrance in 1 to 10, the exit in 31 to 38.
    resizeLevel(level, static_cast<short>(depth + 15));
    short const size = level.getSize();
    short const c = static_cast<short>(size / 2);
    short const w = static_cast<short>(size / 4);
    short const h = static_cast<short>(w / 2);
    setAmbientLight(level, {120, 80, 50});
    setWallAndFloorKinds(level, bg::WALL_DARK, bg::FLOOR_MESH);
    fillBackground(level, bg::WALL_DARK);

    {
        short const y = drawOr(1, static_cast<short>(size - 2));
        short const x = drawOr(1, static_cast<short>(c - w));
        setEntrance(level, {x, y});
    }
    if (size > 7) {
        for (short i = 0; i < h; ++i) {
            for (short y = 1; y <= size - 2; ++y) {
                level.getTileXY(c - i, y).background = TileKind::randomLava();
                level.getTileXY(c + i, y).background = TileKind::randomLava();
            }
        }
    }
    carveMaze(level, level.getEntrance());
    {
        short const y = drawOr(1, static_cast<short>(size - 2));
        short const x = drawOr(static_cast<short>(c + w + 1), static_cast<short>(size - 2));
        setExit(level, {x, y});
    }
    carveMaze(level, level.getExit());
    placePortcullises(level, w);

    // This waits for both mazes, because their rock is the wall kind, WALL_DARK. On the two lines
    // only blocking cells change, so passages there keep their floor.
    for (short i = 1; i <= size - 2; ++i) {
        for (auto [x, y] : {std::pair<short, short>{i, 0}, {0, i}, {i, static_cast<short>(size - 1)},
                            {static_cast<short>(size - 1), i}})
            level.getTileXY(x, y).background = bg::WALL_DARK_STONE;
        for (short x : {static_cast<short>(c + h), static_cast<short>(c - h)}) {
            Tile& tile = level.getTileXY(x, i);
            if (tile.isBlocking()) tile.background = bg::WALL_DARK_STONE;
        }
    }
    for (short x = 1; x <= size - 2; ++x) {
        Tile& tile = level.getTileXY(x, c);
        tile.background = x <= c - h || x >= c + h ? bg::FLOOR_MESH : bg::FLOOR_COBBLESTONE;
        tile.foreground = fg::EMPTY;
    }
    level.getTileXY(c + h, c).foreground = fg::BOSS_DOOR;
    populator.spawnMonster(level, {c, c}, Creatures::MonsterID::HELLKNIGHT);
    // The portals come after the road, since either may have been drawn in row c, where the road
    // empties every foreground.
    level.getTile(level.getEntrance()).foreground = fg::PORTAL_MAZEHOLD;
    level.getTile(level.getExit()).foreground = fg::PORTAL_MAZEHOLD;
    placeDeadEndTreasures(level, populator);

    PositionStack free = getFreePositions(level);
    placeAltars(level, free);
    scatterBones(level, populator, free, depth);
    if (size > 9) {
        for (int i = 0; i < size / 10 && !free.empty(); ++i) populator.placeItem(level, free.pop(), ItemKind::CRYSTAL_BLUE);
    }
    // One for every 20 cells left and one more, so 210 cells give 11 and even a single cell gets a
    // pit.
    size_t const pits = free.size() / 20 + 1;
    for (size_t i = 0; i < pits && !free.empty(); ++i) {
        uint8_t const kind = fortressOfStyxPitKinds[globalRandom.uniformInt<size_t>(0, fortressOfStyxPitKinds.size() - 1)];
        level.getTile(free.pop()).foreground = kind;
    }
    populator.spawnRandomMonsters(level, size * size / 12, true, 0);
}

}  // namespace vorrak
