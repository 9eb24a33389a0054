/*
 * Builds the den around its vaults. They are stamped into solid den wall first, and their own wall
 * kind then keeps later vaults, the entrance and the random doors off them. The maze is carved
 * next, and one shrinking stack of free cells feeds traps, thieves, pits and hidden treasures in
 * that order. The vault corners are remembered until the end, because a vault door can only be
 * chosen once there are walkable cells outside to open onto.
 */
#include "world/generator_thieves_den.h"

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

constexpr std::array<MonsterID::Enum, 11> thieves{
    MonsterID::BRIGAND,
    MonsterID::DEMONMAN_THIEF,
    MonsterID::ELDERORCTHIEF,
    MonsterID::EVILHERO,
    MonsterID::GOBLINASSASSIN,
    MonsterID::KENKU_WINGED,
    MonsterID::MASTERTHIEF,
    MonsterID::NINJA,
    MonsterID::ORCTHIEF,
    MonsterID::SKELETON_THIEF,
    MonsterID::THIEF,
};

// The pits laid among the traps: poison spikes, a hole, spikes.
constexpr std::array<uint8_t, 3> thievesDenPitKinds{fg::PIT_POISON_SPIKE_HIDDEN, fg::PIT_HOLE, fg::PIT_SPIKED_HIDDEN};

constexpr int THIEVES_DEN_VAULT_SIDE = 5;

// The table must not be empty, since N - 1 would wrap for N = 0. Both bounds can be drawn: the
// eleven thieves use indices 0 to 10.
template <typename T, size_t N>
T pick(std::array<T, N> const& table) {
    return table[globalRandom.uniformInt<size_t>(0, N - 1)];
}

// Keeps the vault off the far edge: at size 30 the corner lies in 1 to 24, so the last vault cell
// is at most 28 and the outer ring at 29 stays wall. Sizes up to 7 leave no choice and give 1;
// placeVault then refuses if the vault does not fit.
short vaultCoordinate(short size) {
    return size - 6 <= 1 ? short(1) : globalRandom.uniformInt<short>(1, static_cast<short>(size - 6));
}

// A random cell of the den's wall outside every vault. The vaults cover far
// less than the level, so the draws meet one quickly; the bound only keeps a
// broken level from hanging, and then the first such cell is taken.
Position2D<short> thievesDenPickEntrance(Level const& level) {
    for (int attempt = 0; attempt < 10000; ++attempt) {
        Position2D<short> const p = LevelGenerator::getRandomPosition(level);
        if (level.getTileConst(p).background == bg::THIEVES_DEN_WALL) return p;
    }
    short const size = level.getSize();
    for (short x = 1; x < size - 1; ++x) {
        for (short y = 1; y < size - 1; ++y) {
            if (level.getTileXY(x, y).background == bg::THIEVES_DEN_WALL) return {x, y};
        }
    }
    // Reached when no inner cell is den wall, as can happen at size 7, where a vault fills cells 1
    // to 5 both ways.
    return {1, 1};
}

// Opens one locked door into the vault at `corner`, on a middle cell of an
// edge with a walkable cell outside it. A vault that the maze never reached
// stays sealed: its treasure is then only for those who dig or teleport.
void placeVaultDoor(Level& level, Position2D<short> const& corner) {
    short const X = corner.x;
    short const Y = corner.y;
    // The grid test comes first, because a cell just outside a vault can lie outside the level.
    auto walkable = [&](int x, int y) { return level.isInGrid(x, y) && level.getTileXY(x, y).isWalkable(); };
    std::vector<Position2D<short>> doors;
    // Corners are left out, as a door there would not lead inside. Each test looks one cell beyond
    // an edge and offers the edge cell itself: for a vault at (10, 10) and k = 2, a walkable (12,
    // 9) offers (12, 10), and a walkable (15, 12) offers (14, 12).
    for (short k = 1; k <= 3; ++k) {
        if (walkable(X + k, Y - 1)) doors.push_back({static_cast<short>(X + k), Y});
        if (walkable(X - 1, Y + k)) doors.push_back({X, static_cast<short>(Y + k)});
        if (walkable(X + 5, Y + k)) doors.push_back({static_cast<short>(X + 4), static_cast<short>(Y + k)});
        if (walkable(X + k, Y + 5)) doors.push_back({static_cast<short>(X + k), static_cast<short>(Y + 4)});
    }
    if (doors.empty()) return;
    // A single candidate is taken without spending a random draw.
    Position2D<short> const door =
        doors.size() == 1 ? doors[0] : doors[globalRandom.uniformInt<size_t>(0, doors.size() - 1)];
    Tile& tile = level.getTile(door);
    // The edge cell was vault wall, so the background has to change along with the foreground.
    tile.background = bg::THIEVES_DEN_FLOOR;
    tile.foreground = fg::CLOSED_DOOR;
    tile.state = static_cast<uint8_t>((tile.state | TileState::LOCKED) & ~TileState::CONCEALED);
}

