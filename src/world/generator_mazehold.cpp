/*
 * Builds an ordinary level in passes that depend on each other's order. Size, light, modifiers and
 * tile kinds come first, then a maze is carved out of solid wall from the entrance, and the
 * carving yields the exit. Water or rooms then reshape the maze, and only after that are dead ends
 * looked up and given loot and doors. The cells still free are gathered once into a shared stack,
 * and the later passes pop their cells from it, so an earlier pass has first claim. Monsters are
 * spawned last.
 */
#include "game/hint_id.h"
#include "world/generator_mazehold.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

#include "engine/random.h"
#include "items/item_ids.h"
#include "items/merchant.h"
#include "world/direction.h"
#include "world/rooms.h"
#include "world/tile_kind.h"
#include "world/tile_rules.h"

namespace vorrak {

namespace {

namespace fg = vorrak::level::tiles::fg;
namespace bg = vorrak::level::tiles::bg;

// Every wall look but the plain brick of the merchant's walls.
constexpr std::array<uint8_t, 19> wallKinds{
    bg::BRICKWALL,        bg::BRICKWALL_2,      bg::WALL_DARK,        bg::WALL_BRIMSTONE,   bg::WALL_BROWN_STONE,
    bg::WALL_DARK_BRICK,  bg::WALL_DARK_STONE,  bg::WALL_GRAY,        bg::WALL_GRAY_STONE,  bg::WALL_SANDSTONE,
    bg::MAZEHOLD_WALL_1,  bg::MAZEHOLD_WALL_2,  bg::MAZEHOLD_WALL_3,  bg::MAZEHOLD_WALL_4,  bg::MAZEHOLD_WALL_5,
    bg::MAZEHOLD_WALL_6,  bg::MAZEHOLD_WALL_7,  bg::MAZEHOLD_WALL_8,  bg::MAZEHOLD_WALL_9};
// Checked when compiling: adding the merchant's brick to the table stops the build.
static_assert(std::find(wallKinds.begin(), wallKinds.end(), bg::WALL_BRICK) == wallKinds.end());

// What the guaranteed chest of the first four levels holds.
constexpr std::array<ItemType::Enum, 4> chestContentByDepth{ItemType::TOOL, ItemType::ARMOUR, ItemType::MELEE_WEAPON,
                                                            ItemType::RANGED_WEAPON};

// Foreground kinds laid by the generator.

// Takes cells from the free list while it lasts.
struct MazeholdFreeCells {
    // Each pop removes the cell, so two features drawing from this stack never get the same entry.
    PositionStack stack;
    // Returns false and leaves `cell` untouched once the stack is empty, so callers must test the
    // result before using the cell.
    bool take(Position2D<short>& cell) {
        if (stack.empty()) return false;
        cell = stack.pop();
        return true;
    }
    // Gives `count` cells the foreground kind.
    void lay(Level& level, int count, uint8_t foreground) {
        // The count is tested before `take`, so no surplus cell is popped. When the stack runs
        // out, fewer tiles are laid without any error.
        Position2D<short> cell;
        for (int i = 0; i < count && take(cell); ++i) level.getTile(cell).foreground = foreground;
    }
};

// Adds up to three modifiers, each roll made only if the one before succeeded. Depth 30 with one
// dangerous route gives a danger of 55: the first modifier needs a roll below 32, the second one
// below 6, and the third one below -19, which cannot happen.
void addModifiers(Level& level, LevelPopulator& populator) {
    int const depth = level.getDepth();
    int const danger = depth + 25 * populator.countDangerousRoutes();
    if (danger <= 24) return;
    auto addOne = [&] {
        // The range includes both ends, hence COUNT - 1. Draws are independent, so the same kind
        // can come up twice.
        LevelGenerator::addModifier(
            level, static_cast<LevelModifier::Enum>(globalRandom.uniformInt<int>(0, LevelModifier::COUNT - 1)));
    };
    if (LevelGenerator::d100() >= danger - 23) return;
    addOne();
    if (LevelGenerator::d100() >= danger - 49) return;
    addOne();
    if (LevelGenerator::d100() < danger - 74) addOne();
}

// Picks a side first and then a place along it, always on the ring just inside the border. For
// size 12 the coordinates run from 1 to 10.
Position2D<short> mazeholdPickEntrance(short size) {
    short const last = static_cast<short>(size - 2);
    switch (globalRandom.uniformInt(0, 3)) {
        case 0: return {globalRandom.uniformInt<short>(1, last), 1};
        case 1: return {globalRandom.uniformInt<short>(1, last), last};
        case 2: return {1, globalRandom.uniformInt<short>(1, last)};
        default: return {last, globalRandom.uniformInt<short>(1, last)};
    }
}

void placeRoomsAndShrines(Level& level, LevelPopulator& populator) {
    short const size = level.getSize();
    // One room below size 50, two from 50 to 99. A room that finds no place in 50 attempts is
    // dropped.
    int const rooms = size / 50 + 1;
    for (int room = 0; room < rooms; ++room) {
        for (int attempt = 0; attempt < 50; ++attempt) {
            auto coordinate = [&] {
                return size - 12 <= 3 ? short(3) : globalRandom.uniformInt<short>(3, static_cast<short>(size - 12));
            };
            short const x = coordinate();
            short const y = coordinate();
            if (level::Rooms::placeRoom(level, {x, y})) break;
        }
    }
    // Size 40 gives zero to two shrines.
    int const shrines = globalRandom.uniformInt(0, size / 30 + 1);
    for (int i = 0; i < shrines; ++i) populator.reserveShrineSite(level);
}

// Cells of the floor kind, without foreground, with exactly one open side.
std::vector<Position2D<short>> findDeadEnds(Level const& level) {
    std::vector<Position2D<short>> cells;
    short const size = level.getSize();
    // The outermost cells are left out so that the four neighbour lookups below stay inside the
    // grid.
    for (short x = 1; x < size - 1; ++x) {
        for (short y = 1; y < size - 1; ++y) {
            Tile const& tile = level.getTileXY(x, y);
            if (tile.background != level.getFloorKind() || tile.foreground != fg::EMPTY) continue;
            int const open = !level.getTileXY(x - 1, y).isBlocking() + !level.getTileXY(x + 1, y).isBlocking() +
                             !level.getTileXY(x, y - 1).isBlocking() + !level.getTileXY(x, y + 1).isBlocking();
            if (open == 1) cells.push_back({x, y});
        }
    }
    return cells;
}

// Sets `left` to the number of cells still free afterwards, which placeHazards uses to scale its
// counts. The first two levels get no traps and pass on the full number.
void placeTraps(Level& level, MazeholdFreeCells& free, LevelPopulator& populator, int& left) {
    int const depth = level.getDepth();
    if (depth <= 2) {
        left = static_cast<int>(free.stack.size());
        return;
    }
    // One trap for every 30 free cells: 200 cells give 6, or 18 with fierce traps.
    int count = static_cast<int>(free.stack.size()) / 30;
    if (level.hasModifier(LevelModifier::FIERCE_TRAPS)) count *= 3;
    bool ranOut = false;
    for (int i = 0; i < count; ++i) {
        if (free.stack.empty()) {
            ranOut = true;
            break;
        }
        // Below depth 10 the test stops early and no roll is made. From depth 10 on, a roll of 33
        // or less makes it a rune trap.
        uint8_t const kind =
            depth < 10 || LevelGenerator::d100() > 33 ? TileKind::randomTrap() : TileKind::randomRuneTrap();
        populator.placeTrap(level, free.stack.pop(), kind);
    }
    left = ranOut || free.stack.empty() ? 0 : static_cast<int>(free.stack.size());
}

// The divisor shrinks with depth, so hazards grow denser. At depth 10 with 200 cells left it is
// about 4.77, which gives 41 tiles.
void placeHazards(Level& level, MazeholdFreeCells& free, int left) {
    // Single precision on purpose: the count is the truncated float quotient.
    float const c = 7.0f / 300.0f;
    float const quotient = static_cast<float>(left) / (5.0f - static_cast<float>(level.getDepth()) * c);
    // From depth 215 on the divisor is negative, and the count is then held at zero.
    int const count = quotient > 0 ? static_cast<int>(quotient) : 0;
    // Each modifier present lays its own full count, and all of them draw on the same stack.
    if (level.hasModifier(LevelModifier::POISONOUS_FOG)) free.lay(level, count, fg::POISON);
    if (level.hasModifier(LevelModifier::EXTREME_COLD)) free.lay(level, count, fg::ICE_BLOCK);
    if (level.hasModifier(LevelModifier::EXTREME_HEAT)) {
        Position2D<short> cell;
        // Not done through `lay`, because the flame kind is drawn anew for each cell.
        for (int i = 0; i < count && free.take(cell); ++i) level.getTile(cell).foreground = TileKind::randomFlames();
    }
}

// The chance falls with depth: 30.7 percent at depth 10, 10 percent at depth 100, and none from
// depth 144 on, where it turns negative.
void placeMerchant(Level& level, MazeholdFreeCells& free, LevelPopulator& populator) {
    // Tested before addMerchant, so that no merchant is created without a cell to stand on.
    if (free.stack.empty()) return;
    int const depth = level.getDepth();
    float const chance = 33.0f - static_cast<float>(depth) * 0.23f;
    if (!(chance >= globalRandom.uniformReal(0.0f, 1.0f) * 100.0f)) return;
    auto const merchant = populator.addMerchant(MerchantType::PEDDLER, static_cast<uint8_t>(depth));
    if (!merchant) return;
    // The cell is popped only once there is a merchant, so a failed attempt costs no space.
    Tile& tile = level.getTile(free.stack.pop());
    tile.foreground = merchant->tileKind;
    // The id is split over two bytes, low byte first: 300 is stored as 44 in `state` and 1 in
    // `data1`.
    tile.state = static_cast<uint8_t>(merchant->id & 0xFF);
    tile.data1 = static_cast<uint8_t>(merchant->id >> 8);
}

}  // namespace

uint8_t Mazehold::portalTileKind() { return fg::STAIRS_DOWN; }

uint8_t Mazehold::randomWallKind() { return wallKinds[globalRandom.uniformInt<size_t>(0, wallKinds.size() - 1)]; }

// Relies on the floor kinds being numbered without a gap between these two constants.
uint8_t Mazehold::randomFloorKind() { return globalRandom.uniformInt<uint8_t>(bg::FLOOR_GRAVEL, bg::MAZEHOLD_FLOOR_8); }

void Mazehold::generate(Level& level, LevelPopulator& populator) {
    uint8_t const depth = level.getDepth();
    // The size must be set before it is read back below. Depth 1 asks for a side of 12.
    resizeLevel(level, static_cast<short>(depth + 11));
    short const size = level.getSize();

    if (depth <= 4) {
        // Depths 1 to 4 get a grey of 120, 60, 40 and 30. The `max` avoids a division by zero at
        // depth 0.
        auto const grey = static_cast<uint8_t>(120 / std::max<int>(depth, 1));
        setAmbientLight(level, {grey, grey, grey});
    } else {
        setAmbientLight(level, {0, 0, 0});
        populator.triggerHint(HintID::DARKNESS);
    }
    // Comes before all placing, since the altars, traps, hazards and monster count below ask for
    // modifiers.
    addModifiers(level, populator);

    auto const [floorKind, wallKind] = populator.getTileKinds();
    setWallAndFloorKinds(level, wallKind, floorKind);
    fillBackground(level, wallKind);

    // The entrance must be set first, because the maze is carved from it and returns the cell used
    // as the exit.
    setEntrance(level, mazeholdPickEntrance(size));
    setExit(level, carveMaze(level, level.getEntrance()));
    level.getTile(level.getEntrance()).foreground = fg::STAIRS_UP;
    // Asked on every level: the answer advances the order of special dungeons.
    uint8_t const nextKind = populator.nextDungeonKind(depth);
    level.getTile(level.getExit()).foreground =
        depth > 149 ? fg::FINAL_EXIT : getGenerator(nextKind).portalTileKind();

    // From depth 10 on, a quarter of the levels get water instead of rooms and shrines.
    if (depth > 9 && d100() <= 25) {
        placeWaterBand(level, populator);
    } else if (size > 15) {
        placeRoomsAndShrines(level, populator);
    }

    // Searched only now, because water and rooms change which cells have a single open side.
    std::vector<Position2D<short>> deadEnds = findDeadEnds(level);
    if (depth <= 4 && !deadEnds.empty()) {
        globalRandom.shuffle(deadEnds);
        Position2D<short> const chest = deadEnds.back();
        deadEnds.pop_back();
        // Depth 1 takes the first entry and depth 4 the last; depth 0 is treated as 1.
        ItemType::Enum const content = chestContentByDepth[std::max<int>(depth, 1) - 1];
        populator.placeChest(level, chest, fg::CHEST, false, populator.randomItemId(ItemRarity::MUNDANE, content));
    }
    for (auto const& cell : deadEnds) decorateDeadEnd(level, cell, populator);

    {
        // A d100 for every inner cell, drawn under one hold of the generator;
        // it is let go for each wall that may take a door, since placing one
        // draws its kind through the locking call.
        auto draws = globalRandom.hold();
        // Starts at 2 and ends at size - 3, so this pass puts no door on the border or the ring
        // inside it.
        for (short x = 2; x < size - 2; ++x) {
            for (short y = 2; y < size - 2; ++y) {
                if (draws.uniformInt(1, 100) <= 10 && level.getTileXY(x, y).isBlocking())
                    draws.without([&] { placeRandomDoor(level, {x, y}); });
            }
        }
    }

    // Gathered after loot and doors have been placed. Everything below shares this one stack, so
    // moving a step changes what is left for the others.
    MazeholdFreeCells free{getFreePositions(level)};
    // The altar helper writes to this cell, so it may be called only after a successful `take`.
    Position2D<short> cell;
    // Both altars start with three uses.
    auto altar = [&](uint8_t kind) {
        Tile& tile = level.getTile(cell);
        tile.foreground = kind;
        tile.state = 3;
        tile.data1 = 0;
    };
    if (!level.hasModifier(LevelModifier::NO_SANCTUM) && free.take(cell)) altar(fg::SANCTUM);
    if (!level.hasModifier(LevelModifier::NO_NEXUS) && free.take(cell)) altar(fg::PENTAGRAM);

    int left = 0;
    placeTraps(level, free, populator, left);
    placeHazards(level, free, left);

    // Shafts are laid only where the way on is plain stairs, not a different portal or the final
    // exit.
    if (depth > 3 && level.getTile(level.getExit()).foreground == fg::STAIRS_DOWN) {
        free.lay(level, globalRandom.uniformInt(0, 2), fg::SHAFT);
    }
    // As many bones as the depth, while cells last.
    for (int i = 0; i < depth && !free.stack.empty(); ++i) {
        int const roll = d100();
        populator.placeBones(level, free.stack.pop(), roll > 74 ? 1 : 0);
    }
    if (depth > 5) free.lay(level, size / 10 + 1, fg::PORTCULLIS_OPEN);
    if (depth > 4) {
        for (int i = 0; i < depth / 5 && free.take(cell); ++i) populator.placeItem(level, cell, ItemKind::SPELL_SCROLL);
    }
    if (size > 9) free.lay(level, size / 10, fg::WATERDROPS);
    if (depth > 3 && d100() <= 60) {
        // At depth 25 the draw runs from 0 to 3, and the clamp turns 0 into 1, so a single pair is
        // twice as likely as two or three.
        int const pairs = std::clamp(globalRandom.uniformInt(0, depth / 10 + 1), 1, 3);
        placeTeleporters(level, pairs, free.stack);
    }
    if (depth > 6) {
        // With 60 cells left the number of pits is 1 to 4; with fewer than 20 it is exactly one.
        int const quotient = static_cast<int>(free.stack.size()) / 20;
        placePits(level, free.stack, quotient == 0 ? 1 : globalRandom.uniformInt(1, quotient + 1));
    }
    placeMerchant(level, free, populator);

    // Scales with the area: side 20 gives 33 monsters, or 66 with a swarm.
    int monsters = size * size / 12;
    if (level.hasModifier(LevelModifier::MONSTER_SWARM)) monsters *= 2;
    populator.spawnRandomMonsters(level, monsters, true, 0);
}

// Doors are tried before the loot is rolled, and the two are independent.
void Mazehold::decorateDeadEnd(Level& level, Position2D<short> const& cell, LevelPopulator& populator) {
    if (level.getTile(cell).foreground != fg::EMPTY) return;
    std::array<Position2D<short>, 4> sides{};
    for (uint8_t d = 0; d < 4; ++d) sides[d] = cell + Direction(d).getOffset();
    globalRandom.shuffle(sides);
    for (auto const& side : sides) {
        // Each side has its own 16 percent chance, so a dead end can get several doors or none.
        if (d100() <= 16) placeRandomDoor(level, side);
    }
    int const roll = d100();
    Tile& tile = level.getTile(cell);
    // One roll decides the content. Out of 100: coins 20, chest 10, crystal 10, herb 19, mushroom
    // 15, hidden treasure 21, web 5.
    if (roll <= 20) {
        populator.placeRandomCoins(level, cell);
    } else if (roll <= 30) {
        populator.placeChest(level, cell, std::nullopt, true, std::nullopt);
    } else if (roll <= 40) {
        populator.placeItem(level, cell, ItemKind::CRYSTAL_BLUE);
    } else if (roll <= 59) {
        populator.placeItem(level, cell, ItemKind::HERB);
    } else if (roll <= 74) {
        populator.placeItem(level, cell, ItemKind::MUSHROOM);
    } else if (roll <= 95) {
        tile.foreground = fg::HIDDEN_TREASURE;
        tile.state = 0;
    } else {
        tile.foreground = fg::WEB;
    }
}

void Mazehold::placeWaterBand(Level& level, LevelPopulator& populator) {
    int const size = level.getSize();
    int const width = size / 3;
    Position2D<short> const entrance = level.getEntrance();
    Position2D<short> const exit = level.getExit();
    std::vector<int> columns;
    std::vector<int> rows;
    // `c` is the band's first line. For size 21 the width is 7 and `c` runs from 5 to 10; an
    // entrance at 1 leaves only 9 and 10, as the distance must exceed the width.
    for (int c = width / 3 + 3; c < size - 3 - width; ++c) {
        if (std::abs(c - entrance.x) > width && std::abs(c - exit.x) > width) columns.push_back(c);
        if (std::abs(c - entrance.y) > width && std::abs(c - exit.y) > width) rows.push_back(c);
    }
    // No line keeps its distance from both entrance and exit, so the level stays dry.
    if (columns.empty() && rows.empty()) return;
    // The coin is tossed only when both directions are possible.
    bool const useRows = !rows.empty() && (columns.empty() || globalRandom.coinFlip(0.5));
    std::vector<int> const& lines = useRows ? rows : columns;
    int const first = lines[globalRandom.uniformInt<size_t>(0, lines.size() - 1)];
    // The border is spared, but inner walls in the band turn to water just as floor does.
    for (int i = 1; i < size - 1; ++i) {
        for (int j = 0; j < width; ++j) {
            Tile& tile = useRows ? level.getTileXY(i, first + j) : level.getTileXY(first + j, i);
            tile.background = bg::WATER;
            if (d100() > 10) continue;
            auto const monster = populator.randomMonsterId(1, level.getDepth(), Creatures::CreatureType::WATER);
            if (!monster) continue;
            tile.foreground = fg::WATER_LURKER;
            // Low byte in `state`, high byte in `data1`, the same split as for a merchant's id.
            tile.state = static_cast<uint8_t>(*monster & 0xFF);
            tile.data1 = static_cast<uint8_t>(*monster >> 8);
        }
    }
}

}  // namespace vorrak
