/*
 * Turns a level into open sea, raises islands in about two thirds of its blocks and then fills
 * what is left. A scan after the islands are built sorts cells into shuffled land and water
 * stacks, from which the entrance, the treasure and the monsters are drawn in that order. The exit
 * comes last, found by a walk from the entrance, because it depends on the finished terrain.
 * Nearly every step draws from the global generator, so reordering steps changes the level a given
 * seed yields.
 */
#include "world/generator_archpielgo.h"

#include <algorithm>
#include <deque>
#include <utility>
#include <vector>

#include "engine/random.h"
#include "engine/resource_manager.h"
#include "world/tile_rules.h"

namespace vorrak {

namespace {

namespace fg = vorrak::level::tiles::fg;
namespace bg = vorrak::level::tiles::bg;

constexpr short MIN_SIZE = 32;
// Must stay above the largest island span, 5, by at least 1, or buildIsland has no valid offset to
// draw.
constexpr int BLOCK = 8;  // side of a coarse grid cell; an island stays inside its block

// Returns whether an item was left lying on the cell.
bool addFeature(Level& level, Position2D<short> const& cell, LevelPopulator& populator) {
    // One roll against rising limits, so each chance is the gap to the limit before: a bush, from
    // 41 to 65, comes up 25 times in 100. Only the coins branch returns true.
    int const roll = globalRandom.uniformInt(1, 100);
    Tile& tile = level.getTile(cell);
    if (roll <= 10) {
        populator.placeChest(level, cell, std::nullopt, true, std::nullopt);
    } else if (roll <= 18) {
        tile.foreground = fg::ROCK_PILE;
    } else if (roll <= 25) {
        // bare grass
    } else if (roll <= 40) {
        bool const lurker = globalRandom.uniformInt(1, 100) <= 19;
        populator.placeBones(level, cell, lurker ? 1 : 0);
    } else if (roll <= 65) {
        tile.foreground = fg::BUSH;
    } else if (roll <= 73) {
        tile.foreground = fg::CAMPFIRE;
    } else if (roll <= 85) {
        populator.placeRandomCoins(level, cell);
        return true;
    } else if (roll <= 92) {
        tile.foreground = fg::HUT;
    } else {
        // A mimic disguised as an open chest, with nothing inside.
        tile.foreground = globalRandom.coinFlip(0.5) ? fg::BLUE_CHEST_OPEN : fg::CHEST;
        tile.state = 1;
        tile.data1 = 0;
        tile.data2 = 0;
    }
    return false;
}

void buildIsland(Level& level, int cx, int cy, LevelPopulator& populator, std::vector<Position2D<short>>& itemCells) {
    // Spans, not tile counts: the loops below include both ends, so 3 to 5 gives sides of 4 to 6
    // tiles.
    int const w = globalRandom.uniformInt(3, 5);
    int const h = globalRandom.uniformInt(3, 5);
    // A span of 5 leaves offsets 0 to 2. In block 1 the island then ends at 8 + 2 + 5 = 15 at the
    // latest, the block's last column.
    int const x0 = cx * BLOCK + globalRandom.uniformInt(0, BLOCK - 1 - w);
    int const y0 = cy * BLOCK + globalRandom.uniformInt(0, BLOCK - 1 - h);
    for (int x = x0; x <= x0 + w; ++x) {
        for (int y = y0; y <= y0 + h; ++y) level.getTileXY(x, y).background = bg::ISLAND_GRASS;
    }
    // The corners stop being ISLAND_GRASS, so farthestIslandTile passes over them, though generate
    // still counts them as land.
    level.getTileXY(x0, y0).background = bg::WATER_EDGE_NW;
    level.getTileXY(x0, y0 + h).background = bg::WATER_EDGE_SW;
    level.getTileXY(x0 + w, y0).background = bg::WATER_EDGE_NE;
    level.getTileXY(x0 + w, y0 + h).background = bg::WATER_EDGE_SE;
    // Counts attempts, not results: a pick that hits an occupied tile is not drawn again, and a
    // roll may also leave the grass bare.
    int const features = globalRandom.uniformInt(0, 4);
    for (int i = 0; i < features; ++i) {
        auto const x = static_cast<short>(globalRandom.uniformInt(x0, x0 + w));
        auto const y = static_cast<short>(globalRandom.uniformInt(y0, y0 + h));
        // A second pick of a tile leaves what the first put there (a chest
        // keeps its loot, coins are not walled in by a hut); only a bare
        // tile takes a feature.
        Position2D<short> const cell{x, y};
        if (level.getTileConst(cell).foreground != fg::EMPTY ||
            std::find(itemCells.begin(), itemCells.end(), cell) != itemCells.end())
            continue;
        if (addFeature(level, {x, y}, populator)) itemCells.push_back({x, y});
    }
}

// Of 100 rolls, 15 give a chest of unspecified kind, 5 an open green chest, 40 bones and 40 coins.
void sinkTreasure(Level& level, Position2D<short> const& cell, LevelPopulator& populator) {
    int const roll = globalRandom.uniformInt(1, 100);
    if (roll <= 15) {
        populator.placeChest(level, cell, std::nullopt, true, std::nullopt);
    } else if (roll <= 20) {
        populator.placeChest(level, cell, fg::GREEN_CHEST_OPEN, true, std::nullopt);
    } else if (roll <= 60) {
        populator.placeBones(level, cell, 0);
    } else {
        populator.placeRandomCoins(level, cell);
    }
}

// Which cells can be walked to from `start` (the sea wraps).
std::vector<uint8_t> reachableFrom(Level const& level, Position2D<short> const& start) {
    int const size = level.getSize();
    std::vector<uint8_t> seen(static_cast<size_t>(size) * size, 0);
    std::deque<Position2D<short>> queue{start};
    // The start is marked without a walkability test. Cells are marked when queued, not when taken
    // out, so none enters the queue twice.
    seen[static_cast<size_t>(start.x) * size + start.y] = 1;
    while (!queue.empty()) {
        Position2D<short> const cell = queue.front();
        queue.pop_front();
        for (auto [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
            auto const x = static_cast<short>(level.wrap(cell.x + dx));
            auto const y = static_cast<short>(level.wrap(cell.y + dy));
            size_t const index = static_cast<size_t>(x) * size + y;
            if (seen[index] || !level.getTileXY(x, y).isWalkable()) continue;
            seen[index] = 1;
            queue.push_back({x, y});
        }
    }
    return seen;
}

}  // namespace

uint8_t Archpielgo::portalTileKind() { return fg::PORTAL_ISLANDS; }

// Bushes and huts can close a tile in: such a tile is never the exit.
Position2D<short> Archpielgo::farthestIslandTile(Level const& level, Position2D<short> const& entrance) {
    int const size = level.getSize();
    auto const reachable = reachableFrom(level, entrance);
    // The shorter way round on one axis: with size 32, columns 2 and 30 are 28 apart directly but
    // 4 across the edge.
    auto axis = [&](int a, int b) {
        int const d = a > b ? a - b : b - a;
        return d > size / 2 ? size - d : d;
    };
    auto distance = [&](int x, int y) { return axis(x, entrance.x) + axis(y, entrance.y); };
    Position2D<short> exit = entrance;
    int best = 0;
    for (short x = 0; x < size; ++x) {
        for (short y = 0; y < size; ++y) {
            Tile const& tile = level.getTileXY(x, y);
            // The index must be built as reachableFrom builds it, x * size + y.
            if (tile.background != bg::ISLAND_GRASS || tile.foreground != fg::EMPTY || !reachable[static_cast<size_t>(x) * size + y]) continue;
            if (int const d = distance(x, y); d > best) {
                best = d;
                exit = {x, y};
            }
        }
    }
    return exit;
}

void Archpielgo::playMusic(Level const&) { ResourceManager::playMusic("ancientstories.ogg"); }

void Archpielgo::generate(Level& level, LevelPopulator& populator) {
    uint8_t const depth = level.getDepth();
    // Must come before the size is read, as the block grid and the scans below all use it.
    if (level.getSize() < MIN_SIZE) resizeLevel(level, MIN_SIZE);
    short const size = level.getSize();
    setAmbientLight(level, {255, 255, 255});
    setWallAndFloorKinds(level, bg::WATER, bg::WATER);
    // The sea has to be laid before the islands: the later scan knows water cells by this
    // background.
    fillBackground(level, bg::WATER);
    setWrapping(level, true);

    // Rounds down, so when the size is no multiple of 8 the strip left over at the high edges
    // stays sea.
    int const n = size / BLOCK;
    std::vector<std::pair<int, int>> blocks;
    for (int cx = 0; cx < n; ++cx) {
        for (int cy = 0; cy < n; ++cy) blocks.emplace_back(cx, cy);
    }
    globalRandom.shuffle(blocks);
    int const m = n * n;
    // Cells with coins on them are left out of the land list, so that nothing
    // lies where the party arrives.
    std::vector<Position2D<short>> itemCells;
    // The shuffled list holds each block once, so no two islands share one. Size 32 has 16 blocks
    // and gets 16 - 5 = 11 islands.
    for (int i = 0; i < m - m / 3; ++i) buildIsland(level, blocks[i].first, blocks[i].second, populator, itemCells);

    std::vector<Position2D<short>> landCells;
    std::vector<Position2D<short>> waterCells;
    // The two outermost rows and columns enter neither list, which keeps the entrance, the sunken
    // treasure and the monsters off the map's edge. The exit search has no such margin.
    for (short x = 2; x < size - 2; ++x) {
        for (short y = 2; y < size - 2; ++y) {
            Tile const& tile = level.getTileXY(x, y);
            if (tile.background == bg::WATER) {
                waterCells.push_back({x, y});
            } else if (tile.foreground == fg::EMPTY && std::find(itemCells.begin(), itemCells.end(), Position2D<short>{x, y}) == itemCells.end()) {
                landCells.push_back({x, y});
            }
        }
    }
    globalRandom.shuffle(landCells);
    globalRandom.shuffle(waterCells);
    PositionStack land(std::move(landCells));
    PositionStack water(std::move(waterCells));

    // Popped first, so that no monster is later given the same cell. There is no empty check: it
    // relies on the islands, at least 4 by 4 with at most four features, leaving bare tiles.
    setEntrance(level, land.pop());

    for (int i = 0; i < depth && !water.empty(); ++i) sinkTreasure(level, water.pop(), populator);

    int const cells = size * size;
    if (cells > 11) {
        // A level of size 32 makes 1024 / 12 = 85 rolls, fewer if the water runs out.
        for (int i = 0; i < cells / 12 && !water.empty(); ++i) {
            int const roll = globalRandom.uniformInt(1, 100);
            // Once the land is used up, these rolls fall through to the water as well.
            if (roll <= 15 && !land.empty()) {
                Position2D<short> const cell = land.pop();
                populator.spawnMonster(level, cell, populator.randomMonsterId(1, depth, Creatures::MonsterList::LAND));
                continue;
            }
            Position2D<short> const cell = water.pop();
            auto const id = populator.randomMonsterId(1, depth, Creatures::CreatureType::WATER);
            // The water cell is already spent when no monster is found, so the roll simply yields
            // nothing.
            if (!id) continue;
            if (globalRandom.uniformInt(1, 100) <= 90) {
                Tile& tile = level.getTile(cell);
                tile.foreground = fg::WATER_LURKER;
                // The id is split over two bytes, low one first: 300 is stored as state 44 and
                // data1 1.
                tile.state = static_cast<uint8_t>(*id & 0xFF);
                tile.data1 = static_cast<uint8_t>(*id >> 8);
            } else {
                populator.spawnMonster(level, cell, id);
            }
        }
    }

    // Has to follow every step that changes a foreground, since the search accepts only empty,
    // reachable tiles, and precede the portals, which fill them.
    setExit(level, farthestIslandTile(level, level.getEntrance()));
    // Entrance and exit can be the same tile when the search finds nothing better; it is then just
    // written twice. Both get the portal to the mazehold, not the kind portalTileKind returns.
    for (Position2D<short> const p : {level.getEntrance(), level.getExit()}) {
        Tile& tile = level.getTile(p);
        tile.foreground = fg::PORTAL_MAZEHOLD;
        tile.state = 0;
    }
}

}  // namespace vorrak
