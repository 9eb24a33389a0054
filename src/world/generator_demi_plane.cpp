#include "world/generator_demi_plane.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "engine/random.h"
#include "engine/resource_manager.h"
#include "items/item_ids.h"
#include "world/rooms.h"
#include "world/tile_kind.h"
#include "world/tile_rules.h"

namespace vorrak {

namespace {

namespace fg = vorrak::level::tiles::fg;
namespace bg = vorrak::level::tiles::bg;

constexpr short SIZE = 30;

// The free cells, taken from the back. A cell can also be taken out of the
// middle (its place goes to the last entry).
struct FreeCells {
    std::vector<Position2D<short>> cells;
    bool empty() const { return cells.empty(); }
    Position2D<short> pop() {
        Position2D<short> const p = cells.back();
        cells.pop_back();
        return p;
    }
    void remove(Position2D<short> const& p) {
        auto const it = std::find(cells.begin(), cells.end(), p);
        if (it == cells.end()) return;
        *it = cells.back();
        cells.pop_back();
    }
};

// The cells walked to from start over open floor, x * size + y (the level
// wraps; an unrevealed room is open floor). Start itself counts as open.
std::vector<uint8_t> walkedFrom(Level const& level, Position2D<short> const& start) {
    int const size = level.getSize();
    std::vector<uint8_t> reached(static_cast<size_t>(size) * size, 0);
    std::vector<Position2D<short>> queue{start};
    reached[static_cast<size_t>(start.x) * size + start.y] = 1;
    while (!queue.empty()) {
        Position2D<short> const cell = queue.back();
        queue.pop_back();
        for (auto [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
            auto const x = level.wrap(cell.x + dx);
            auto const y = level.wrap(cell.y + dy);
            size_t const index = static_cast<size_t>(x) * size + y;
            if (reached[index] || level.getTileXY(x, y).isBlocking()) continue;
            reached[index] = 1;
            queue.push_back({x, y});
        }
    }
    return reached;
}

// The noise frays the rim into floor cells, and runs of them, that the edge
// closes in on every side: a portal there, or a hero sent to one, has no way
// out. Floor the centre cannot be walked to becomes edge; the centre lies
// deep inside the patch, so it is always floor.
void closeOffCutFloor(Level& level, Position2D<short> const& centre) {
    auto const reached = walkedFrom(level, centre);
    int const size = level.getSize();
    for (int x = 0; x < size; ++x)
        for (int y = 0; y < size; ++y)
            if (!reached[static_cast<size_t>(x) * size + y]) level.getTileXY(x, y).background = bg::DIMENSION_EDGE;
}

// Whether a formation at p (q above it) would close off a cell that the
// portal reaches now: across a narrow neck of the rim it would.
bool formationClosesOff(Level& level, Position2D<short> const& portal, Position2D<short> const& p,
                        Position2D<short> const& q) {
    auto const before = walkedFrom(level, portal);
    Tile& bottom = level.getTile(p);
    Tile& top = level.getTile(q);
    uint8_t const bottomWas = bottom.foreground;
    uint8_t const topWas = top.foreground;
    bottom.foreground = fg::CRYSTAL_BOTTOM;
    top.foreground = fg::CRYSTAL_TOP;
    auto const after = walkedFrom(level, portal);
    bottom.foreground = bottomWas;
    top.foreground = topWas;
    int const size = level.getSize();
    for (size_t i = 0; i < before.size(); ++i) {
        Position2D<short> const cell{static_cast<short>(i / size), static_cast<short>(i % size)};
        if (before[i] && !after[i] && cell != p && cell != q) return true;
    }
    return false;
}

}  // namespace

uint8_t DemiPlane::portalTileKind() { return fg::PORTAL_DEMI_PLANE; }

void DemiPlane::playMusic(Level const&) { ResourceManager::playMusic("whispersfrombeyond.ogg"); }

std::optional<Creatures::MonsterID::Enum> DemiPlane::randomMonster(uint8_t depth) {
    return LevelPopulator::standard().randomMonsterId(1, depth, Creatures::CreatureType::DEMON);
}

void DemiPlane::generate(Level& level, LevelPopulator& populator) {
    setAmbientLight(level, {20, 20, 20});
    setWrapping(level, true);
    resizeLevel(level, SIZE);
    setWallAndFloorKinds(level, bg::DIMENSION_EDGE, bg::DIMENSION_FLOOR_1);
    fillBackground(level, bg::DIMENSION_FLOOR_1);

    // A diamond around the centre (distances folded, the level wraps) whose rim
    // frays by up to a third of its radius.
    short const size = level.getSize();
    int const c = size / 2;
    int const radius = size / 2;
    int const noise = radius / 3;
    for (int x = 0; x < size; ++x) {
        for (int y = 0; y < size; ++y) {
            int dx = std::abs(c - x);
            int dy = std::abs(c - y);
            if (dx > size / 2) dx = size - dx;
            if (dy > size / 2) dy = size - dy;
            int distance = dx + dy;
            if (size > 5) distance += globalRandom.uniformInt(0, noise);
            Tile& tile = level.getTileXY(x, y);
            if (distance > radius) {
                tile.background = bg::DIMENSION_EDGE;
            } else if (d100() <= 24) {
                tile.background = static_cast<uint8_t>(bg::DIMENSION_FLOOR_2 + globalRandom.uniformInt(0, 2));
            }
        }
    }
    closeOffCutFloor(level, {static_cast<short>(c), static_cast<short>(c)});
    if (d100() <= 25) level::Rooms::placeRoom(level, {static_cast<short>(c - 4), static_cast<short>(c - 4)});

    FreeCells free{getFreePositions(level).getCells()};
    // The patch always holds far more free cells than the steps up to the
    // hazards take; the guards only keep a broken level from popping nothing.
    Position2D<short> const portal = free.empty() ? Position2D<short>{static_cast<short>(c), static_cast<short>(c)} : free.pop();
    setEntrance(level, portal);
    setExit(level, portal);

    for (int i = 0; i < 6 && !free.empty(); ++i) {
        Position2D<short> const p = free.pop();
        Position2D<short> const q = level.wrap(Position2D<short>{p.x, static_cast<short>(p.y - 1)});
        Tile const& above = level.getTile(q);
        if (above.isBlocking() || above.hasFlag(TileFlag::UNKNOWN_ROOM)) continue;
        if (formationClosesOff(level, portal, p, q)) continue;
        free.remove(q);
        level.getTile(p).foreground = fg::CRYSTAL_BOTTOM;
        level.getTile(q).foreground = fg::CRYSTAL_TOP;
    }
    int const crystals = globalRandom.uniformInt(0, 3);
    for (int i = 0; i < crystals && !free.empty(); ++i) populator.placeItem(level, free.pop(), ItemKind::CRYSTAL_BLUE);
    for (auto [chance, kind] : {std::pair{50, fg::CHEST}, {25, fg::BLUE_CHEST_LOCKED}, {20, fg::BLUE_CHEST_OPEN},
                                {15, fg::GREEN_CHEST_LOCKED}}) {
        if (d100() <= chance && !free.empty())
            populator.placeChest(level, free.pop(), static_cast<uint8_t>(kind), true, std::nullopt);
    }

    // Hazard groups, each on an even chance.
    auto group = [&](int count, auto kindOf) {
        if (d100() > 49) return;
        for (int i = 0; i < count && !free.empty(); ++i) {
            uint8_t const kind = kindOf();
            level.getTile(free.pop()).foreground = kind;
        }
    };
    group(10, [] { return TileKind::randomFlames(); });
    group(10, [] { return fg::ICE_BLOCK; });
    group(10, [] { return fg::POISON; });
    group(10, [] { return fg::PIT_ARCANE_POOL; });
    group(10, [] { return fg::PIT_HOLE; });
    group(3, [] { return static_cast<uint8_t>(fg::WISP_LIGHT_BLUE + globalRandom.uniformInt(0, 4)); });
    group(3, [] { return fg::BOULDER; });
    if (d100() <= 49) {
        for (int i = 0; i < 3 && !free.empty(); ++i) {
            bool const lurker = globalRandom.coinFlip(0.5);
            populator.placeBones(level, free.pop(), lurker ? 1 : 0);
        }
    }

    int const treasures = globalRandom.uniformInt(0, 3);
    for (int i = 0; i < treasures && !free.empty(); ++i) {
        Tile& tile = level.getTile(free.pop());
        tile.foreground = fg::HIDDEN_TREASURE;
        tile.state = 0;
    }
    level.getTile(portal).foreground = fg::PORTAL_MAZEHOLD;
    int const coins = globalRandom.uniformInt(0, 4);
    for (int i = 0; i < coins && !free.empty(); ++i) populator.placeRandomCoins(level, free.pop());
    if (d100() <= 32) populator.spawnRandomMonsters(level, 10, true, Creatures::CreatureType::DEMON);
}

}  // namespace vorrak