// What a dead end holds.
constexpr std::array thievesDenDeadEndLoot{
    DeadEndLoot::coins(50),
    DeadEndLoot::chest(69),
    DeadEndLoot::item(75, ItemKind::HERB),
    DeadEndLoot::item(88, ItemKind::TOOL_SILVER_KEY),
    DeadEndLoot::item(91, ItemKind::TOOL_GOLD_KEY),
    DeadEndLoot::item(95, ItemKind::CRYSTAL_BLUE),
    DeadEndLoot::item(100, ItemKind::SPELL_SCROLL),
};

}  // namespace

// The result always holds a value, and generate dereferences it without a test; an override that
// could return nothing would break that.
std::optional<Creatures::MonsterID::Enum> ThievesDen::randomMonster(uint8_t) { return pick(thieves); }

void ThievesDen::playMusic(Level const&) { ResourceManager::playMusic("dungeontheme.ogg"); }

uint8_t ThievesDen::portalTileKind() { return fg::PORTAL_THIEVES_DEN; }

void ThievesDen::generate(Level& level, LevelPopulator& populator) {
    short const size = level.getSize();
    int const depth = level.getDepth();
    setAmbientLight(level, {128, 128, 128});
    setWallAndFloorKinds(level, bg::THIEVES_DEN_WALL, bg::THIEVES_DEN_FLOOR);
    fillBackground(level, bg::THIEVES_DEN_WALL);

    std::vector<Position2D<short>> vaults;
    // These are attempts, not a promised number: size 30 tries four times, and a refused place is
    // not tried again.
    for (int i = 0; i < size / 15 + 2; ++i) {
        short const x = vaultCoordinate(size);
        short const y = vaultCoordinate(size);
        if (placeVault(level, {x, y}, populator)) vaults.push_back({x, y});
    }

    setEntrance(level, thievesDenPickEntrance(level));
    level.getTile(level.getEntrance()).foreground = fg::PORTAL_MAZEHOLD;
    carveMaze(level, level.getEntrance());

    PositionStack free = getFreePositions(level);
    // One trap for every eight grid cells, walls counted too: size 40 aims at 200, and the thieves
    // below at 1600 / 6 = 266. Both stop early when the free cells run out.
    for (int i = 0; i < size * size / 8 && !free.empty(); ++i) {
        uint8_t const kind = TileKind::randomTrap();
        populator.placeTrap(level, free.pop(), kind);
    }
    bool monstersDone = true;
    for (int i = 0; i < size * size / 6; ++i) {
        if (free.empty()) {
            monstersDone = false;
            break;
        }
        Position2D<short> const cell = free.pop();
        populator.spawnMonster(level, cell, *randomMonster(static_cast<uint8_t>(depth)));
    }
    if (monstersDone) {
        // Pits take a thirtieth of what traps and thieves left over: 95 cells give 3, fewer than
        // 30 give none.
        int const pits = static_cast<int>(free.size()) / 30;
        for (int i = 0; i < pits && !free.empty(); ++i) {
            uint8_t const kind = pick(thievesDenPitKinds);
            level.getTile(free.pop()).foreground = kind;
        }
    }
    // Depth 20 hides up to 20 / 8 + 2 = 4 treasures.
    for (int i = 0; i < depth / 8 + 2 && !free.empty(); ++i) {
        Tile& tile = level.getTile(free.pop());
        tile.foreground = fg::HIDDEN_TREASURE;
        tile.state = 0;
    }

    for (short x = 0; x < size; ++x) {
        for (short y = 0; y < size; ++y) {
            // The wall test comes first, so floors and vault walls use up no roll and never get a
            // random door.
            if (level.getTileXY(x, y).background != bg::THIEVES_DEN_WALL || d100() > 32) continue;
            placeRandomDoor(level, {x, y});
            // Thieves keep no boulders about: what would roll here is a gate.
            Tile& tile = level.getTileXY(x, y);
            if (tile.foreground == fg::BOULDER) tile.foreground = fg::PORTCULLIS_CLOSED;
        }
    }

    // The portal goes where it covers none of the traps, pits and treasures.
    setExit(level, findFarthestBarePosition(level, level.getEntrance()));
    level.getTile(level.getExit()).foreground = fg::PORTAL_MAZEHOLD;

    // Runs after the maze and the random doors, so the choice is made against the corridors as
    // they finally stand.
    for (auto const& corner : vaults) placeVaultDoor(level, corner);
    fillDeadEnds(level, populator, thievesDenDeadEndLoot);
}

