/*
 * Sets sealed vaults into solid rock, carves a maze from an entrance outside them and then joins
 * the two. The background kind keeps the steps apart: vault cells no longer have the level's wall
 * kind, so overlapping vaults are refused, the entrance is sought elsewhere and the later door
 * scan passes them by. One stack of free cells is used up by roaming dragons, pits and hidden
 * treasures, in that order. The exit is chosen while the vaults are still shut; openVault and the
 * dead-end loot follow it.
 */
#include "world/generator_dragon_caves.h"

#include <array>
#include <vector>

#include "engine/random.h"
#include "engine/resource_manager.h"
#include "items/item_ids.h"
#include "world/generator_lists.h"
#include "world/tile_rules.h"

namespace vorrak {

namespace {

namespace fg = vorrak::level::tiles::fg;
namespace bg = vorrak::level::tiles::bg;

// Four hidden pits and the open hole.
constexpr std::array<uint8_t, 5> pitKinds{fg::PIT_LAVA_HIDDEN, fg::PIT_HOLE, fg::PIT_HELLFIRE_SPIKES_HIDDEN,
                                          fg::PIT_ARCANE_POOL_HIDDEN, fg::PIT_FLAMES_HIDDEN};

constexpr short DRAGON_CAVES_MIN_SIZE = 30;
constexpr int VAULT_SIDE = 5;

// The entrance lies on untouched rock. The draws stop after a bounded number of
// tries; then the first rock cell inside the border in scan order is taken.
Position2D<short> pickEntrance(Level const& level) {
    for (int attempt = 0; attempt < 10000; ++attempt) {
        Position2D<short> const p = LevelGenerator::getRandomPosition(level);
        if (level.getTileConst(p).background == level.getWallKind()) return p;
    }
    short const size = level.getSize();
    for (short x = 1; x < size - 1; ++x) {
        for (short y = 1; y < size - 1; ++y) {
            if (level.getTileXY(x, y).background == level.getWallKind()) return {x, y};
        }
    }
    return {1, 1};
}

// A few open portcullises between a vault and the maze, on wall cells of the
// vault whose outer neighbour is open.
void openVault(Level& level, Position2D<short> const& v) {
    // Only the three middle cells of a side count, for a corner of the vault has no inner floor
    // beside it. With v at (10, 10) and k = 2, an open cell at (12, 9) offers the wall cell (12,
    // 10), and one at (15, 12) offers (14, 12).
    std::vector<Position2D<short>> candidates;
    auto walkable = [&](int x, int y) { return level.getTileXY(x, y).isWalkable(); };
    for (short k = 1; k <= 3; ++k) {
        if (walkable(v.x + k, v.y - 1)) candidates.push_back({short(v.x + k), v.y});
        if (walkable(v.x - 1, v.y + k)) candidates.push_back({v.x, short(v.y + k)});
        if (walkable(v.x + 5, v.y + k)) candidates.push_back({short(v.x + 4), short(v.y + k)});
        if (walkable(v.x + k, v.y + 5)) candidates.push_back({short(v.x + k), short(v.y + 4)});
    }
    if (candidates.empty()) return;
    globalRandom.shuffle(candidates);
    // A third of the candidates, rounded down: seven give two draws, fewer than three give none.
    // Two draws may hit the same cell, so this is an upper bound on the openings.
    size_t const passes = candidates.size() / 3;
    for (size_t i = 0; i < passes; ++i) {
        Tile& tile = level.getTile(candidates[globalRandom.uniformInt<size_t>(0, candidates.size() - 1)]);
        tile.foreground = fg::PORTCULLIS_OPEN;
        tile.background = level.getFloorKind();
    }
}

// What a dead end holds.
constexpr std::array deadEndLoot{
    DeadEndLoot::coins(33),
    DeadEndLoot::chest(50),
    DeadEndLoot::item(75, ItemKind::CRYSTAL_BLUE),
    DeadEndLoot::item(88, ItemKind::TOOL_SILVER_KEY),
    DeadEndLoot::item(91, ItemKind::TOOL_GOLD_KEY),
    DeadEndLoot::item(95, ItemKind::HERB),
    DeadEndLoot::item(100, ItemKind::SPELL_SCROLL),
};

}  // namespace

// The tile kinds have no portal of the dragon caves: they answer the thieves' den's,
// and a lookup by portal meets the thieves' den first.
uint8_t DragonCaves::portalTileKind() { return fg::PORTAL_THIEVES_DEN; }

void DragonCaves::playMusic(Level const&) { ResourceManager::playMusic("creature.ogg"); }

// Asks the standard populator, as none is passed in here, while generate draws through the one it
// was given.
std::optional<Creatures::MonsterID::Enum> DragonCaves::randomMonster(uint8_t depth) {
    return LevelPopulator::standard().randomMonsterId(0, depth, Creatures::CreatureType::DRAGON);
}

void DragonCaves::generate(Level& level, LevelPopulator& populator) {
    uint8_t const depth = level.getDepth();
    if (level.getSize() <= DRAGON_CAVES_MIN_SIZE) resizeLevel(level, DRAGON_CAVES_MIN_SIZE);
    short const size = level.getSize();
    setWallAndFloorKinds(level, bg::WALL_GRAY, bg::FLOOR_STONE);
    fillBackground(level, bg::WALL_GRAY);

    std::vector<Position2D<short>> vaults;
    // A side of 30 gives four attempts, with corners from 1 to 24, so the far wall of a vault ends
    // at 28 at most and the outermost ring stays rock. A refused attempt is not repeated.
    for (int attempt = 0; attempt < size / 15 + 2; ++attempt) {
        auto const x = globalRandom.uniformInt<short>(1, static_cast<short>(size - 6));
        auto const y = globalRandom.uniformInt<short>(1, static_cast<short>(size - 6));
        if (placeDragonVault(level, {x, y}, populator)) vaults.push_back({x, y});
    }

    setEntrance(level, pickEntrance(level));
    level.getTile(level.getEntrance()).foreground = fg::PORTAL_MAZEHOLD;
    carveMaze(level, level.getEntrance());

    PositionStack free = getFreePositions(level);
    bool ranOut = false;
    for (int i = 0; i < size * size / 12; ++i) {
        if (free.empty()) {
            ranOut = true;
            break;
        }
        Position2D<short> const cell = free.pop();
        populator.spawnMonster(level, cell, populator.randomMonsterId(0, depth, Creatures::CreatureType::DRAGON));
    }
    if (!ranOut && free.size() >= 30) {
        // Fixed before the loop, since each pop shrinks the stack: 95 cells left give 3 pits.
        int const pits = static_cast<int>(free.size()) / 30;
        for (int i = 0; i < pits && !free.empty(); ++i) {
            uint8_t const kind = pitKinds[globalRandom.uniformInt<size_t>(0, pitKinds.size() - 1)];
            level.getTile(free.pop()).foreground = kind;
        }
    }
    // None above depth 8; depth 17 gives two.
    for (int i = 0; i < depth / 8 && !free.empty(); ++i) {
        Tile& tile = level.getTile(free.pop());
        tile.foreground = fg::HIDDEN_TREASURE;
        tile.state = 0;
    }

    for (short x = 0; x < size; ++x) {
        for (short y = 0; y < size; ++y) {
            if (level.getTileXY(x, y).background == bg::WALL_GRAY && d100() <= 32) placeRandomDoor(level, {x, y});
        }
    }

    // The portal goes where it covers none of the pits and treasures.
    setExit(level, findFarthestBarePosition(level, level.getEntrance()));
    level.getTile(level.getExit()).foreground = fg::PORTAL_MAZEHOLD;

    for (auto const& vault : vaults) openVault(level, vault);
    fillDeadEnds(level, populator, deadEndLoot);
}

bool DragonCaves::placeDragonVault(Level& level, Position2D<short> const& corner, LevelPopulator& populator) {
    // The whole square is tested before anything is written, which is what lets a refusal leave
    // the level unchanged. The grid test comes first, so no tile outside is read.
    for (int i = 0; i < VAULT_SIDE; ++i) {
        for (int j = 0; j < VAULT_SIDE; ++j) {
            if (!level.isInGrid(corner.x + i, corner.y + j) ||
                level.getTileXY(corner.x + i, corner.y + j).background != level.getWallKind())
                return false;
        }
    }
    for (short i = 0; i < VAULT_SIDE; ++i) {
        for (short j = 0; j < VAULT_SIDE; ++j) {
            Position2D<short> const cell{short(corner.x + i), short(corner.y + j)};
            // The outer ring becomes wall and the inner 3 x 3 cells floor. Of these, (2, 2) takes
            // the green chest, the four cells beside it the hoard, and the four corners get
            // nothing here.
            if (i == 0 || j == 0 || i == VAULT_SIDE - 1 || j == VAULT_SIDE - 1) {
                level.getTile(cell).background = bg::DRAGON_WALL;
                continue;
            }
            level.getTile(cell).background = bg::FLOOR_MARBLE;
            if (i == 2 && j == 2) {
                populator.placeChest(level, cell, fg::GREEN_CHEST_OPEN, false, std::nullopt);
            } else if (i == 2 || j == 2) {
                fillHoardCell(level, cell, populator);
            }
        }
    }
    Position2D<short> const centre{short(corner.x + 2), short(corner.y + 2)};
    // The range is 15 to 100 whatever the depth, unlike the dragons of the maze, whose upper bound
    // is the depth.
    populator.spawnMonster(level, centre, populator.randomMonsterId(15, 100, Creatures::CreatureType::DRAGON));
    return true;
}

void DragonCaves::fillHoardCell(Level& level, Position2D<short> const& cell, LevelPopulator& populator) {
    // One roll against rising bounds: 49 in 100 for coins, 7 for a treasure, 13 for a gem, 10 for
    // a potion and 21 for a chest. A roll of 60 passes 49 and 56 and lands on the gem.
    int const roll = d100();
    if (roll <= 49) {
        populator.placeRandomCoins(level, cell);
    } else if (roll <= 56) {
        populator.placeItem(level, cell, hoardTreasures[globalRandom.uniformInt<size_t>(0, hoardTreasures.size() - 1)]);
    } else if (roll <= 69) {
        // The draw may come back without a gem; the cell then gets nothing.
        if (auto const gem = populator.randomItemId(ItemRarity::UNCOMMON, ItemType::GEM)) populator.placeItem(level, cell, *gem);
    } else if (roll <= 79) {
        populator.placeItem(level, cell, ItemKind::POTION);
    } else {
        populator.placeChest(level, cell, std::nullopt, false, std::nullopt);
    }
}

}  // namespace vorrak
