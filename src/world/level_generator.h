// Level generators: one stateless object per dungeon kind fills a freshly made
// level with everything on it. The running game reaches them only through
// getGenerator. The static members are the building operations that every
// generator shares; they draw from the global random generator only, in a fixed
// order, so a level is a function of the generator's state when it starts.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "creatures/monster.h"
#include "engine/position.h"
#include "graphics/colour.h"
#include "world/dungeon_kind.h"
#include "world/level.h"
#include "world/level_populator.h"
#include "world/position_stack.h"

namespace vorrak {

// One row of a dead-end loot table: a d100 roll up to `upTo` (and above the
// row before) places this. Rows go up in `upTo`; the last one is 100.
struct DeadEndLoot {
    enum class Kind : uint8_t { COINS, CHEST, ITEM, FOREGROUND };
    int upTo;
    Kind kind;
    uint16_t id = 0;  // the item (ITEM) or the foreground kind (FOREGROUND)

    static constexpr DeadEndLoot coins(int upTo) { return {upTo, Kind::COINS}; }
    // A random chest that may be a mimic.
    static constexpr DeadEndLoot chest(int upTo) { return {upTo, Kind::CHEST}; }
    static constexpr DeadEndLoot item(int upTo, uint16_t item) { return {upTo, Kind::ITEM, item}; }
    static constexpr DeadEndLoot foreground(int upTo, uint8_t kind) { return {upTo, Kind::FOREGROUND, kind}; }
};

static_assert(dungeon::DEMI_PLANE + 1 == Level::dungeonKindCount, "every dungeon kind has a name");

class LevelGenerator {
public:
    // The generator of a dungeon kind 0-15; any other value gives the ordinary
    // (Mazehold) generator.
    static LevelGenerator& getGenerator(uint8_t dungeonKind);
    // The dungeon kind a link tile of this foreground kind leads into: the first
    // kind 0, 1, ..., 15 whose portal kind it is, 0 when none.
    static uint8_t dungeonKindOfPortal(uint8_t foregroundKind);

    // Fills a level just made (every tile background 16, nothing else) with its
    // size, kinds, light, tiles, entrance, exit, modifiers, items and monsters.
    // Never fails.
    void generate(Level& level) { generate(level, LevelPopulator::standard()); }
    // The same, placing monsters and items through the given populator.
    virtual void generate(Level& level, LevelPopulator& populator) = 0;
    // The monster a random spawn on a level of this kind brings; none spawns nothing.
    virtual std::optional<Creatures::MonsterID::Enum> randomMonster(uint8_t depth);
    // Starts the level's music (one of seven tracks by depth).
    virtual void playMusic(Level const& level);
    // The foreground kind of the link tile that leads into a new level of this kind.
    virtual uint8_t portalTileKind();

    // The track of the ordinary music at a depth: seven tracks, four levels each,
    // repeating.
    static std::string const& musicOfDepth(uint8_t depth);

    // Setters of a level's global values.
    static void fillBackground(Level& level, uint8_t backgroundKind);
    static void setWallAndFloorKinds(Level& level, uint8_t wallKind, uint8_t floorKind);
    static void setAmbientLight(Level& level, graphics::Colour const& colour);
    static void setEntrance(Level& level, Position2D<short> const& p);
    static void setExit(Level& level, Position2D<short> const& p);
    static void resizeLevel(Level& level, short size);
    static void setWrapping(Level& level, bool wrapping);
    static void addModifier(Level& level, LevelModifier::Enum modifier);

    // x and y uniform inside the border, y drawn first; (1, 1) without a draw
    // on a level of side 3 or less.
    static Position2D<short> getRandomPosition(Level const& level);
    // True when opening p would join it to a passage other than the one it is
    // carved from: an open orthogonal neighbour with an open cell diagonally
    // beyond p.
    static bool touchesOtherPassage(Level const& level, Position2D<short> const& p);
    // Turns a one-cell wall between two passages into a random door, secret
    // door, boulder or portcullis; does nothing when the cell does not qualify.
    static void placeRandomDoor(Level& level, Position2D<short> const& p);
    // Floor cells of the level's floor kind with one way in, shuffled.
    static PositionStack getDeadEnds(Level const& level);
    // Draws one d100 and places on `cell` the first row of `table` it reaches.
    static void placeDeadEndLoot(Level& level, LevelPopulator& populator, Position2D<short> const& cell,
                                 std::span<DeadEndLoot const> table);
    // Places loot from `table` in every dead end of the level (getDeadEnds).
    static void fillDeadEnds(Level& level, LevelPopulator& populator, std::span<DeadEndLoot const> table);
    // Pops every cell of `deadEnds` and places loot from `table` on it.
    static void fillDeadEnds(Level& level, LevelPopulator& populator, PositionStack& deadEnds,
                             std::span<DeadEndLoot const> table);
    // Cells with plain kinds (flags exactly REGISTERED), no foreground and no
    // item, shuffled.
    static PositionStack getFreePositions(Level const& level);
    // A cell at the greatest number of steps from start over non-blocking tiles.
    static Position2D<short> findFarthestPosition(Level const& level, Position2D<short> const& start);
    // The same among the cells that hold nothing (no foreground), in the same
    // order, so that a portal put there covers nothing an earlier step laid;
    // findFarthestPosition's answer when no bare cell is reached. Its answer
    // when that one is bare.
    static Position2D<short> findFarthestBarePosition(Level const& level, Position2D<short> const& start);
    // Carves passages of the floor kind into a level of walls from start;
    // returns the open cell farthest from start, or (0, 0) when none qualifies
    // or start lies outside the grid.
    static Position2D<short> carveMaze(Level& level, Position2D<short> const& start);
    // Up to `count` pits, kinds by depth, on cells popped from `cells`.
    static void placePits(Level& level, PositionStack& cells, int count);
    // The sanctum, then the nexus altar, each with three uses and used by no
    // one, on cells popped from `cells`; stops when they run out.
    static void placeAltars(Level& level, PositionStack& cells);
    // Up to `count` bones on cells popped from `cells`; each draws a d100 before
    // its cell, and above 74 a lurker waits in them.
    static void scatterBones(Level& level, LevelPopulator& populator, PositionStack& cells, int count);
    // Up to `pairs` linked teleporter pairs on cells popped two at a time.
    static void placeTeleporters(Level& level, int pairs, PositionStack& cells);

    // A uniform integer in [1, 100].
    static int d100();

protected:
    LevelGenerator() = default;
    ~LevelGenerator() = default;
};

}  // namespace vorrak