bool ThievesDen::placeVault(Level& level, Position2D<short> const& corner, LevelPopulator& populator) {
    // Every cell is tested before any is changed, which is what lets a refusal leave the level
    // untouched. An earlier vault's cells are no longer den wall, so overlaps are refused: after a
    // vault at (10, 10), one at (13, 12) fails, while one at (15, 10) may stand right beside it.
    for (int i = 0; i < THIEVES_DEN_VAULT_SIDE; ++i) {
        for (int j = 0; j < THIEVES_DEN_VAULT_SIDE; ++j) {
            int const x = corner.x + i;
            int const y = corner.y + j;
            if (!level.isInGrid(x, y) || level.getTileXY(x, y).background != bg::THIEVES_DEN_WALL) return false;
        }
    }
    for (short i = 0; i < THIEVES_DEN_VAULT_SIDE; ++i) {
        for (short j = 0; j < THIEVES_DEN_VAULT_SIDE; ++j) {
            Position2D<short> const cell{static_cast<short>(corner.x + i), static_cast<short>(corner.y + j)};
            Tile& tile = level.getTile(cell);
            // The rim becomes wall and skips the roll, which leaves the inner 3 x 3 cells for
            // treasure.
            if (i == 0 || j == 0 || i == THIEVES_DEN_VAULT_SIDE - 1 || j == THIEVES_DEN_VAULT_SIDE - 1) {
                tile.background = bg::VAULT_WALL;
                continue;
            }
            tile.background = bg::FLOOR_PALACE;
            // Each limit closes a band that starts above the one before: up to 25 the cell stays
            // empty, 26 to 52 gives coins, 53 to 55 a hoard treasure.
            int const roll = d100();
            if (roll <= 25) continue;
            if (roll <= 52) {
                populator.placeRandomCoins(level, cell);
            } else if (roll <= 55) {
                populator.placeItem(level, cell, pick(hoardTreasures));
            } else if (roll <= 64) {
                // When the populator finds no such gem, the cell simply stays empty.
                if (auto const gem = populator.randomItemId(ItemRarity::UNCOMMON, ItemType::GEM))
                    populator.placeItem(level, cell, *gem);
            } else if (roll <= 69) {
                populator.placeItem(level, cell, ItemKind::TOOL_GOLD_KEY);
            } else if (roll <= 79) {
                populator.placeItem(level, cell, ItemKind::POTION);
            } else {
                populator.placeChest(level, cell, std::nullopt, false, std::nullopt);
            }
        }
    }
    return true;
}

}  // namespace vorrak
