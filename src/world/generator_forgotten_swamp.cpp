/*
 * Grows winding paths through a grid filled with trees, then furnishes them at the size the level
 * already has. carvePaths needs both the fill and the entrance beforehand, as it starts there and
 * spreads only into cells of the wall kind. Both portals are set before the free cells are
 * gathered, and bones, mushrooms, pits and creatures use those up in turn. Water and poison come
 * last, drawn for each open cell by itself.
 */
#include "world/generator_forgotten_swamp.h"

#include <array>
#include <vector>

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

using Creatures::MonsterID;

constexpr std::array<MonsterID::Enum, 24> swampMonsters{
    MonsterID::GRAPPLEVINES, MonsterID::GIANTSNAKE, MonsterID::GIANTMOSQUITO, MonsterID::GIANT_MAGGOT,
    MonsterID::MONSTROUSTURTLE, MonsterID::GIANTLIZARD, MonsterID::ZOMBIE, MonsterID::GHAST,
    MonsterID::WILL_O_THE_WHISP, MonsterID::MUMMY, MonsterID::HORNEDTOAD, MonsterID::POISONOUSGRAPPLEVINES,
    MonsterID::POISONOUSSUFFOCATOR, MonsterID::POISONOUSBEETLE, MonsterID::POISONMUMMY, MonsterID::SLIMEGOLEM,
    MonsterID::OKLOB_PLANT, MonsterID::KILLERFROG, MonsterID::HYDRA, MonsterID::HUMANSNAKE, MonsterID::HORNEDLIZARD,
    MonsterID::GRIMLOCK, MonsterID::GREENSLIME, MonsterID::SWAMP_WORM,
};

}  // namespace

uint8_t ForgottenSwamp::portalTileKind() { return fg::PORTAL_FORGOTTEN_SWAMP; }

void ForgottenSwamp::playMusic(Level const&) { ResourceManager::playMusic("mysteryforest.ogg"); }

std::optional<Creatures::MonsterID::Enum> ForgottenSwamp::randomMonster(uint8_t) {
    return swampMonsters[globalRandom.uniformInt<size_t>(0, swampMonsters.size() - 1)];
}

void ForgottenSwamp::carvePaths(Level& level) {
    int const size = level.getSize();
    std::vector<uint8_t> chosen(static_cast<size_t>(size) * size, 0);
    // One flag for each cell, stored column by column: at a side of 20, (3, 5) is entry 65.
    auto mark = [&](Position2D<short> const& p) -> uint8_t& { return chosen[static_cast<size_t>(p.x) * size + p.y]; };
    std::vector<Position2D<short>> active{level.getEntrance()};
    std::vector<Position2D<short>> candidates;
    uint8_t const wall = level.getWallKind();
    // Nothing else draws while the paths are carved.
    auto draws = globalRandom.hold();
    // Each pass takes out one entry and puts current back only together with a newly marked cell.
    // No cell is marked twice, so the grid bounds the number of passes and the loop ends.
    while (!active.empty()) {
        size_t const i = active.size() == 1 ? 0 : draws.uniformInt<size_t>(0, active.size() - 1);
        Position2D<short> const current = active[i];
        active.erase(active.begin() + static_cast<std::ptrdiff_t>(i));
        // Cells are tested when drawn, not when queued, as passages may have grown beside them in
        // between. A refused cell that was not yet carved stays a tree, which keeps the passages
        // apart.
        if (touchesOtherPassage(level, current)) continue;
        level.getTile(current).background = level.getFloorKind();
        candidates.clear();
        // The four neighbours, wrapped by one step at most (current lies in the grid).
        auto const step = [size](int c) { return static_cast<short>(c < 0 ? c + size : (c >= size ? c - size : c)); };
        for (auto [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
            Position2D<short> const next{step(current.x + dx), step(current.y + dy)};
            if (mark(next) == 0 && level.getTileXY(next.x, next.y).background == wall) candidates.push_back(next);
        }
        if (candidates.empty()) continue;
        Position2D<short> next = candidates.front();
        // With several ways on, current stays active so that a branch can start from it later; a
        // single way on uses it up.
        if (candidates.size() > 1) {
            active.push_back(current);
            next = candidates[draws.uniformInt<size_t>(0, candidates.size() - 1)];
        }
        active.push_back(next);
        mark(next) = 1;
    }
}

void ForgottenSwamp::generate(Level& level, LevelPopulator& populator) {
    uint8_t const depth = level.getDepth();
    short const size = level.getSize();
    setAmbientLight(level, {255, 255, 255});
    setWrapping(level, true);
    setWallAndFloorKinds(level, bg::SWAMP_TREE, bg::SWAMP);
    fillBackground(level, bg::SWAMP_TREE);

    setEntrance(level, getRandomPosition(level));
    level.getTile(level.getEntrance()).foreground = fg::PORTAL_MAZEHOLD;
    carvePaths(level);
    setExit(level, findFarthestBarePosition(level, level.getEntrance()));
    level.getTile(level.getExit()).foreground = fg::PORTAL_MAZEHOLD;

    PositionStack free = getFreePositions(level);
    int const area = size * size;
    // A side of 20 has an area of 400: ten each of bones, mushrooms and pits, and forty creatures,
    // as long as free cells last.
    if (area > 39) {
        for (int i = 0; i < area / 40 && !free.empty(); ++i) {
            uint8_t const kind = TileKind::randomBones();
            level.getTile(free.pop()).foreground = kind;
        }
        for (int i = 0; i < area / 40 && !free.empty(); ++i) populator.placeItem(level, free.pop(), ItemKind::MUSHROOM);
        for (int i = 0; i < area / 40 && !free.empty(); ++i) {
            uint8_t const kind = poisonPoolPitKinds[globalRandom.uniformInt<size_t>(0, poisonPoolPitKinds.size() - 1)];
            level.getTile(free.pop()).foreground = kind;
        }
    }
    if (area > 9) {
        for (int i = 0; i < area / 10 && !free.empty(); ++i) {
            Position2D<short> const cell = free.pop();
            populator.spawnMonster(level, cell, randomMonster(depth));
        }
    }

    // Pools and poison: monsters and mushrooms already placed may end up in them.
    auto draws = globalRandom.hold();
    // The generator is held only from here on, because randomMonster above draws from globalRandom
    // itself.
    for (short x = 0; x < size; ++x) {
        for (short y = 0; y < size; ++y) {
            Tile& tile = level.getTileXY(x, y);
            // Trees and cells with a portal, bones or a pit are passed over, so none of these is
            // overwritten.
            if (tile.foreground != fg::EMPTY || tile.background != bg::SWAMP) continue;
            // Two independent rolls: of 100 cells about 30 get only water, 15 only poison, 10 both
            // and 45 neither.
            if (draws.uniformInt(1, 100) <= 40) tile.background = bg::SWAMP_WATER;
            if (draws.uniformInt(1, 100) <= 25) tile.foreground = fg::POISON;
        }
    }
}

}  // namespace vorrak
