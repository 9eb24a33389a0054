/*
 * Lays out the level step by step on one tile grid: sand everywhere, then the entrance, palm
 * groves, bones, cacti, the exit and last the beasts. The order matters. placePalms takes only
 * blocks of empty tiles, and the free cells are gathered once after it and used up by bones, cacti
 * and beasts in turn. The exit is looked for when all obstacles stand, and cacti beside the
 * entrance give way if none is found.
 */
#include "world/generator_desert.h"

#include <array>

#include "engine/random.h"
#include "engine/resource_manager.h"
#include "world/tile_rules.h"

namespace vorrak {

namespace {

namespace fg = vorrak::level::tiles::fg;
namespace bg = vorrak::level::tiles::bg;

using Creatures::MonsterID;

constexpr std::array<MonsterID::Enum, 14> beasts{
    MonsterID::VULTURE,
    MonsterID::GIANTSNAKE,
    MonsterID::GIANTANT,
    MonsterID::GIANTSCORPION,
    MonsterID::HORNEDLIZARD,
    MonsterID::SANDMAN,
    MonsterID::BEETLE,
    MonsterID::GHOUL,
    MonsterID::GIANTCOBRA,
    MonsterID::GIANTCROW,
    MonsterID::MANTICORE,
    MonsterID::PURPLEWORM,
    MonsterID::ROC,
    MonsterID::DJINN,
};

constexpr std::array<uint8_t, 4> sands{bg::DESERT_1, bg::DESERT_2, bg::DESERT_3, bg::DESERT_4};

bool isCactus(uint8_t foreground) { return foreground == fg::CACTUS_1 || foreground == fg::CACTUS_2; }

}  // namespace

// The depth is ignored and every draw yields a beast, which is why generate may dereference the
// result without a test.
std::optional<Creatures::MonsterID::Enum> Desert::randomMonster(uint8_t) {
    return beasts[globalRandom.uniformInt<size_t>(0, beasts.size() - 1)];
}

void Desert::playMusic(Level const&) { ResourceManager::playMusic("caravan.ogg"); }

uint8_t Desert::portalTileKind() { return fg::PORTAL_DESERT; }

void Desert::generate(Level& level, LevelPopulator& populator) {
    int const depth = level.getDepth();
    setAmbientLight(level, {255, 255, 255});
    // The side grows with the depth: depth 5 gives 20 tiles, and so 6 groves, 40 cacti and 33
    // beasts at most.
    resizeLevel(level, static_cast<short>(depth + 15));
    short const size = level.getSize();
    setWrapping(level, true);
    setWallAndFloorKinds(level, bg::DESERT_1, bg::DESERT_1);
    for (short x = 0; x < size; ++x) {
        for (short y = 0; y < size; ++y) {
            level.getTileXY(x, y).background = sands[globalRandom.uniformInt<size_t>(0, sands.size() - 1)];
        }
    }

    // The portal is written before the palms, since a grove needs four empty tiles and so cannot
    // cover it.
    setEntrance(level, getRandomPosition(level));
    level.getTile(level.getEntrance()).foreground = fg::PORTAL_MAZEHOLD;
    placePalms(level);

    PositionStack free = getFreePositions(level);
    for (int i = 0; i < depth && !free.empty(); ++i) {
        // Drawn in a statement of its own, because C++ leaves open the order in which the
        // arguments of the call below are evaluated.
        int const roll = d100();
        populator.placeBones(level, free.pop(), roll <= 24 ? 1 : 0);
    }
    if (size * size > 9) {
        for (int i = 0; i < size * size / 10 && !free.empty(); ++i) {
            Tile& tile = level.getTile(free.pop());
            tile.foreground = globalRandom.coinFlip(0.5) ? fg::CACTUS_1 : fg::CACTUS_2;
        }
    }

    Position2D<short> const entrance = level.getEntrance();
    // Farthest among the cells that hold nothing: never on bones, where a
    // lurker may wait.
    Position2D<short> exit = findFarthestBarePosition(level, entrance);
    if (exit == entrance) {
        // Cacti all round the entrance would leave no way out: they give way.
        for (auto [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
            // The wrap lets an entrance in column 0 clear a cactus in the last column. Palms and
            // bones stay where they are.
            Tile& tile = level.getTileXY(level.wrap(entrance.x + dx), level.wrap(entrance.y + dy));
            if (isCactus(tile.foreground)) tile.foreground = fg::EMPTY;
        }
        exit = findFarthestBarePosition(level, entrance);
    }
    setExit(level, exit);
    level.getTile(exit).foreground = fg::PORTAL_MAZEHOLD;

    if (size * size > 11) {
        for (int i = 0; i < size * size / 12 && !free.empty(); ++i) {
            Position2D<short> const cell = free.pop();
            populator.spawnMonster(level, cell, *randomMonster(static_cast<uint8_t>(depth)));
        }
    }
}

void Desert::placePalms(Level& level) {
    short const size = level.getSize();
    if (size < 3) return;
    int const groves = size / 3;
    // On an empty desert of 16 tiles a side and more the groves always fit
    // quickly; the bound only keeps a crowded level from hanging.
    int placed = 0;
    for (int attempt = 0; placed < groves && attempt < 1000 * groves; ++attempt) {
        // Corners stop at size - 2, so x + 1 and y + 1 stay in the grid and no grove straddles the
        // wrapping edge.
        short const y = globalRandom.uniformInt<short>(0, static_cast<short>(size - 2));
        short const x = globalRandom.uniformInt<short>(0, static_cast<short>(size - 2));
        Tile& nw = level.getTileXY(x, y);
        Tile& ne = level.getTileXY(x + 1, y);
        Tile& sw = level.getTileXY(x, y + 1);
        Tile& se = level.getTileXY(x + 1, y + 1);
        if (nw.foreground != fg::EMPTY || ne.foreground != fg::EMPTY || sw.foreground != fg::EMPTY || se.foreground != fg::EMPTY) continue;
        nw.foreground = fg::PALM_NW;
        ne.foreground = fg::PALM_NE;
        sw.foreground = fg::PALM_SW;
        se.foreground = fg::PALM_SE;
        ++placed;
    }
}

}  // namespace vorrak
