/*
 * Builds the forest by elimination: the whole grid is filled with small trees, large trees are
 * stamped over some of them, and paths are then cleared through the small ones that remain. The
 * entrance has to be a small tree, so it is chosen after the large ones are planted and before the
 * clearing starts from it. Portals go in once the paths exist, then the dead ends are filled, and
 * what is still free is shared out to mushrooms, herbs and creatures in that order.
 */
#include "world/generator_mystic_forest.h"

#include <array>
#include <vector>

#include "engine/log.h"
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

// Foreground kinds.

constexpr std::array<MonsterID::Enum, 22> forestMonsters{
    MonsterID::DARKWOLF, MonsterID::GRAPPLEVINES, MonsterID::GIANTSNAKE, MonsterID::GIANTMOSQUITO,
    MonsterID::SABERTOOTHTIGER, MonsterID::UNICORN, MonsterID::CENTAUR, MonsterID::MAMMOTH, MonsterID::FORESTNYMPH,
    MonsterID::GIANTWASP, MonsterID::LEPRECHAUN, MonsterID::NATURE_ANGEL, MonsterID::LIVINGEARTH,
    MonsterID::OKLOB_PLANT, MonsterID::ROC, MonsterID::TARANTULA, MonsterID::WOODGOLEM, MonsterID::FOREST_SPIRIT,
    MonsterID::DARKELF, MonsterID::DARKELF_CONJURER, MonsterID::DEEPELF, MonsterID::DRYAD,
};

// Enough random draws to find a small tree on any thicket; the scan after them
// only guards against a grid that has none.
constexpr int entranceTries = 10000;

}  // namespace

uint8_t MysticForest::portalTileKind() { return fg::PORTAL_MYSTIC_FOREST; }

void MysticForest::playMusic(Level const&) { ResourceManager::playMusic("ancientstories.ogg"); }

// Ignores the depth and always returns a creature, each of the 22 being equally likely.
std::optional<Creatures::MonsterID::Enum> MysticForest::randomMonster(uint8_t) {
    return forestMonsters[globalRandom.uniformInt<size_t>(0, forestMonsters.size() - 1)];
}

void MysticForest::plantGroves(Level& level) {
    int const size = level.getSize();
    auto set = [&](int x, int y, uint8_t kind) { level.getTileXY(x, y).foreground = kind; };
    // A group covers the rows y - 1 to y + 1, so steps of 4 leave one row of small trees between
    // groves: rows 0 to 2 and 4 to 6 are used, row 3 stays free for paths.
    for (int y = 1; y < size - 1; y += 4) {
        int x = 1;
        // `x` stays below size - 2 for every pass, so x + 2 is still inside the grid.
        do {
            // The second roll is made only if this one fails, so a gap, a single tree and a group
            // of three each come up about a third of the time.
            if (d100() <= 32) {
                x += 1;
            } else if (d100() <= 49) {
                set(x, y, fg::TREE_NW);
                set(x + 1, y, fg::TREE_NE);
                set(x, y + 1, fg::TREE_SW);
                set(x + 1, y + 1, fg::TREE_SE);
                // A single tree is two cells wide. A group of three starting next reaches back one
                // column, to x + 2 as seen from here, so it does not cut into this tree.
                x += 3;
            } else {
                // Three trees: two side by side, their overlap in the middle.
                set(x + 2, y, fg::TREE_SE);
                set(x - 1, y, fg::TREE_SW);
                set(x - 1, y - 1, fg::TREE_NW);
                set(x + 2, y - 1, fg::TREE_NE);
                set(x, y - 1, fg::TREE_NE);
                set(x + 1, y - 1, fg::TREE_NW);
                set(x, y, fg::TREE_MIX_WEST);
                set(x + 1, y, fg::TREE_MIX_EAST);
                set(x, y + 1, fg::TREE_SW);
                set(x + 1, y + 1, fg::TREE_SE);
                // The group spans x - 1 to x + 2, and the next one can reach back only to x + 3.
                x += 4;
            }
        } while (x < size - 2);
    }
}

