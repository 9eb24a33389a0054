#include "world/generator_hall_of_illusions.h"

#include <array>
#include <deque>
#include <utility>
#include <vector>

#include "engine/random.h"
#include "engine/resource_manager.h"
#include "items/item_ids.h"
#include "world/tile.h"
#include "world/tile_rules.h"

namespace vorrak {

namespace {

namespace fg = vorrak::level::tiles::fg;
namespace bg = vorrak::level::tiles::bg;

using Creatures::MonsterID;
constexpr std::array<MonsterID::Enum, 9> hallMonsters{
    MonsterID::APPRENTICEWIZARD, MonsterID::WILL_O_THE_WHISP, MonsterID::INVISIBLESTALKER, MonsterID::WITCH,
    MonsterID::SHADOW, MonsterID::PHANTOM, MonsterID::MASTERILLUSIONIST, MonsterID::KOBOLD, MonsterID::DJINN};

// The open cell farthest on foot from start when illusionary walls count as
// open: the fallback when every way out of the entrance is closed by an
// illusion. Start itself when nothing else is open.
Position2D<short> farthestThroughIllusions(Level const& level, Position2D<short> const& start) {
    int const size = level.getSize();
    std::vector<int> steps(static_cast<size_t>(size) * size, -1);
    std::deque<Position2D<short>> queue{start};
    steps[static_cast<size_t>(start.x) * size + start.y] = 0;
    Position2D<short> best = start;
    int bestSteps = 0;
    // The farthest that holds nothing, where there is one.
    Position2D<short> bestBare = start;
    int bestBareSteps = 0;
    while (!queue.empty()) {
        Position2D<short> const cell = queue.front();
        queue.pop_front();
        int const here = steps[static_cast<size_t>(cell.x) * size + cell.y];
        Tile const& tile = level.getTileConst(cell);
        if (here > bestSteps && tile.isWalkable()) {
            best = cell;
            bestSteps = here;
        }
        if (here > bestBareSteps && tile.isWalkable() && tile.foreground == fg::EMPTY) {
            bestBare = cell;
            bestBareSteps = here;
        }
        for (auto [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
            auto const x = static_cast<short>(level.wrap(cell.x + dx));
            auto const y = static_cast<short>(level.wrap(cell.y + dy));
            size_t const index = static_cast<size_t>(x) * size + y;
            Tile const& next = level.getTileXY(x, y);
            if (steps[index] >= 0 || (!next.isWalkable() && next.foreground != fg::ILLUSIONARY_WALL)) continue;
            steps[index] = here + 1;
            queue.push_back({x, y});
        }
    }
    return bestBareSteps > 0 ? bestBare : best;
}

}  // namespace

uint8_t HallOfIllusions::portalTileKind() { return fg::PORTAL_HALL_OF_ILLUSIONS; }

void HallOfIllusions::playMusic(Level const&) { ResourceManager::playMusic("windofstories.ogg"); }

std::optional<Creatures::MonsterID::Enum> HallOfIllusions::randomMonster(uint8_t) {
    return hallMonsters[globalRandom.uniformInt<size_t>(0, hallMonsters.size() - 1)];
}

void HallOfIllusions::makeIllusionaryWall(Level& level, Position2D<short> const& cell) {
    Tile& tile = level.getTile(cell);
    tile.background = level.getFloorKind();
    tile.foreground = fg::ILLUSIONARY_WALL;
    tile.state = static_cast<uint8_t>((tile.state & ~TileState::LOCKED) | TileState::CONCEALED);
    tile.data1 = level.getWallKind();
}

void HallOfIllusions::carvePassages(Level& level, Position2D<short> const& start) {
    // The shared maze carving on a wrapping level; its farthest cell is not needed.
    (void)carveMaze(level, start);
}

void HallOfIllusions::generate(Level& level, LevelPopulator& populator) {
    uint8_t const depth = level.getDepth();
    short const size = level.getSize();
    setAmbientLight(level, {80, 80, 80});
    setWrapping(level, true);
    setWallAndFloorKinds(level, bg::WALL_ILLUSIONS, bg::FLOOR_ILLUSIONS);
    fillBackground(level, bg::WALL_ILLUSIONS);

    setEntrance(level, getRandomPosition(level));
    carvePassages(level, level.getEntrance());
    level.getTile(level.getEntrance()).foreground = fg::PORTAL_MAZEHOLD;

    PositionStack free = getFreePositions(level);
    if (!free.empty()) {
        Tile& tile = level.getTile(free.pop());
        tile.foreground = fg::PENTAGRAM;
        tile.state = 3;
    }
    placeTeleporters(level, size * size / 16, free);
    for (int i = 0; i < depth / 4 + 1 && !free.empty(); ++i) populator.placeItem(level, free.pop(), ItemKind::SPELL_SCROLL);
    for (int i = 0; i < size && !free.empty(); ++i) populator.placeItem(level, free.pop(), ItemKind::COINS_SMALL);
    if (size > 1) {
        for (int i = 0; i < size / 2 && !free.empty(); ++i) makeIllusionaryWall(level, free.pop());
    }

    auto walkable = [&](int x, int y) { return level.getTileXY(level.wrap(x), level.wrap(y)).isWalkable(); };
    for (short x = 0; x < size; ++x) {
        for (short y = 0; y < size; ++y) {
            int const roll = d100();
            if (roll > 14 || !level.getTileXY(x, y).isBlocking()) continue;
            if ((walkable(x - 1, y) && walkable(x + 1, y)) || (walkable(x, y - 1) && walkable(x, y + 1)))
                makeIllusionaryWall(level, {x, y});
        }
    }

    // The portal goes where it covers neither the pentagram nor a teleporter,
    // whose partner would lead onto it.
    Position2D<short> exit = findFarthestBarePosition(level, level.getEntrance());
    // Illusions may close every way out of the entrance, or in to every bare
    // cell; the exit then lies beyond them rather than on the entrance itself.
    if (exit == level.getEntrance() || level.getTileConst(exit).foreground != fg::EMPTY)
        exit = farthestThroughIllusions(level, level.getEntrance());
    setExit(level, exit);
    level.getTile(exit).foreground = fg::PORTAL_MAZEHOLD;

    populator.spawnRandomMonsters(level, size * size / 12, true, 0);
}

}  // namespace vorrak
