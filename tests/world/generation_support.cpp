/*
 * Stands in for the running game while a level is generated, then measures the finished level. The
 * placing methods record the request, write the tile and then call the optional watch callback, so
 * a test can look at the half-built level. The counting functions scan the grid against a map of
 * item cells, while exitReachable and cellsCutOffFrom share one breadth-first search.
 * checkLevelInvariants joins that search with the recorder's occupied cells and gathers the faults
 * into a single message.
 */
#include "generation_support.h"

#include <deque>
#include <optional>
#include <sstream>

#include "ability/spell_profile.h"
#include "creatures/monster_profile.h"
#include "engine/random.h"
#include "items/item_creation.h"
#include "items/item_kinds.h"
#include "world/level_generator.h"
#include "world/tile_kind.h"
#include "world/tile_rules.h"

namespace fg = vorrak::level::tiles::fg;

namespace vorrak::testing {

void loadGenerationTables() {
    // A static local is initialised on the first call alone, so later calls cost nothing and the
    // tables are not built twice.
    static bool const loaded = [] {
        TileKind::initializeTiles();
        ability::SpellProfile::initializeSpells();
        initializeItems();
        Creatures::initializeMonsters();
        return true;
    }();
    (void)loaded;
}

std::optional<ItemID> RecordingPopulator::randomItemId(ItemRarity rarity, ItemType::Enum type) {
    itemTypesAsked.push_back(type);
    // With answerAsAsked off, an unset itemAnswer comes back as nullopt, so a test can also play
    // the case where no item is found.
    if (!answerAsAsked) return itemAnswer;
    // The leading :: is needed: the bare name would find this member again and recurse without
    // end.
    return ::randomItemId(rarity, type);
}

std::optional<Creatures::MonsterID::Enum> RecordingPopulator::randomMonsterId(uint8_t minLevel, uint8_t maxLevel,
                                                                             uint8_t list) {
    monsterAsks.push_back({minLevel, maxLevel, list});
    if (!answerAsAsked) return monsterAnswer;
    return Creatures::randomMonsterId(minLevel, maxLevel, list);
}

void RecordingPopulator::placeChest(Level& level, Position2D<short> const& p, std::optional<uint8_t> kind,
                                    bool allowMimic, std::optional<ItemID> content) {
    chests.push_back({p, kind, allowMimic, content});
    Tile& tile = level.getTile(p);
    tile.foreground = kind.value_or(fg::CHEST);
    tile.state = 0;
    // The item id is split over two bytes, low byte first: id 0x0123 gives data1 = 0x23 and data2
    // = 0x01. No content writes 0 to both.
    tile.data1 = static_cast<uint8_t>(content.value_or(0) & 0xFF);
    tile.data2 = static_cast<uint8_t>(content.value_or(0) >> 8);
    if (watch) watch(level, Placing::chest, p);
}

void RecordingPopulator::placeTrap(Level& level, Position2D<short> const& p, uint8_t kind) {
    traps.push_back(p);
    Tile& tile = level.getTile(p);
    tile.foreground = kind;
    tile.state = 0;
    tile.data1 = 0;
    if (watch) watch(level, Placing::trap, p);
}

void RecordingPopulator::placeBones(Level& level, Position2D<short> const& p, uint8_t lurker) {
    bones.push_back(p);
    Tile& tile = level.getTile(p);
    tile.foreground = fg::BONES_0;  // no draw: the recorder keeps the generator's draws alone
    tile.state = lurker;
    if (watch) watch(level, Placing::bones, p);
}

void RecordingPopulator::spawnRandomMonsters(Level& level, int count, bool atCreation, uint8_t list) {
    // Adds what was asked, not what was placed: a count of 10 with 4 candidate cells adds 10 here
    // but only 4 entries to randomSpawns.
    monstersAsked += count;
    if (watch) watch(level, Placing::randomMonsters, {-1, -1});
    std::vector<Position2D<short>> candidates;
    short const size = level.getSize();
    for (short x = 0; x < size; ++x) {
        for (short y = 0; y < size; ++y) {
            if (level.getTileXY(x, y).hasFlag(TileFlag::BLOCKS_MOVEMENT | TileFlag::LAVA | TileFlag::NO_MONSTER_SPAWN))
                continue;
            candidates.push_back({x, y});
        }
    }
    // The entrance is overwritten by the last candidate and the list shortened by one. Cells are
    // listed once, so the first match ends the search. When atCreation is false the entrance stays
    // a candidate.
    if (atCreation && !candidates.empty()) {
        for (auto& cell : candidates) {
            if (cell == level.getEntrance()) {
                cell = candidates.back();
                candidates.pop_back();
                break;
            }
        }
    }
    // This draws from globalRandom, so the order in which the candidates were listed (x, then y)
    // is part of what a seed produces.
    globalRandom.shuffle(candidates);
    uint8_t const depth = level.getDepth();
    for (int i = 0; i < count && !candidates.empty(); ++i) {
        // Popping each cell as it is taken keeps two monsters of one call off the same cell.
        Position2D<short> const p = candidates.back();
        candidates.pop_back();
        monsters.push_back(p);
        std::optional<Creatures::MonsterID::Enum> id;
        // Water wins over the caller's list. The first two branches go through randomMonsterId
        // above and so leave an entry in monsterAsks; with list 0 on dry ground the level's
        // generator is asked directly, or the fixed answer is used.
        if (level.getTile(p).hasFlag(TileFlag::WATER))
            id = randomMonsterId(0, depth, Creatures::CreatureType::WATER);
        else if (list != 0)
            id = randomMonsterId(0, depth, list);
        else if (answerAsAsked)
            id = LevelGenerator::getGenerator(level.getDungeonKind()).randomMonster(depth);
        else
            id = monsterAnswer;
        // Recorded even when no kind was found. The list is the one the caller gave, so a water
        // cell asked for with list 0 still shows 0.
        randomSpawns.push_back({p, id, list});
    }
}

std::set<std::pair<short, short>> RecordingPopulator::occupiedCells() const {
    std::set<std::pair<short, short>> cells;
    for (auto const& chest : chests) cells.insert({chest.position.x, chest.position.y});
    for (auto const& p : traps) cells.insert({p.x, p.y});
    for (auto const& p : bones) cells.insert({p.x, p.y});
    for (auto const& item : items) cells.insert({item.position.x, item.position.y});
    for (auto const& p : monsters) cells.insert({p.x, p.y});
    return cells;
}

namespace {

// Walkable tiles pass at once. Otherwise the foreground must be one of the listed obstacles and
// the background must not block by itself, so a secret door set in a wall background stays
// impassable.
bool passable(Tile const& tile) {
    if (tile.isWalkable()) return true;
    switch (tile.foreground) {
        case fg::CLOSED_DOOR:
        case fg::SECRET_DOOR:
        case fg::BOSS_DOOR:
        case fg::MAGIC_DOOR_CLOSED:
        case fg::BOULDER:
        case fg::ICE_BLOCK:
        case fg::ILLUSIONARY_WALL:
            return !(tile.getBackgroundKind().getFlags() & TileFlag::BLOCKS_MOVEMENT);
        default:
            return false;
    }
}

// Cells of the grid that hold an item, x * size + y.
std::vector<uint8_t> itemCells(Level const& level) {
    int const size = level.getSize();
    std::vector<uint8_t> cells(static_cast<size_t>(size) * size, 0);
    for (auto const& item : level.getItems()) {
        Position2D<short> const p = item->getPosition();
        // An item off the grid must be skipped, as its index could land on another cell: with size
        // 10, (1, 12) would give 22, which is (2, 2).
        if (level.isInGrid(p.x, p.y)) cells[static_cast<size_t>(p.x) * size + p.y] = 1;
    }
    return cells;
}

}  // namespace

long freeCellCount(Level const& level) {
    // The empty foreground's flags are joined to the background's, and the result must be
    // REGISTERED alone. One more flag on either of them takes the cell out of the count.
    uint32_t const bare = TileKind::foregroundKinds[fg::EMPTY].getFlags();
    auto const items = itemCells(level);
    int const size = level.getSize();
    long n = 0;
    for (int x = 0; x < size; ++x) {
        for (int y = 0; y < size; ++y) {
            Tile const& tile = level.getTileXY(x, y);
            n += tile.foreground == fg::EMPTY && (tile.getBackgroundKind().getFlags() | bare) == TileFlag::REGISTERED &&
                 !items[static_cast<size_t>(x) * size + y];
        }
    }
    return n;
}

long deadEndCount(Level const& level) {
    auto const items = itemCells(level);
    int const size = level.getSize();
    auto open = [&](int x, int y) { return level.getTileXY(x, y).isWalkable() ? 1 : 0; };
    long n = 0;
    // The outer ring is left out so that all eight neighbours can be read without bounds checks; a
    // size below 3 gives 0.
    for (int x = 1; x < size - 1; ++x) {
        for (int y = 1; y < size - 1; ++y) {
            Tile const& tile = level.getTileXY(x, y);
            if (tile.background != level.getFloorKind() || tile.foreground != fg::EMPTY || !tile.isWalkable()) continue;
            if (items[static_cast<size_t>(x) * size + y]) continue;
            int const sides = open(x - 1, y) + open(x + 1, y) + open(x, y - 1) + open(x, y + 1);
            int const corners = open(x - 1, y - 1) + open(x - 1, y + 1) + open(x + 1, y - 1) + open(x + 1, y + 1);
            // One open side and at most one open corner. A corridor that turns just past its end
            // has 1 + 1 = 2 and counts; a niche in the wall of a room has 1 + 2 = 3 and does not.
            n += sides == 1 && sides + corners <= 2;
        }
    }
    return n;
}

namespace {

// The cells reached on foot from start, x * size + y; the goal, when one is
// given, ends the search as soon as it is reached.
std::vector<uint8_t> reachedFrom(Level const& level, Position2D<short> const& start, uint32_t avoidedFlags,
                                 std::optional<Position2D<short>> goal) {
    int const size = level.getSize();
    std::vector<uint8_t> seen(static_cast<size_t>(size) * size, 0);
    std::deque<Position2D<short>> queue{start};
    // The start is marked without being tested, so it counts as reached even if it is blocked or
    // carries an avoided flag.
    seen[static_cast<size_t>(start.x) * size + start.y] = 1;
    while (!queue.empty()) {
        Position2D<short> const cell = queue.front();
        queue.pop_front();
        // Without a goal this comparison is never true and the search runs to its end. After an
        // early stop, an unmarked cell may simply not have been visited yet.
        if (cell == goal) break;
        for (auto [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
            int x = cell.x + dx;
            int y = cell.y + dy;
            if (level.isWrapping()) {
                x = level.wrap(x);
                y = level.wrap(y);
            } else if (!level.isInGrid(x, y)) {
                continue;
            }
            size_t const index = static_cast<size_t>(x) * size + y;
            Tile const& tile = level.getTileXY(x, y);
            if (seen[index] || !passable(tile) || (tile.getFlags() & avoidedFlags) != 0) continue;
            // Marked when queued, not when taken out, so a cell enters the queue only once.
            seen[index] = 1;
            queue.push_back({static_cast<short>(x), static_cast<short>(y)});
        }
    }
    return seen;
}

}  // namespace

bool exitReachable(Level const& level, uint32_t avoidedFlags) {
    Position2D<short> const goal = level.getExit();
    auto const reached = reachedFrom(level, level.getEntrance(), avoidedFlags, goal);
    return reached[static_cast<size_t>(goal.x) * level.getSize() + goal.y] != 0;
}

std::vector<Position2D<short>> cellsCutOffFrom(Level const& level, Position2D<short> const& start) {
    int const size = level.getSize();
    // No flags are avoided and no goal is given, so an unmarked cell is truly cut off. Unreached
    // doors and boulders are not listed, because the result keeps walkable cells only.
    auto const seen = reachedFrom(level, start, 0, std::nullopt);
    std::vector<Position2D<short>> cut;
    for (short x = 0; x < size; ++x)
        for (short y = 0; y < size; ++y)
            if (!seen[static_cast<size_t>(x) * size + y] && level.getTileXY(x, y).isWalkable()) cut.push_back({x, y});
    return cut;
}

::testing::AssertionResult checkLevelInvariants(Level const& level, RecordingPopulator const& placed) {
    std::ostringstream faults;
    int const size = level.getSize();
    auto const& tiles = level.getTiles();
    if (size <= 0 || static_cast<int>(tiles.size()) != size) faults << "grid of " << tiles.size() << " columns for size " << size << "; ";
    for (auto const& column : tiles) {
        if (static_cast<int>(column.size()) != size) {
            faults << "a column of " << column.size() << " tiles; ";
            break;
        }
    }
    for (int x = 0; x < size; ++x) {
        for (int y = 0; y < size; ++y) {
            Tile const& tile = level.getTileXY(x, y);
            if (tile.background >= TileKind::backgroundCount || tile.foreground >= TileKind::foregroundCount) {
                faults << "unknown kind at (" << x << ", " << y << "); ";
            }
        }
    }
    Position2D<short> const entrance = level.getEntrance();
    Position2D<short> const exit = level.getExit();
    auto describe = [](Position2D<short> const& p) {
        return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
    };
    // A wrapping level has no outer ring: its whole grid is inside.
    auto inside = [&](Position2D<short> const& p) {
        return level.isWrapping() ? level.isInGrid(p.x, p.y) : level.isInBounds(p);
    };
    if (!inside(entrance)) faults << "entrance " << describe(entrance) << " outside; ";
    if (!inside(exit)) faults << "exit " << describe(exit) << " outside; ";
    if (entrance == exit) faults << "entrance and exit on one cell; ";
    // The checks below read the tiles at both points and use the positions as indices, so they run
    // only when nothing was wrong so far.
    if (faults.str().empty()) {
        if (!level.getTileConst(entrance).isWalkable()) faults << "entrance not walkable; ";
        if (!level.getTileConst(exit).isWalkable()) faults << "exit not walkable; ";
        if (!exitReachable(level)) faults << "exit " << describe(exit) << " not reachable from " << describe(entrance) << "; ";
        // Both this and the next check are needed: the recorder's placeItem stores an item without
        // adding it to the level, while getItemsAt sees only the level's own items.
        if (placed.occupiedCells().contains({entrance.x, entrance.y})) faults << "something placed on the entrance; ";
        if (!level.getItemsAt(entrance).empty()) faults << "an item on the entrance; ";
    }
    if (faults.str().empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << faults.str();
}

}  // namespace vorrak::testing