void MysticForest::clearPaths(Level& level) {
    int const size = level.getSize();
    // One flag per cell, set when a cell is queued as a neighbour, so that it is not chosen a
    // second time.
    std::vector<uint8_t> chosen(static_cast<size_t>(size) * size, 0);
    auto mark = [&](Position2D<short> const& p) -> uint8_t& { return chosen[static_cast<size_t>(p.x) * size + p.y]; };
    std::vector<Position2D<short>> stack{level.getEntrance()};
    std::vector<Position2D<short>> candidates;
    while (!stack.empty()) {
        Position2D<short> const current = stack.back();
        stack.pop_back();
        // A cell that would join another passage is dropped and its tree stays standing.
        if (touchesOtherPassage(level, current)) continue;
        level.getTile(current).foreground = fg::EMPTY;
        candidates.clear();
        for (auto [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
            // Wrapping the neighbour lets paths run over the edge and on from the opposite side.
            Position2D<short> const next = level.wrap(Position2D<short>(static_cast<short>(current.x + dx),
                                                                        static_cast<short>(current.y + dy)));
            // Large trees are not small ones, so the paths wind around them.
            if (mark(next) == 0 && level.getTile(next).foreground == fg::SMALL_TREE) candidates.push_back(next);
        }
        if (candidates.empty()) continue;
        Position2D<short> next = candidates.front();
        if (candidates.size() > 1) {
            // Kept below the chosen neighbour, so the path goes on first and the other branches
            // are tried later. A cell with a single candidate is used up and not kept.
            stack.push_back(current);
            next = candidates[globalRandom.uniformInt<size_t>(0, candidates.size() - 1)];
        }
        stack.push_back(next);
        mark(next) = 1;
        // Now and then the order is mixed, so growth jumps to another waiting cell and branches
        // more.
        if (d100() <= 9) globalRandom.shuffle(stack);
    }
}

void MysticForest::generate(Level& level, LevelPopulator& populator) {
    uint8_t const depth = level.getDepth();
    setAmbientLight(level, {255, 255, 255});
    resizeLevel(level, static_cast<short>(depth + 15));
    // Must be on before clearPaths, which relies on `wrap` for neighbours beyond the edge.
    setWrapping(level, true);
    // Walls and floor are both grass; here the trees in the foreground are what bounds the paths.
    setWallAndFloorKinds(level, bg::ISLAND_GRASS, bg::ISLAND_GRASS);
    short const size = level.getSize();
    for (short x = 0; x < size; ++x) {
        for (short y = 0; y < size; ++y) {
            Tile& tile = level.getTileXY(x, y);
            tile.background = bg::ISLAND_GRASS;
            tile.foreground = fg::SMALL_TREE;
        }
    }
    plantGroves(level);

    Position2D<short> entrance = getRandomPosition(level);
    for (int tries = 1; level.getTile(entrance).foreground != fg::SMALL_TREE; ++tries) {
        if (tries < entranceTries) {
            entrance = getRandomPosition(level);
            continue;
        }
        writeLog(LogLevel::WARNING, "No small tree found for the forest's entrance; taking the first one");
        entrance = {1, 1};
        // The `break` leaves only the inner loop. The outer one then stops because its condition
        // sees a small tree at the new entrance.
        for (short x = 1; x < size - 1 && level.getTile(entrance).foreground != fg::SMALL_TREE; ++x) {
            for (short y = 1; y < size - 1; ++y) {
                if (level.getTileXY(x, y).foreground == fg::SMALL_TREE) {
                    entrance = {x, y};
                    break;
                }
            }
        }
        // If the scan found nothing, this plants one at {1, 1}, so clearing still starts from a
        // small tree.
        level.getTile(entrance).foreground = fg::SMALL_TREE;
    }
    setEntrance(level, entrance);
    clearPaths(level);
    // Set after clearPaths, which empties the entrance cell and would wipe out the portal.
    level.getTile(entrance).foreground = fg::PORTAL_MAZEHOLD;
    setExit(level, findFarthestBarePosition(level, entrance));
    level.getTile(level.getExit()).foreground = fg::PORTAL_MAZEHOLD;

    PositionStack const ends = getDeadEnds(level);
    for (auto const& cell : ends.getCells()) {
        // Out of 100: bones 25, chest 35, coins 10, web 10, boulder 20.
        int const roll = d100();
        if (roll <= 25) {
            level.getTile(cell).foreground = TileKind::randomBones();
        } else if (roll <= 60) {
            populator.placeChest(level, cell, std::nullopt, true, std::nullopt);
        } else if (roll <= 70) {
            populator.placeRandomCoins(level, cell);
        } else if (roll <= 80) {
            level.getTile(cell).foreground = fg::WEB;
        } else {
            level.getTile(cell).foreground = fg::BOULDER;
        }
    }

    PositionStack free = getFreePositions(level);
    // Depth 10 gives a side of 25 and an area of 625: up to 9 mushrooms, 9 herbs and 62 creatures,
    // as long as free cells last.
    int const area = size * size;
    if (area > 63) {
        for (int i = 0; i < area / 64 && !free.empty(); ++i) populator.placeItem(level, free.pop(), ItemKind::MUSHROOM);
        for (int i = 0; i < area / 64 && !free.empty(); ++i) populator.placeItem(level, free.pop(), ItemKind::HERB);
    }
    if (area > 9) {
        for (int i = 0; i < area / 10 && !free.empty(); ++i) {
            Position2D<short> const cell = free.pop();
            populator.spawnMonster(level, cell, randomMonster(depth));
        }
    }
}

}  // namespace vorrak
