#include "world/level_generator.h"

#include <algorithm>
#include <array>
#include <deque>
#include <memory>
#include <memory_resource>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/random.h"
#include "engine/resource_manager.h"
#include "items/item.h"
#include "world/direction.h"
#include "world/frontier_set.h"
#include "world/generator_archpielgo.h"
#include "world/generator_demi_plane.h"
#include "world/generator_desert.h"
#include "world/generator_dragon_caves.h"
#include "world/generator_forgotten_swamp.h"
#include "world/generator_fortress_of_styx.h"
#include "world/generator_goblin_lair.h"
#include "world/generator_grand_library.h"
#include "world/generator_hall_of_illusions.h"
#include "world/generator_ice_cavern.h"
#include "world/generator_lava_cavern.h"
#include "world/generator_mazehold.h"
#include "world/generator_mystic_forest.h"
#include "world/generator_necropolis.h"
#include "world/generator_spider_hive.h"
#include "world/generator_thieves_den.h"
#include "world/tile_rules.h"
#include "world/tile_kind.h"

namespace vorrak {

namespace {

namespace fg = vorrak::level::tiles::fg;

Mazehold mazehold;  // the ordinary levels
// The special dungeon kinds.
Archpielgo archpielgo;
Desert desert;
Necropolis necropolis;
IceCavern iceCavern;
LavaCavern lavaCavern;
HallOfIllusions hallOfIllusions;
MysticForest mysticForest;
ForgottenSwamp forgottenSwamp;
GoblinLair goblinLair;
ThievesDen thievesDen;
SpiderHive spiderHive;
// The tile kinds have no portal of the dragon caves: its levels answer the
// thieves' den portal, so a level change never reaches them.
DragonCaves dragonCaves;
FortressOfStyx fortressOfStyx;
GrandLibrary grandLibrary;
DemiPlane demiPlane;

// The registry: each kind's generator at the kind's place.
std::array<LevelGenerator*, Level::dungeonKindCount> const generators = [] {
    std::array<LevelGenerator*, Level::dungeonKindCount> byKind{};
    byKind[dungeon::MAZEHOLD] = &mazehold;
    byKind[dungeon::ARCHPIELGO] = &archpielgo;
    byKind[dungeon::DESERT] = &desert;
    byKind[dungeon::NECROPOLIS] = &necropolis;
    byKind[dungeon::ICE_CAVERN] = &iceCavern;
    byKind[dungeon::LAVA_CAVERN] = &lavaCavern;
    byKind[dungeon::HALL_OF_ILLUSIONS] = &hallOfIllusions;
    byKind[dungeon::MYSTIC_FOREST] = &mysticForest;
    byKind[dungeon::FORGOTTEN_SWAMP] = &forgottenSwamp;
    byKind[dungeon::GOBLIN_LAIR] = &goblinLair;
    byKind[dungeon::THIEVES_DEN] = &thievesDen;
    byKind[dungeon::SPIDER_HIVE] = &spiderHive;
    byKind[dungeon::DRAGON_CAVES] = &dragonCaves;
    byKind[dungeon::FORTRESS_OF_STYX] = &fortressOfStyx;
    byKind[dungeon::GRAND_LIBRARY] = &grandLibrary;
    byKind[dungeon::DEMI_PLANE] = &demiPlane;
    return byKind;
}();

// The frontier and distance keys of the carving and the distance search.
uint32_t key(int x, int y) { return static_cast<uint32_t>(x) | static_cast<uint32_t>(y) << 16; }
Position2D<short> fromKey(uint32_t k) { return {static_cast<short>(k & 0xFFFF), static_cast<short>(k >> 16)}; }

// Level::wrap with its common case, a coordinate already in the grid, inline.
short wrapped(Level const& level, int c) {
    return c >= 0 && c < level.getSize() ? static_cast<short>(c) : level.wrap(c);
}

bool walkableAt(Level const& level, int x, int y) {
    return level.getTileXY(wrapped(level, x), wrapped(level, y)).isWalkable();
}

// Both kind tables' flag words by id (0 for an id outside its table), copied
// once for a pass over the grid instead of two table lookups with bounds
// checks per cell.
struct KindFlags {
    std::array<uint32_t, 256> background{};
    std::array<uint32_t, 256> foreground{};
    KindFlags() {
        for (size_t id = 0; id < TileKind::backgroundCount; ++id) background[id] = TileKind::backgroundKinds[id].getFlags();
        for (size_t id = 0; id < TileKind::foregroundCount; ++id) foreground[id] = TileKind::foregroundKinds[id].getFlags();
    }
    // Tile::getFlags.
    uint32_t of(Tile const& tile) const {
        uint32_t flags = background[tile.background] | foreground[tile.foreground];
        if ((flags & TileFlag::DOOR) && (tile.state & TileState::CONCEALED)) {
            flags |= TileFlag::BLOCKS_MOVEMENT | TileFlag::BLOCKS_SIGHT;
        }
        return flags;
    }
    bool walkable(Tile const& tile) const { return !(of(tile) & TileFlag::BLOCKS_MOVEMENT); }
};

// Whether opening a cell joins another passage, for each of the 256 ways its
// eight neighbours can be open. Bits: east, west, south, north, north-west,
// south-west, north-east, south-east.
constexpr std::array<bool, 256> touchesByNeighbours = [] {
    std::array<bool, 256> table{};
    for (unsigned m = 0; m < 256; ++m) {
        bool const e = m & 1, w = m & 2, s = m & 4, n = m & 8, nw = m & 16, sw = m & 32, ne = m & 64, se = m & 128;
        table[m] = (e && (nw || sw)) || (w && (ne || se)) || (s && (nw || ne)) || (n && (sw || se));
    }
    return table;
}();

}  // namespace

LevelGenerator& LevelGenerator::getGenerator(uint8_t dungeonKind) {
    return dungeonKind < generators.size() ? *generators[dungeonKind] : *generators[dungeon::MAZEHOLD];
}

uint8_t LevelGenerator::dungeonKindOfPortal(uint8_t foregroundKind) {
    for (uint8_t kind = 0; kind < generators.size(); ++kind) {
        if (generators[kind]->portalTileKind() == foregroundKind) return kind;
    }
    return dungeon::MAZEHOLD;
}

std::optional<Creatures::MonsterID::Enum> LevelGenerator::randomMonster(uint8_t depth) {
    return LevelPopulator::standard().randomMonsterId(1, depth, Creatures::MonsterList::LAND);
}

std::string const& LevelGenerator::musicOfDepth(uint8_t depth) {
    static std::array<std::string, 7> const tracks{"ballada.ogg",   "toweroflords.ogg", "greatness.ogg",
                                                   "lastsun.ogg",   "forestofmin.ogg",  "fallofarcana.ogg",
                                                   "illusion.ogg"};
    int const d = depth == 0 ? 1 : depth;
    return tracks[((d - 1) >> 2) % tracks.size()];
}

void LevelGenerator::playMusic(Level const& level) { ResourceManager::playMusic(musicOfDepth(level.getDepth())); }

uint8_t LevelGenerator::portalTileKind() { return fg::PORTAL_MAZEHOLD; }

int LevelGenerator::d100() { return globalRandom.uniformInt(1, 100); }

void LevelGenerator::fillBackground(Level& level, uint8_t backgroundKind) {
    for (auto& column : level.getTiles()) {
        for (Tile& tile : column) tile.background = backgroundKind;
    }
}

void LevelGenerator::setWallAndFloorKinds(Level& level, uint8_t wallKind, uint8_t floorKind) {
    level.setTileKinds(floorKind, wallKind);
}

void LevelGenerator::setAmbientLight(Level& level, graphics::Colour const& colour) { level.getAmbientLight() = colour; }
void LevelGenerator::setEntrance(Level& level, Position2D<short> const& p) { level.getEntrance() = p; }
void LevelGenerator::setExit(Level& level, Position2D<short> const& p) { level.getExit() = p; }
void LevelGenerator::resizeLevel(Level& level, short size) { level.resize(size); }
void LevelGenerator::setWrapping(Level& level, bool wrapping) { level.setWrapping(wrapping); }
void LevelGenerator::addModifier(Level& level, LevelModifier::Enum modifier) { level.addModifier(modifier); }

Position2D<short> LevelGenerator::getRandomPosition(Level const& level) {
    short const size = level.getSize();
    if (size <= 3) return {1, 1};
    auto const y = globalRandom.uniformInt<short>(1, static_cast<short>(size - 2));
    auto const x = globalRandom.uniformInt<short>(1, static_cast<short>(size - 2));
    return {x, y};
}

bool LevelGenerator::touchesOtherPassage(Level const& level, Position2D<short> const& p) {
    if (level.isInBounds(p)) {
        // Inside the bounds every neighbour lies in the grid as it is: all
        // eight are read without branching on what the maze holds.
        auto const& tiles = level.getTiles();
        std::vector<Tile> const& west = tiles[p.x - 1];
        std::vector<Tile> const& column = tiles[p.x];
        std::vector<Tile> const& east = tiles[p.x + 1];
        int const y = p.y;
        auto open = [](Tile const& tile) { return static_cast<unsigned>(tile.isWalkable()); };
        unsigned const m = open(east[y]) | open(west[y]) << 1 | open(column[y + 1]) << 2 | open(column[y - 1]) << 3 |
                           open(west[y - 1]) << 4 | open(west[y + 1]) << 5 | open(east[y - 1]) << 6 |
                           open(east[y + 1]) << 7;
        return touchesByNeighbours[m];
    }
    auto open = [&](int dx, int dy) { return walkableAt(level, p.x + dx, p.y + dy); };
    return (open(1, 0) && (open(-1, -1) || open(-1, 1))) || (open(-1, 0) && (open(1, -1) || open(1, 1))) ||
           (open(0, 1) && (open(-1, -1) || open(1, -1))) || (open(0, -1) && (open(-1, 1) || open(1, 1)));
}

void LevelGenerator::placeRandomDoor(Level& level, Position2D<short> const& p) {
    if (!level.isInBounds(p)) return;
    Tile& tile = level.getTile(p);
    if (tile.foreground != fg::EMPTY || !tile.isBlocking()) return;
    // Inside the bounds: the four neighbours lie in the grid as they are.
    auto const& tiles = level.getTiles();
    std::array<Tile const*, 4> const sides{&tiles[p.x + 1][p.y], &tiles[p.x - 1][p.y], &tiles[p.x][p.y + 1],
                                           &tiles[p.x][p.y - 1]};
    bool const east = sides[0]->isWalkable(), west = sides[1]->isWalkable();
    bool const south = sides[2]->isWalkable(), north = sides[3]->isWalkable();
    bool const across = (east && west && !south && !north) || (south && north && !east && !west);
    if (!across) return;
    for (Tile const* next : sides) {
        if ((next->getForegroundKind().getFlags() & TileFlag::DOOR) || next->foreground == fg::BOULDER) return;
    }
    tile.background = level.getFloorKind();
    int const roll = d100();
    uint8_t const kept = tile.state & ~(TileState::CONCEALED | TileState::LOCKED);
    if (roll <= 5) {
        tile.foreground = fg::PORTCULLIS_CLOSED;
    } else if (roll <= 30) {
        tile.foreground = fg::SECRET_DOOR;  // drawn as the wall until found
        tile.state = kept | TileState::CONCEALED;
        tile.data1 = level.getWallKind();
    } else if (roll <= 50) {
        tile.foreground = fg::BOULDER;
    } else if (roll <= 60) {
        tile.foreground = fg::CLOSED_DOOR;
        tile.state = kept;
    } else if (roll <= 90) {
        tile.foreground = fg::CLOSED_DOOR;
        tile.state = kept | TileState::LOCKED;
    } else {
        tile.foreground = fg::MAGIC_DOOR_CLOSED;
        tile.state = static_cast<uint8_t>(tile.state | TileState::LOCKED);
    }
}

namespace {
// Which cells of the grid hold an item, one byte a cell (x * size + y), from
// one pass over the level's list instead of one locked copy per cell.
std::vector<uint8_t> itemCells(Level const& level) {
    int const size = level.getSize();
    std::vector<uint8_t> cells(static_cast<size_t>(std::max(size, 0)) * std::max(size, 0), 0);
    for (auto const& item : level.getItems()) {
        Position2D<short> const p = item->getPosition();
        if (level.isInGrid(p.x, p.y)) cells[static_cast<size_t>(p.x) * size + p.y] = 1;
    }
    return cells;
}
}  // namespace

PositionStack LevelGenerator::getDeadEnds(Level const& level) {
    std::vector<Position2D<short>> cells;
    auto const items = itemCells(level);
    int const size = level.getSize();
    KindFlags const kinds;
    auto const& tiles = level.getTiles();
    for (int x = 1; x < size - 1; ++x) {
        std::vector<Tile> const& west = tiles[x - 1];
        std::vector<Tile> const& column = tiles[x];
        std::vector<Tile> const& east = tiles[x + 1];
        for (int y = 1; y < size - 1; ++y) {
            Tile const& tile = column[y];
            if (tile.background != level.getFloorKind() || tile.foreground != fg::EMPTY || !kinds.walkable(tile)) continue;
            if (items[static_cast<size_t>(x) * size + y]) continue;
            auto open = [&](Tile const& next) { return static_cast<int>(kinds.walkable(next)); };
            int const sides = open(west[y]) + open(east[y]) + open(column[y - 1]) + open(column[y + 1]);
            int const corners = open(west[y - 1]) + open(west[y + 1]) + open(east[y - 1]) + open(east[y + 1]);
            // One way in, and at most two open cells around it in all.
            if (sides == 1 && sides + corners <= 2) cells.push_back({static_cast<short>(x), static_cast<short>(y)});
        }
    }
    globalRandom.shuffle(cells);
    return PositionStack(std::move(cells));
}

void LevelGenerator::placeDeadEndLoot(Level& level, LevelPopulator& populator, Position2D<short> const& cell,
                                      std::span<DeadEndLoot const> table) {
    int const roll = d100();
    for (DeadEndLoot const& row : table) {
        if (roll > row.upTo) continue;
        switch (row.kind) {
        case DeadEndLoot::Kind::COINS:
            populator.placeRandomCoins(level, cell);
            break;
        case DeadEndLoot::Kind::CHEST:
            populator.placeChest(level, cell, std::nullopt, true, std::nullopt);
            break;
        case DeadEndLoot::Kind::ITEM:
            populator.placeItem(level, cell, row.id);
            break;
        case DeadEndLoot::Kind::FOREGROUND:
            level.getTile(cell).foreground = static_cast<uint8_t>(row.id);
            break;
        }
        return;
    }
}

void LevelGenerator::fillDeadEnds(Level& level, LevelPopulator& populator, std::span<DeadEndLoot const> table) {
    PositionStack deadEnds = getDeadEnds(level);
    fillDeadEnds(level, populator, deadEnds, table);
}

void LevelGenerator::fillDeadEnds(Level& level, LevelPopulator& populator, PositionStack& deadEnds,
                                  std::span<DeadEndLoot const> table) {
    while (!deadEnds.empty()) placeDeadEndLoot(level, populator, deadEnds.pop(), table);
}

PositionStack LevelGenerator::getFreePositions(Level const& level) {
    auto const items = itemCells(level);
    int const size = level.getSize();
    // Without a foreground a cell's flags are its background's and the empty
    // foreground's: which backgrounds leave a cell free is known up front.
    KindFlags const kinds;
    std::array<bool, 256> freeBackground{};
    for (size_t id = 0; id < freeBackground.size(); ++id) {
        freeBackground[id] = (kinds.background[id] | kinds.foreground[0]) == TileFlag::REGISTERED;
    }
    // Every cell is written at the end of the list and kept by counting it:
    // which cells are free follows the maze, and a branch on it would miss
    // every other time.
    std::vector<Position2D<short>> cells(items.size());
    size_t count = 0;
    for (int x = 0; x < size; ++x) {
        std::vector<Tile> const& column = level.getTiles()[x];
        uint8_t const* itemsHere = items.data() + static_cast<size_t>(x) * size;
        for (int y = 0; y < size; ++y) {
            Tile const& tile = column[y];
            cells[count] = {static_cast<short>(x), static_cast<short>(y)};
            count += static_cast<size_t>((tile.foreground == fg::EMPTY) & freeBackground[tile.background] & (itemsHere[y] == 0));
        }
    }
    cells.resize(count);
    globalRandom.shuffle(cells);
    return PositionStack(std::move(cells));
}

namespace {
// The search with a hash map of distances, whose iteration order picks among
// cells equally far away: the flat search below keeps that choice.
Position2D<short> farthestInHashOrder(Level const& level, Position2D<short> const& start) {
    std::unordered_map<uint32_t, int> distances{{key(start.x, start.y), 0}};
    std::deque<Position2D<short>> queue{start};
    while (!queue.empty()) {
        Position2D<short> const cell = queue.front();
        queue.pop_front();
        int const distance = distances[key(cell.x, cell.y)];
        for (auto [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
            Position2D<short> const next{level.wrap(cell.x + dx), level.wrap(cell.y + dy)};
            if (level.getTileConst(next).hasFlag(TileFlag::BLOCKS_MOVEMENT)) continue;
            if (!distances.try_emplace(key(next.x, next.y), distance + 1).second) continue;
            queue.push_back(next);
        }
    }
    Position2D<short> best = start;
    int bestDistance = 0;
    for (auto const& [cell, distance] : distances) {
        if (distance > bestDistance) {
            best = fromKey(cell);
            bestDistance = distance;
        }
    }
    return best;
}

}  // namespace

namespace {
// The farthest of the cells `accept` takes, breadth first over non-blocking
// tiles from start (inside the grid), several settled by the order of a hash
// map of the reached cells; none when no reached cell but start is taken.
template <typename Accept>
std::optional<Position2D<short>> farthestAccepted(Level const& level, Position2D<short> const& start, Accept accept) {
    int const size = level.getSize();
    // Breadth first over flat distances (-1: not reached), in the same order
    // as the hash map search.
    std::vector<int> distances(static_cast<size_t>(size) * size, -1);
    std::vector<Position2D<short>> reached{start};
    distances[static_cast<size_t>(start.x) * size + start.y] = 0;
    for (size_t head = 0; head < reached.size(); ++head) {
        Position2D<short> const cell = reached[head];
        int const distance = distances[static_cast<size_t>(cell.x) * size + cell.y];
        for (auto [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
            Position2D<short> const next{wrapped(level, cell.x + dx), wrapped(level, cell.y + dy)};
            if (level.getTileConst(next).hasFlag(TileFlag::BLOCKS_MOVEMENT)) continue;
            int& known = distances[static_cast<size_t>(next.x) * size + next.y];
            if (known >= 0) continue;
            known = distance + 1;
            reached.push_back(next);
        }
    }
    auto const distanceOf = [&](Position2D<short> const& p) { return distances[static_cast<size_t>(p.x) * size + p.y]; };
    int farthest = 0;
    long candidates = 0;
    for (Position2D<short> const p : reached) {
        if (!accept(p)) continue;
        int const distance = distanceOf(p);
        if (distance > farthest) {
            farthest = distance;
            candidates = 0;
        }
        candidates += distance == farthest;
    }
    if (farthest == 0) return std::nullopt;
    auto const isCandidate = [&](Position2D<short> const& p) { return distanceOf(p) == farthest && accept(p); };
    if (candidates == 1) return *std::find_if(reached.begin(), reached.end(), isCandidate);
    // A set of the same keys, filled in the same order (the start, then every
    // cell as the search reached it), grows and iterates as the map does: its
    // nodes and buckets come from one arena instead of a heap call each.
    std::pmr::monotonic_buffer_resource arena(reached.size() * 48 + 4096);
    std::pmr::unordered_set<uint32_t> byKey(&arena);
    for (Position2D<short> const p : reached) byKey.insert(key(p.x, p.y));
    for (uint32_t const cell : byKey) {
        if (isCandidate(fromKey(cell))) return fromKey(cell);
    }
    return *std::find_if(reached.begin(), reached.end(), isCandidate);
}
}  // namespace

Position2D<short> LevelGenerator::findFarthestPosition(Level const& level, Position2D<short> const& start) {
    if (!level.isInGrid(start.x, start.y)) return farthestInHashOrder(level, start);
    return farthestAccepted(level, start, [](Position2D<short> const&) { return true; }).value_or(start);
}

Position2D<short> LevelGenerator::findFarthestBarePosition(Level const& level, Position2D<short> const& start) {
    if (level.isInGrid(start.x, start.y)) {
        auto const bare = [&](Position2D<short> const& p) { return level.getTileConst(p).foreground == fg::EMPTY; };
        if (auto const cell = farthestAccepted(level, start, bare)) return *cell;
    }
    return findFarthestPosition(level, start);
}

namespace {
// A cell's byte in the carving's grid.
constexpr uint8_t VISITS = 0x3;    // times looked at, stopping at 3: only "more than twice" matters
constexpr uint8_t OPEN = 0x4;      // the tile is walkable (the guard's input, kept in step with the level)
constexpr uint8_t QUEUED = 0x8;    // in the frontier
constexpr uint8_t RING = 0x10;     // the outermost ring: out of bounds unless the level wraps
constexpr uint8_t PADDING = 0x20;  // the frame around the grid, holding the opposite edge's OPEN

// carveMaze with a step counter of type Steps. A cell joins the frontier at
// most once (it leaves it looked at more than twice), so no count exceeds the
// number of cells and the caller picks the narrowest type that holds it.
template <typename Steps>
Position2D<short> carveWith(Level& level, Position2D<short> const& start) {
    int const size = level.getSize();
    // The grid in one byte a cell, framed by one more cell on each side, so
    // that the eight neighbours of every grid cell lie at fixed offsets. The
    // guard wraps on every level: the frame holds the opposite edge's cells.
    // A cell's index is also its slot in the frontier.
    int const stride = size + 2;
    auto at = [stride](int x, int y) { return static_cast<size_t>(x + 1) * stride + static_cast<size_t>(y + 1); };
    auto wrapOne = [size](int c) { return c < 0 ? c + size : (c >= size ? c - size : c); };
    std::vector<uint8_t> grid(static_cast<size_t>(stride) * stride, PADDING);
    // Written when a cell is queued, which is no later than the first time
    // it is looked at (the start, with 0, before anything): the entry of a
    // cell never looked at is never read, it counts 0.
    auto const steps = std::make_unique_for_overwrite<Steps[]>(grid.size());
    KindFlags const kinds;
    auto& tiles = level.getTiles();
    for (int x = 0; x < size; ++x) {
        std::vector<Tile> const& column = tiles[x];
        bool const edgeColumn = x == 0 || x == size - 1;
        for (int y = 0; y < size; ++y) {
            bool const ring = edgeColumn || y == 0 || y == size - 1;
            grid[at(x, y)] = static_cast<uint8_t>((kinds.walkable(column[y]) ? OPEN : 0) | (ring ? RING : 0));
        }
    }
    for (int p = 0; p < stride; ++p) {
        for (auto [px, py] : {std::pair{p, 0}, {p, stride - 1}, {0, p}, {stride - 1, p}}) {
            grid[static_cast<size_t>(px) * stride + py] =
                static_cast<uint8_t>(PADDING | (grid[at(wrapOne(px - 1), wrapOne(py - 1))] & OPEN));
        }
    }
    // A ring cell's OPEN goes to its copies in the frame too (up to three per
    // axis when the level is one cell wide).
    auto setOpen = [&](int x, int y, uint8_t open) {
        std::array<int, 3> xs{x + 1}, ys{y + 1};
        size_t nx = 1, ny = 1;
        if (x == size - 1) xs[nx++] = 0;
        if (x == 0) xs[nx++] = size + 1;
        if (y == size - 1) ys[ny++] = 0;
        if (y == 0) ys[ny++] = size + 1;
        for (size_t i = 0; i < nx; ++i) {
            for (size_t j = 0; j < ny; ++j) {
                uint8_t& cell = grid[static_cast<size_t>(xs[i]) * stride + ys[j]];
                cell = static_cast<uint8_t>((cell & ~OPEN) | open);
            }
        }
    };
    auto touches = [&](size_t i) {
        auto open = [&](ptrdiff_t d) { return static_cast<unsigned>(grid[i + d] >> 2) & 1; };
        unsigned const m = open(stride) | open(-stride) << 1 | open(1) << 2 | open(-1) << 3 |
                           open(-stride - 1) << 4 | open(-stride + 1) << 5 | open(stride - 1) << 6 |
                           open(stride + 1) << 7;
        return touchesByNeighbours[m];
    };

    FrontierSet frontier(static_cast<size_t>(size) * size, grid.size());
    size_t const origin = at(start.x, start.y);
    frontier.insertAbsent(key(start.x, start.y), static_cast<uint32_t>(origin));
    grid[origin] |= QUEUED;
    steps[origin] = 0;

    // The directions clockwise from up, as Direction numbers them.
    constexpr std::array<std::pair<int, int>, 4> offsets{{{0, -1}, {1, 0}, {0, 1}, {-1, 0}}};
    std::array<ptrdiff_t, 4> const shifts{-1, stride, 1, -stride};
    bool const wrapping = level.isWrapping();
    uint8_t const floorKind = level.getFloorKind();
    // One draw per carved cell: all made under one hold of the generator's
    // lock (nothing else draws while the carving runs).
    auto draws = globalRandom.hold();

    while (!frontier.empty()) {
        FrontierSet::Entry const popped = frontier.popFront();
        int x = static_cast<int>(popped.key & 0xFFFF);
        int y = static_cast<int>(popped.key >> 16);
        size_t i = popped.slot;
        uint8_t const was = static_cast<uint8_t>(grid[i] & ~QUEUED);
        if ((was & VISITS) == VISITS) {
            grid[i] = was;
            continue;
        }
        grid[i] = was | VISITS;
        // The walk goes on into the first neighbour it queues, until none is queued.
        while (!touches(i)) {
            Tile& tile = tiles[x][y];
            tile.background = floorKind;
            uint8_t const open = kinds.walkable(tile) ? OPEN : 0;
            if (grid[i] & RING) {
                setOpen(x, y, open);
            } else {
                grid[i] = static_cast<uint8_t>((grid[i] & ~OPEN) | open);
            }
            Steps const here = steps[i];
            // A random first direction (one draw, as Direction::random), then clockwise.
            uint8_t const first = draws.uniformInt<uint8_t>(0, 3);
            int nextX = -1, nextY = 0;
            size_t nextI = 0;
            for (int t = 0; t < 4; ++t) {
                int const turn = (first + t) & 3;
                int nx = x + offsets[turn].first;
                int ny = y + offsets[turn].second;
                size_t ni = i + shifts[turn];
                uint8_t seen = grid[ni];
                if (seen & (RING | PADDING)) {
                    if (!wrapping) continue;
                    if (seen & PADDING) {
                        nx = wrapOne(nx);
                        ny = wrapOne(ny);
                        ni = at(nx, ny);
                        seen = grid[ni];
                    }
                }
                // One more visit (the count stops at 3); queued when it was
                // looked at at most twice and is not queued yet. One branch,
                // on what the maze makes unpredictable.
                grid[ni] = static_cast<uint8_t>(seen + ((seen & VISITS) != VISITS));
                if ((seen & (VISITS | QUEUED)) < VISITS) {
                    frontier.insertAbsent(key(nx, ny), static_cast<uint32_t>(ni));
                    grid[ni] |= QUEUED;
                    steps[ni] = static_cast<Steps>(here + 1);
                    if (nextX < 0) {
                        nextX = nx;
                        nextY = ny;
                        nextI = ni;
                    }
                }
            }
            if (nextX < 0) break;
            x = nextX;
            y = nextY;
            i = nextI;
        }
    }

    Position2D<short> best{0, 0};
    int64_t bestSteps = -1;
    for (int x = 1; x < size - 1; ++x) {
        std::vector<Tile> const& column = tiles[x];
        for (int y = 1; y < size - 1; ++y) {
            size_t const i = at(x, y);
            int64_t const count = (grid[i] & VISITS) != 0 ? steps[i] : 0;
            if (count <= bestSteps) continue;
            Tile const& tile = column[y];
            if (tile.foreground != fg::EMPTY ||
                (kinds.of(tile) & (TileFlag::BLOCKS_MOVEMENT | TileFlag::WATER | TileFlag::LAVA)) != 0) {
                continue;
            }
            best = {static_cast<short>(x), static_cast<short>(y)};
            bestSteps = count;
        }
    }
    return best;
}
}  // namespace

Position2D<short> LevelGenerator::carveMaze(Level& level, Position2D<short> const& start) {
    int const size = level.getSize();
    if (!level.isInGrid(start.x, start.y)) return {0, 0};
    if (size <= 256) return carveWith<uint16_t>(level, start);
    return carveWith<uint32_t>(level, start);
}

void LevelGenerator::placePits(Level& level, PositionStack& cells, int count) {
    std::vector<uint8_t> kinds{fg::PIT_HOLE};
    int const depth = level.getDepth();
    if (depth > 10) kinds.push_back(fg::PIT_SPIKED_HIDDEN);
    if (depth > 13) kinds.push_back(fg::PIT_POISON_SPIKE_HIDDEN);
    if (depth > 16) kinds.push_back(fg::PIT_FLAMES_HIDDEN);
    if (depth >= 20) kinds.push_back(fg::PIT_POISON_POOL_HIDDEN);
    if (depth > 22) kinds.push_back(fg::PIT_ARCANE_POOL_HIDDEN);
    if (depth > 25) kinds.push_back(fg::PIT_HELLFIRE_SPIKES_HIDDEN);
    if (depth > 50) kinds.push_back(fg::PIT_LAVA_HIDDEN);
    for (int i = 0; i < count && !cells.empty(); ++i) {
        uint8_t const kind = kinds.size() == 1 ? kinds[0] : kinds[globalRandom.uniformInt<size_t>(0, kinds.size() - 1)];
        level.getTile(cells.pop()).foreground = kind;
    }
}

void LevelGenerator::placeAltars(Level& level, PositionStack& cells) {
    for (uint8_t altar : {fg::SANCTUM, fg::PENTAGRAM}) {
        if (cells.empty()) return;
        Tile& tile = level.getTile(cells.pop());
        tile.foreground = altar;
        tile.state = 3;  // uses left
        tile.data1 = 0;  // no player has used it
    }
}

void LevelGenerator::scatterBones(Level& level, LevelPopulator& populator, PositionStack& cells, int count) {
    for (int i = 0; i < count && !cells.empty(); ++i) {
        int const roll = d100();
        populator.placeBones(level, cells.pop(), roll > 74 ? 1 : 0);
    }
}

void LevelGenerator::placeTeleporters(Level& level, int pairs, PositionStack& cells) {
    for (int i = 0; i < pairs && cells.size() >= 2; ++i) {
        Position2D<short> const a = cells.pop();
        Position2D<short> const b = cells.pop();
        Tile& from = level.getTile(a);
        Tile& to = level.getTile(b);
        from.foreground = fg::TELEPORTER;
        to.foreground = fg::TELEPORTER;
        from.state = static_cast<uint8_t>(b.x);
        from.data1 = static_cast<uint8_t>(b.y);
        to.state = static_cast<uint8_t>(a.x);
        to.data1 = static_cast<uint8_t>(a.y);
    }
}

}  // namespace vorrak

void Level::playMusic() const { vorrak::LevelGenerator::getGenerator(dungeonKind).playMusic(*this); }
