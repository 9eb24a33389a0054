// The building operations shared by the level generators, on small hand-made
// grids.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <deque>
#include <unordered_map>
#include <optional>
#include <set>

#include "engine/random.h"
#include "items/item.h"
#include "items/item_ids.h"
#include "level_support.h"
#include "support/test_support.h"
#include "world/dungeon_kind.h"
#include "world/frontier_set.h"
#include "world/level_generator.h"
#include "world/tile_rules.h"

namespace fg = vorrak::level::tiles::fg;

namespace bg = vorrak::level::tiles::bg;

using vorrak::LevelGenerator;
using vorrak::testing::LogCapture;

namespace {

using P = Position2D<short>;

// A level of walls with floor cells drawn from a picture ('.' floor, '#' wall),
// row by row (y), column by column (x).
std::unique_ptr<Level> picture(std::vector<std::string> const& rows, uint8_t depth = 1) {
    // The size is taken from the number of rows, so a picture must be square: a shorter row would
    // be read past its end. Any character other than '.' becomes a wall.
    vorrak::testing::loadTileKinds();
    auto const size = static_cast<int16_t>(rows.size());
    auto level = std::make_unique<Level>(1, vorrak::dungeon::MAZEHOLD, size, depth);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x)
            level->getTileXY(x, y).background = rows[y][x] == '.' ? bg::FLOOR_DIRT : bg::BRICKWALL;
    }
    return level;
}

std::unique_ptr<Level> walls(int16_t size, uint8_t depth = 1) {
    return picture(std::vector<std::string>(size, std::string(size, '#')), depth);
}

std::set<std::pair<short, short>> cellsOf(PositionStack const& stack) {
    // A set forgets the order of the stack, so the tests compare which cells were found and not
    // how they were shuffled.
    std::set<std::pair<short, short>> cells;
    for (auto const& p : stack.getCells()) cells.insert({p.x, p.y});
    return cells;
}

}  // namespace

TEST(GenerationToolkit, SettersStoreOneValueEach) {
    auto level = walls(6);
    // The values 3, 4 and 5 all differ from the defaults, so a fill that rebuilt the tile instead
    // of changing its background would show.
    level->getTileXY(2, 2) = Tile(bg::BRICKWALL, fg::CLOSED_DOOR, 3, 4, 5);
    LevelGenerator::fillBackground(*level, bg::FLOOR_CRYSTAL);
    EXPECT_EQ(level->getTileXY(2, 2), Tile(bg::FLOOR_CRYSTAL, fg::CLOSED_DOOR, 3, 4, 5));
    EXPECT_EQ(level->getTileXY(0, 5).background, bg::FLOOR_CRYSTAL);
    // Wall first, then floor. Level::setTileKinds, used further down, takes the floor first.
    LevelGenerator::setWallAndFloorKinds(*level, bg::BRICKWALL_2, bg::FLOOR_COBBLESTONE);
    EXPECT_EQ(level->getWallKind(), bg::BRICKWALL_2);
    EXPECT_EQ(level->getFloorKind(), bg::FLOOR_COBBLESTONE);
    LevelGenerator::addModifier(*level, LevelModifier::MANA_VOID);
    LevelGenerator::addModifier(*level, LevelModifier::FIERCE_TRAPS);
    // Bits 11 and 1 together, 2048 + 2 = 2050: the second modifier is added to the first and does
    // not replace it.
    EXPECT_EQ(level->getModifiers(), (1u << 11) | (1u << 1));
    LevelGenerator::resizeLevel(*level, 9);
    EXPECT_EQ(level->getSize(), 9);
    // Cell (8, 8) did not exist at size 6, so it shows what a cell gained by resizing starts with.
    EXPECT_EQ(level->getTileXY(8, 8), Tile());
}

TEST(GenerationToolkit, RandomPositionStaysInsideAndDrawsNothingOnTinyLevels) {
    globalRandom.seed(5);
    auto const before = globalRandom.state();
    EXPECT_EQ(LevelGenerator::getRandomPosition(*walls(3)), P(1, 1));
    // An unchanged state proves that no number was drawn. Side 3 has a single inner cell, so there
    // is nothing to choose.
    EXPECT_EQ(globalRandom.state(), before);

    auto level = walls(4);
    std::set<std::pair<short, short>> seen;
    for (int i = 0; i < 200; ++i) {
        P const p = LevelGenerator::getRandomPosition(*level);
        seen.insert({p.x, p.y});
    }
    // Side 4 has four inner cells, and 200 tries are ample to meet them all. The exact comparison
    // also fails if a border cell turns up.
    EXPECT_EQ(seen, (std::set<std::pair<short, short>>{{1, 1}, {1, 2}, {2, 1}, {2, 2}}));

    // y is drawn before x.
    globalRandom.seed(9);
    auto big = walls(40);
    P const p = LevelGenerator::getRandomPosition(*big);
    globalRandom.seed(9);
    // The draws are replayed by hand over the inner range 1 to 38 of a side of 40. Swapping them
    // would keep every position in range but move it, and with it every seeded level that uses
    // this function.
    short const y = globalRandom.uniformInt<short>(1, 38);
    short const x = globalRandom.uniformInt<short>(1, 38);
    EXPECT_EQ(p, P(x, y));
}

TEST(GenerationToolkit, TouchesOtherPassageLooksBeyondTheCell) {
    // (2, 2) is carved from (1, 2) to its west; its far diagonals are (3, 1) and (3, 3).
    auto level = picture({"#####", "#####", "#.###", "#####", "#####"});
    EXPECT_FALSE(LevelGenerator::touchesOtherPassage(*level, {2, 2}));
    level->getTileXY(3, 3).background = bg::FLOOR_DIRT;
    EXPECT_TRUE(LevelGenerator::touchesOtherPassage(*level, {2, 2}));
    // An open diagonal on the near side alone does not count.
    level->getTileXY(3, 3).background = bg::BRICKWALL;
    // (1, 1) lies on the same side as the open west cell, so carving (2, 2) would not join the
    // passage to anything beyond.
    level->getTileXY(1, 1).background = bg::FLOOR_DIRT;
    EXPECT_FALSE(LevelGenerator::touchesOtherPassage(*level, {2, 2}));
    // Neighbours wrap: a cell on the border looks across the grid.
    auto edge = picture({"#####", "#####", "#####", "#####", "#####"});
    edge->getTileXY(4, 1).background = bg::FLOOR_DIRT;  // west of (0, 1), wrapped
    edge->getTileXY(1, 2).background = bg::FLOOR_DIRT;  // its far diagonal (+1, +1)
    EXPECT_TRUE(LevelGenerator::touchesOtherPassage(*edge, {0, 1}));
}

TEST(GenerationToolkit, CarveMazeOpensAConnectedMazeAndReturnsItsFarEnd) {
    globalRandom.seed(12);
    auto level = walls(12);
    level->setTileKinds(bg::FLOOR_COBBLESTONE, bg::BRICKWALL);
    P const far = LevelGenerator::carveMaze(*level, {1, 1});
    EXPECT_EQ(level->getTileXY(1, 1).background, bg::FLOOR_COBBLESTONE);
    EXPECT_NE(far, P(1, 1));
    EXPECT_EQ(level->getTile(far).background, bg::FLOOR_COBBLESTONE);
    int open = 0;
    for (int x = 0; x < 12; ++x) {
        for (int y = 0; y < 12; ++y) {
            bool const carved = level->getTileXY(x, y).background == bg::FLOOR_COBBLESTONE;
            // Cobblestone appears nowhere in walls(), so every cell of that kind was carved, and
            // with the level's own floor kind.
            open += carved;
            if (x == 0 || y == 0 || x == 11 || y == 11) { EXPECT_FALSE(carved) << x << "," << y; }
        }
    }
    // A loose lower bound out of the 100 inner cells: it catches a carving that stops early
    // without fixing the exact maze.
    EXPECT_GT(open, 20);
    // Everything carved is one passage system: the farthest cell by steps
    // over open tiles is reached from the start.
    level->getEntrance() = {1, 1};
    level->getExit() = far;
    P const farthest = LevelGenerator::findFarthestPosition(*level, {1, 1});
    EXPECT_EQ(level->getTile(farthest).background, bg::FLOOR_COBBLESTONE);
}

TEST(GenerationToolkit, CarveMazeFromACellThatTouchesAnotherPassageCarvesNothing) {
    // The start (2, 2) has an open east neighbour and an open far diagonal (1, 1).
    auto level = picture({"######", "#.####", "###.##", "######", "######", "######"});
    level->getTileXY(3, 2).background = bg::FLOOR_DIRT;
    // Plain auto makes a copy, which the comparison needs because carveMaze works on the level
    // itself.
    auto before = level->getTiles();
    P const result = LevelGenerator::carveMaze(*level, {2, 2});
    EXPECT_EQ(level->getTiles(), before);
    // Nothing was carved, so all cells are zero steps away and the earliest open one wins.
    EXPECT_EQ(result, P(1, 1));  // the first qualifying cell in x-then-y order
}

TEST(GenerationToolkit, CarveMazeOnAWrappingLevelCrossesTheBorder) {
    globalRandom.seed(3);
    auto level = walls(10);
    level->setWrapping(true);
    LevelGenerator::carveMaze(*level, {0, 5});
    int border = 0;
    for (int i = 0; i < 10; ++i) {
        border += level->getTileXY(0, i).background == bg::FLOOR_DIRT;
        border += level->getTileXY(9, i).background == bg::FLOOR_DIRT;
    }
    // The start (0, 5) accounts for one border cell, so a count above 1 means that the carving
    // went on along the edge or across it. Only the columns x = 0 and x = 9 are counted.
    EXPECT_GT(border, 1);
}

namespace {

// The carving written plainly: every neighbour wrapped by the level, the guard
// read from the level's own tiles, visits counted without a cap. The fast
// carving must leave the same tiles, draws and answer.
P plainCarve(Level& level, P const& start) {
    int const size = level.getSize();
    // steps is the distance from the start, set when the cell is queued. visits counts how often a
    // neighbour looked at it, plus 4 once it has been popped and used. queued mirrors membership
    // in the frontier, so that a cell is not inserted twice.
    struct Cell {
        int64_t steps = 0;
        int visits = 0;
        bool queued = false;
    };
    std::vector<Cell> cells(static_cast<size_t>(size) * size);
    auto cellAt = [&](P const& p) -> Cell& { return cells[static_cast<size_t>(p.x) * size + p.y]; };
    // x goes in the low 16 bits and y in the high ones: (3, 2) becomes 3 + 2 * 65536 = 131075.
    // slotOf gives the same cell a dense index below size * size instead.
    auto keyOf = [](P const& p) { return static_cast<uint32_t>(p.x) | static_cast<uint32_t>(p.y) << 16; };
    // Wraps even when the level does not, so the guard at the edge looks across the grid on both
    // kinds of level.
    auto open = [&](int x, int y) { return level.getTileXY(level.wrap(x), level.wrap(y)).isWalkable(); };
    auto touches = [&](P const& p) {
        auto at = [&](int dx, int dy) { return open(p.x + dx, p.y + dy); };
        // For each open side, the two diagonals on the opposite side are checked. Coming from the
        // west, an open cell at (+1, -1) or (+1, +1) means that carving here would break through
        // to another passage.
        return (at(1, 0) && (at(-1, -1) || at(-1, 1))) || (at(-1, 0) && (at(1, -1) || at(1, 1))) ||
               (at(0, 1) && (at(-1, -1) || at(1, -1))) || (at(0, -1) && (at(-1, 1) || at(1, 1)));
    };
    auto slotOf = [&](P const& p) { return static_cast<uint32_t>(p.x * size + p.y); };
    vorrak::FrontierSet frontier(cells.size(), cells.size());
    frontier.insertAbsent(keyOf(start), slotOf(start));
    cellAt(start).queued = true;
    constexpr std::array<std::pair<int, int>, 4> offsets{{{0, -1}, {1, 0}, {0, 1}, {-1, 0}}};
    // The direction of the next step, or -1 for none. Both breaks of the inner loop leave it at
    // -1, so a freshly popped cell is handled where it stands.
    int next = -1;
    while (!frontier.empty()) {
        uint32_t const key = frontier.popFront().key;
        P cur{static_cast<short>(key & 0xFFFF), static_cast<short>(key >> 16)};
        cellAt(cur).queued = false;
        // A cell looked at three times or more since it was queued is dropped without being carved
        // from.
        if (cellAt(cur).visits > 2) continue;
        // Adding 4 lifts the count past the limit of 2 for good, so this cell cannot be queued
        // again. Cells the walk below merely steps onto do not get the 4 and keep their place in
        // the frontier, so they may be popped later.
        cellAt(cur).visits += 4;
        while (true) {
            if (next >= 0) {
                cur = {level.wrap(cur.x + offsets[next].first), level.wrap(cur.y + offsets[next].second)};
                next = -1;
            }
            // Tested before the tile is written: a cell that would join two passages ends the walk
            // and stays as it was.
            if (touches(cur)) break;
            level.getTile(cur).background = level.getFloorKind();
            // One draw for each carving step, even if no neighbour turns out to be usable. The
            // number of draws must match the fast carving, because the test compares the random
            // state afterwards.
            uint8_t const first = globalRandom.uniformInt<uint8_t>(0, 3);
            for (int i = 0; i < 4; ++i) {
                // Turns through the four directions from the drawn one and wraps around: a first
                // of 3 tries 3, 0, 1, 2.
                int const turn = (first + i) & 3;
                P n{static_cast<short>(cur.x + offsets[turn].first), static_cast<short>(cur.y + offsets[turn].second)};
                if (level.isWrapping()) {
                    n = level.wrap(n);
                } else if (!level.isInBounds(n)) {
                    continue;
                }
                Cell& neighbour = cellAt(n);
                // The count before this look is what decides, so the first three looks (0, 1, 2)
                // may queue the cell and a fourth may not. The look is counted even when the cell
                // is already queued.
                int const seen = neighbour.visits++;
                if (seen <= 2 && !neighbour.queued) {
                    frontier.insertAbsent(keyOf(n), slotOf(n));
                    neighbour.queued = true;
                    neighbour.steps = cellAt(cur).steps + 1;
                    // The first neighbour queued is where the walk goes on; the others wait in the
                    // frontier as later branches.
                    if (next < 0) next = turn;
                }
            }
            // No new neighbour: the walk has run into a dead end and the frontier supplies the
            // next branch.
            if (next < 0) break;
        }
    }
    // The answer when no inner cell qualifies, as on a level of side 1 or 2.
    P best{0, 0};
    int64_t bestSteps = -1;
    for (short x = 1; x < size - 1; ++x) {
        for (short y = 1; y < size - 1; ++y) {
            Tile const& tile = level.getTileXY(x, y);
            // Starting from -1 lets a cell at zero steps qualify, and <= keeps the earlier cell in
            // x-then-y order when two are equally far. Cells that were never queued also have 0
            // steps.
            if (cellAt({x, y}).steps <= bestSteps || tile.foreground != fg::EMPTY || !tile.isWalkable() ||
                tile.hasFlag(TileFlag::WATER | TileFlag::LAVA)) {
                continue;
            }
            best = {x, y};
            bestSteps = cellAt({x, y}).steps;
        }
    }
    return best;
}

// Walls with some floor, closed and secret doors, boulders and teleporters
// strewn over them, the same for the same seed.
std::unique_ptr<Level> strewn(int16_t size, uint64_t seed, int openPercent, uint8_t floorKind, bool wrapping) {
    auto level = walls(size);
    level->setTileKinds(floorKind, bg::BRICKWALL);
    level->setWrapping(wrapping);
    // A generator of its own keeps the strewing apart from globalRandom, whose state the test
    // compares.
    Xoshiro256StarStar random;
    random.seed(seed);
    for (auto& column : level->getTiles()) {
        for (Tile& tile : column) {
            // Rolls start at 1, so an openPercent of 0 opens nothing, yet the roll is still made
            // for each tile.
            if (random.uniformInt(1, 100) <= openPercent) tile.background = bg::FLOOR_DIRT;
            if (random.uniformInt(1, 100) <= 2) {
                std::array<uint8_t, 4> const strewnKinds{fg::CLOSED_DOOR, fg::SECRET_DOOR, fg::BOULDER, fg::TELEPORTER};
                tile.foreground = strewnKinds[random.uniformInt(0, 3)];
                // Only a secret door starts concealed; the other kinds get a state of 0.
                tile.state = tile.foreground == fg::SECRET_DOOR ? TileState::CONCEALED : 0;
            }
        }
    }
    return level;
}

}  // namespace

TEST(GenerationToolkit, CarveMazeMatchesThePlainCarving) {
    // Tiny and wide levels, wrapping or not, starts on the border, cells open
    // beforehand, and a floor kind of water.
    struct Case {
        int16_t size;
        bool wrapping;
        P start;
        int openPercent;
        uint8_t floorKind = bg::FLOOR_COBBLESTONE;
    };
    // Side 1 wraps every neighbour onto the cell itself, and at side 2 the left and right
    // neighbours are the same cell. Side 260 brings coordinates such as 259 that do not fit in one
    // byte.
    for (Case const& c : {Case{1, true, {0, 0}, 0}, Case{2, true, {1, 0}, 0}, Case{2, false, {0, 0}, 0},
                          Case{3, false, {1, 1}, 0}, Case{12, false, {1, 1}, 0}, Case{12, true, {0, 11}, 10},
                          Case{40, false, {0, 7}, 5}, Case{40, true, {20, 39}, 5}, Case{61, false, {30, 30}, 0},
                          Case{61, true, {3, 3}, 2, bg::WATER}, Case{61, false, {5, 9}, 0, bg::WATER},
                          Case{260, false, {1, 258}, 1}, Case{260, true, {259, 0}, 0}}) {
        for (uint64_t seed : {1, 2}) {
            // Both levels are built from the same seed because each carving changes its own; a
            // shared level would hand the second carving a finished maze.
            auto fast = strewn(c.size, seed, c.openPercent, c.floorKind, c.wrapping);
            auto plain = strewn(c.size, seed, c.openPercent, c.floorKind, c.wrapping);
            globalRandom.seed(seed);
            P const fastEnd = LevelGenerator::carveMaze(*fast, c.start);
            auto const fastState = globalRandom.state();
            globalRandom.seed(seed);
            P const plainEnd = plainCarve(*plain, c.start);
            SCOPED_TRACE(testing::Message() << "side " << c.size << (c.wrapping ? " wrapping" : "") << ", seed " << seed);
            // A failure here reports only the comparison, not the tiles of both grids.
            EXPECT_TRUE(fast->getTiles() == plain->getTiles());
            EXPECT_EQ(fastEnd, plainEnd);
            // Equal tiles are not enough: one draw more or less would shift whatever a generator
            // draws next.
            EXPECT_EQ(fastState, globalRandom.state());
        }
    }
}

TEST(GenerationToolkit, FindFarthestPositionWalksAroundBlocks) {
    // A corridor that turns: (1,1) .. (3,1), down to (3,3), back to (1,3).
    auto level = picture({"#####", "#...#", "###.#", "#...#", "#####"});
    // (3, 1) is 2 steps away, (3, 3) is 4 and (1, 3) is 6, although (1, 3) lies only two cells
    // below the start. Steps count, not distance on the grid.
    EXPECT_EQ(LevelGenerator::findFarthestPosition(*level, {1, 1}), P(1, 3));
    // A closed door blocks the search.
    level->getTileXY(3, 2).foreground = fg::CLOSED_DOOR;
    // Only (2, 1) and (3, 1) remain within reach. This search treats a door as a wall, unlike
    // exitReachable in the generation support, which lets a hero open it.
    EXPECT_EQ(LevelGenerator::findFarthestPosition(*level, {1, 1}), P(3, 1));
    // Alone on its cell the start is the answer.
    auto closed = picture({"###", "#.#", "###"});
    EXPECT_EQ(LevelGenerator::findFarthestPosition(*closed, {1, 1}), P(1, 1));
}

TEST(GenerationToolkit, FindFarthestPositionKeepsItsChoiceAmongEquallyFarCells) {
    // Four arms of length two around (3, 3): the first of them found, (1, 3),
    // is not the one that levels made from a seed have always had.
    auto level = picture({"#######", "###.###", "###.###", "#.....#", "###.###", "###.###", "#######"});
    // The arm ends (1, 3), (5, 3), (3, 1) and (3, 5) are all 2 steps away. Started from (1, 3),
    // the other three tie at 4 steps and the choice is again (3, 5).
    EXPECT_EQ(LevelGenerator::findFarthestPosition(*level, {3, 3}), P(3, 5));
    EXPECT_EQ(LevelGenerator::findFarthestPosition(*level, {1, 3}), P(3, 5));
}

// The search as levels made from a seed have always settled it: a hash map of
// distances, whose iteration order picks among equally far cells.
P farthestByHashMap(Level const& level, P start) {
    auto const key = [](P p) { return static_cast<uint32_t>(p.x) | static_cast<uint32_t>(p.y) << 16; };
    // The packed key and the order of insertion both shape the iteration order, so changing either
    // may change which tied cell wins. The C++ standard leaves that order open, so ties also
    // depend on the library in use.
    std::unordered_map<uint32_t, int> distances{{key(start), 0}};
    std::deque<P> queue{start};
    while (!queue.empty()) {
        P const cell = queue.front();
        queue.pop_front();
        int const distance = distances[key(cell)];
        for (auto [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
            // Always wraps, also on levels that do not; there the closed outer ring is what stops
            // the search from crossing.
            P const next{level.wrap(cell.x + dx), level.wrap(cell.y + dy)};
            if (level.getTileConst(next).hasFlag(TileFlag::BLOCKS_MOVEMENT)) continue;
            // try_emplace leaves a known cell alone and reports true only for a new one. Cells are
            // found in order of distance, so the first value stored is the shortest, and each cell
            // is queued once.
            if (distances.try_emplace(key(next), distance + 1).second) queue.push_back(next);
        }
    }
    P best = start;
    int bestDistance = 0;
    for (auto const& [cell, distance] : distances) {
        // Strictly greater: among equally far cells the first one met in the map's order is kept,
        // and a start with no way out remains the answer.
        if (distance > bestDistance) {
            best = {static_cast<short>(cell & 0xFFFF), static_cast<short>(cell >> 16)};
            bestDistance = distance;
        }
    }
    return best;
}

TEST(GenerationToolkit, FindFarthestPositionSettlesTiesAsTheHashMapDid) {
    // Open halls tie at every distance; carved mazes, wrapping or not, tie now and then.
    for (int16_t const size : {int16_t(9), int16_t(61), int16_t(161)}) {
        auto hall = picture(std::vector<std::string>(size, "#" + std::string(size - 2, '.') + "#"));
        // The picture closes only the left and right sides. The top and bottom rows must be walled
        // too, or the wrapping search would step from one to the other.
        for (short x = 0; x < size; ++x) hall->getTileXY(x, 0).background = hall->getTileXY(x, size - 1).background = bg::BRICKWALL;
        // A corner, the centre and a cell beside the right wall; for side 9 these are (1, 1), (4,
        // 4) and (7, 3).
        for (P const start : {P(1, 1), P(short(size / 2), short(size / 2)), P(short(size - 2), 3)})
            EXPECT_EQ(LevelGenerator::findFarthestPosition(*hall, start), farthestByHashMap(*hall, start)) << size;
        for (bool const wrapping : {false, true}) {
            for (uint64_t seed = 1; seed <= 6; ++seed) {
                auto maze = walls(size);
                // Must come before the carving, which reads it to decide whether a neighbour past
                // the edge is wrapped or skipped.
                maze->setWrapping(wrapping);
                globalRandom.seed(seed);
                LevelGenerator::carveMaze(*maze, {1, 1});
                // Run for 3 sizes, wrapping or not, and 6 seeds: 36 mazes in all.
                EXPECT_EQ(LevelGenerator::findFarthestPosition(*maze, {1, 1}), farthestByHashMap(*maze, {1, 1}))
                    << size << (wrapping ? " wrapping" : "") << " seed " << seed;
            }
        }
    }
}

TEST(GenerationToolkit, DeadEndsAreFloorCellsWithOneWayIn) {
    auto level = picture({"#######", "#.....#", "#.###.#", "#.#####", "#######", "#######", "#######"});
    // The floor kind has to match the dirt that picture() lays, since a cell of another floor kind
    // is no dead end.
    level->setTileKinds(bg::FLOOR_DIRT, bg::BRICKWALL);
    // (1, 3) is open only to the north. (5, 2) is open to the north and at the corner (4, 1), two
    // open cells in all, which is still allowed. The bend at (1, 1) has two open sides and is left
    // out.
    EXPECT_EQ(cellsOf(LevelGenerator::getDeadEnds(*level)), (std::set<std::pair<short, short>>{{1, 3}, {5, 2}}));
    // Another floor kind, a foreground or an item rules a cell out.
    level->getTileXY(1, 3).background = bg::FLOOR_HEWN;
    level->getTileXY(5, 2).foreground = fg::WEB;
    // Both changed cells must still count as open for their neighbours. If they did not, (1, 2)
    // and (5, 1) would have one way in each and become dead ends themselves.
    EXPECT_TRUE(LevelGenerator::getDeadEnds(*level).empty());
    level->getTileXY(1, 3).background = bg::FLOOR_DIRT;
    // (1, 3) has its floor back, so the item alone rules it out now; (5, 2) still holds the web.
    level->addItem({1, 3}, vorrak::testing::itemOfKind(ItemKind::CRYSTAL_BLUE));
    EXPECT_TRUE(LevelGenerator::getDeadEnds(*level).empty());
}

TEST(GenerationToolkit, FreePositionsArePlainFloorWithNothingOnIt) {
    auto level = picture({"####", "#..#", "#..#", "####"});
    level->getTileXY(1, 1).foreground = fg::TELEPORTER;    // a teleporter
    level->getTileXY(2, 1).background = bg::WATER;    // water
    EXPECT_EQ(cellsOf(LevelGenerator::getFreePositions(*level)), (std::set<std::pair<short, short>>{{1, 2}, {2, 2}}));
    level->addItem({2, 2}, vorrak::testing::itemOfKind(ItemKind::CRYSTAL_BLUE));
    EXPECT_EQ(cellsOf(LevelGenerator::getFreePositions(*level)), (std::set<std::pair<short, short>>{{1, 2}}));
}

TEST(GenerationToolkit, RandomDoorNeedsAWallAcrossOnePassage) {
    // A wall at (2, 2) between open cells east and west, walls north and south.
    auto level = picture({"#####", "#####", "#.#.#", "#####", "#####"});
    // Both kinds differ from those the picture lays, so the checks show that the door takes its
    // floor and its disguise from the level.
    level->setTileKinds(bg::FLOOR_COBBLESTONE, bg::BRICKWALL_2);
    std::set<uint8_t> kinds;
    // The rarest kind, the portcullis, has 5 rolls in 100, so 300 seeds are enough to meet it as
    // well.
    for (uint64_t seed = 0; seed < 300; ++seed) {
        globalRandom.seed(seed);
        // The wall is put back for each seed, since the last round left a door here. Bit 0x80 is a
        // marker that no door uses, there to show that the state is added to and not overwritten.
        level->getTileXY(2, 2) = Tile(bg::BRICKWALL, fg::EMPTY, 0x80, 0, 0);
        LevelGenerator::placeRandomDoor(*level, {2, 2});
        Tile const& door = level->getTileXY(2, 2);
        ASSERT_EQ(door.background, bg::FLOOR_COBBLESTONE);
        kinds.insert(door.foreground);
        EXPECT_EQ(door.state & 0x80, 0x80) << "other state bits are kept";
        // A secret door keeps in data1 the wall kind of its level.
        if (door.foreground == fg::SECRET_DOOR) { EXPECT_EQ(door.data1, bg::BRICKWALL_2); }
        // Hidden but not locked: of the two lowest bits only bit 0 is set.
        if (door.foreground == fg::SECRET_DOOR) { EXPECT_EQ(door.state & 3, 1); }
        if (door.foreground == fg::MAGIC_DOOR_CLOSED) { EXPECT_EQ(door.state & 2, 2); }
    }
    EXPECT_EQ(kinds, (std::set<uint8_t>{fg::CLOSED_DOOR, fg::SECRET_DOOR, fg::MAGIC_DOOR_CLOSED, fg::BOULDER,
                                        fg::PORTCULLIS_CLOSED}));

    // Open on one more side: no door.
    auto tee = picture({"#####", "##.##", "#.#.#", "#####", "#####"});
    LevelGenerator::placeRandomDoor(*tee, {2, 2});
    EXPECT_EQ(tee->getTileXY(2, 2), Tile(bg::BRICKWALL, fg::EMPTY));
    // Next to a boulder or a door: no door.
    auto byBoulder = picture({"#####", "#####", "#.#.#", "#####", "#####"});
    // The boulder changes only the foreground, so the cell to the east is still floor below it and
    // the refusal comes from the boulder itself.
    byBoulder->getTileXY(3, 2).foreground = fg::BOULDER;
    LevelGenerator::placeRandomDoor(*byBoulder, {2, 2});
    EXPECT_EQ(byBoulder->getTileXY(2, 2).foreground, fg::EMPTY);
    // On the border or on a walkable cell: nothing.
    auto open = picture({"#####", "#...#", "#...#", "#...#", "#####"});
    LevelGenerator::placeRandomDoor(*open, {2, 2});
    EXPECT_EQ(open->getTileXY(2, 2), Tile(bg::FLOOR_DIRT, fg::EMPTY));
}

TEST(GenerationToolkit, TheDoorsRollPicksItsKindAtEachBand) {
    // The one d100 the door draws, at both ends of each band: a seed whose
    // first roll is that value, then the door placed from the same seed.
    struct Band {
        // The bands are 1-5, 6-30, 31-50, 51-60, 61-90 and 91-100, which is 5 + 25 + 20 + 10 + 30
        // + 10 = 100 rolls. A closed door takes two of them, unlocked up to 60 and locked from 61.
        int roll;
        uint8_t foreground;
        uint8_t lowBits;  // state bits 0 (hidden) and 1 (locked)
    };
    auto level = picture({"#####", "#####", "#.#.#", "#####", "#####"});
    level->setTileKinds(bg::FLOOR_COBBLESTONE, bg::BRICKWALL_2);
    for (Band band : {Band{1, fg::PORTCULLIS_CLOSED, 0}, Band{5, fg::PORTCULLIS_CLOSED, 0},
                      Band{6, fg::SECRET_DOOR, 1}, Band{30, fg::SECRET_DOOR, 1}, Band{31, fg::BOULDER, 0},
                      Band{50, fg::BOULDER, 0}, Band{51, fg::CLOSED_DOOR, 0}, Band{60, fg::CLOSED_DOOR, 0},
                      Band{61, fg::CLOSED_DOOR, 2}, Band{90, fg::CLOSED_DOOR, 2}, Band{91, fg::MAGIC_DOOR_CLOSED, 2},
                      Band{100, fg::MAGIC_DOOR_CLOSED, 2}}) {
        std::optional<uint64_t> seed;
        // Tries seeds until the first roll has the wanted value and stops at the first hit. This
        // works only while that roll is the first number placeRandomDoor draws.
        for (uint64_t s = 1; s < 20000 && !seed; ++s) {
            globalRandom.seed(s);
            if (LevelGenerator::d100() == band.roll) seed = s;
        }
        ASSERT_TRUE(seed) << "no seed rolls " << band.roll;
        // The search has already used up the roll, so the seed is set again for the door to draw
        // it.
        globalRandom.seed(*seed);
        level->getTileXY(2, 2) = Tile(bg::BRICKWALL, fg::EMPTY, 0x80, 0, 0);
        LevelGenerator::placeRandomDoor(*level, {2, 2});
        Tile const& door = level->getTileXY(2, 2);
        EXPECT_EQ(door.foreground, band.foreground) << "roll " << band.roll;
        // The mask drops the marker bit 0x80 and leaves just the hidden and locked bits.
        EXPECT_EQ(door.state & 3, band.lowBits) << "roll " << band.roll;
    }
}

TEST(GenerationToolkit, EachPitKindJoinsJustPastItsDepth) {
    // Depth at and beside each bound: the kinds a thousand pits are drawn from.
    struct Case {
        // An int so that a failure prints the depth as a number; a uint8_t would be streamed as a
        // character. It is narrowed only when the level is made.
        int depth;
        std::set<uint8_t> kinds;
    };
    // Every kind but the lava pit, which is still missing at depth 50 and present at 51 in the
    // next test.
    std::set<uint8_t> const to50{fg::PIT_HOLE, fg::PIT_FLAMES_HIDDEN, fg::PIT_POISON_SPIKE_HIDDEN,
                                 fg::PIT_SPIKED_HIDDEN, fg::PIT_HELLFIRE_SPIKES_HIDDEN,
                                 fg::PIT_ARCANE_POOL_HIDDEN, fg::PIT_POISON_POOL_HIDDEN};
    for (Case const& c : {
             Case{10, {fg::PIT_HOLE}},
             Case{11, {fg::PIT_HOLE, fg::PIT_SPIKED_HIDDEN}},
             Case{13, {fg::PIT_HOLE, fg::PIT_SPIKED_HIDDEN}},
             Case{14, {fg::PIT_HOLE, fg::PIT_POISON_SPIKE_HIDDEN, fg::PIT_SPIKED_HIDDEN}},
             Case{16, {fg::PIT_HOLE, fg::PIT_POISON_SPIKE_HIDDEN, fg::PIT_SPIKED_HIDDEN}},
             Case{17, {fg::PIT_HOLE, fg::PIT_FLAMES_HIDDEN, fg::PIT_POISON_SPIKE_HIDDEN, fg::PIT_SPIKED_HIDDEN}},
             Case{19, {fg::PIT_HOLE, fg::PIT_FLAMES_HIDDEN, fg::PIT_POISON_SPIKE_HIDDEN, fg::PIT_SPIKED_HIDDEN}},
             Case{20, {fg::PIT_HOLE, fg::PIT_FLAMES_HIDDEN, fg::PIT_POISON_SPIKE_HIDDEN, fg::PIT_SPIKED_HIDDEN,
                    fg::PIT_POISON_POOL_HIDDEN}},
             Case{22, {fg::PIT_HOLE, fg::PIT_FLAMES_HIDDEN, fg::PIT_POISON_SPIKE_HIDDEN, fg::PIT_SPIKED_HIDDEN,
                    fg::PIT_POISON_POOL_HIDDEN}},
             Case{23, {fg::PIT_HOLE, fg::PIT_FLAMES_HIDDEN, fg::PIT_POISON_SPIKE_HIDDEN, fg::PIT_SPIKED_HIDDEN,
                    fg::PIT_ARCANE_POOL_HIDDEN, fg::PIT_POISON_POOL_HIDDEN}},
             Case{25, {fg::PIT_HOLE, fg::PIT_FLAMES_HIDDEN, fg::PIT_POISON_SPIKE_HIDDEN, fg::PIT_SPIKED_HIDDEN,
                    fg::PIT_ARCANE_POOL_HIDDEN, fg::PIT_POISON_POOL_HIDDEN}},
             Case{26, to50}, Case{50, to50}}) {
        globalRandom.seed(3);
        auto level = walls(34, static_cast<uint8_t>(c.depth));
        // 32 * 32 = 1024 cells for 1000 pits, so the stack does not run out and 24 cells stay
        // empty. The cells are walls, which does not matter here because only the foreground is
        // read.
        PositionStack cells;
        for (short x = 1; x < 33; ++x)
            for (short y = 1; y < 33; ++y) cells.push({x, y});
        LevelGenerator::placePits(*level, cells, 1000);
        std::set<uint8_t> kinds;
        for (short x = 1; x < 33; ++x)
            for (short y = 1; y < 33; ++y) kinds.insert(level->getTileXY(x, y).foreground);
        // The unused cells would otherwise add an empty foreground to the kinds.
        kinds.erase(fg::EMPTY);
        EXPECT_EQ(kinds, c.kinds) << "depth " << c.depth;
    }
}

TEST(GenerationToolkit, PitKindsGrowWithDepth) {
    // The two ends of the scale: depth 10, where only the plain hole exists, and depth 51, where
    // all eight kinds do.
    for (auto [depth, expected] :
         {std::pair{10, std::set<uint8_t>{fg::PIT_HOLE}},
          std::pair{51, std::set<uint8_t>{fg::PIT_HOLE, fg::PIT_FLAMES_HIDDEN, fg::PIT_POISON_SPIKE_HIDDEN,
                                          fg::PIT_SPIKED_HIDDEN, fg::PIT_HELLFIRE_SPIKES_HIDDEN, fg::PIT_LAVA_HIDDEN,
                                          fg::PIT_ARCANE_POOL_HIDDEN, fg::PIT_POISON_POOL_HIDDEN}}}) {
        globalRandom.seed(1);
        auto level = walls(30, static_cast<uint8_t>(depth));
        PositionStack cells;
        for (short x = 1; x < 29; ++x)
            for (short y = 1; y < 29; ++y) cells.push({x, y});
        LevelGenerator::placePits(*level, cells, 600);
        std::set<uint8_t> kinds;
        for (short x = 1; x < 29; ++x)
            for (short y = 1; y < 29; ++y) kinds.insert(level->getTileXY(x, y).foreground);
        kinds.erase(fg::EMPTY);  // cells left over
        EXPECT_EQ(kinds, expected) << "depth " << depth;
        // One cell is popped for each pit: 784 - 600 = 184 are left for whatever is placed next.
        EXPECT_EQ(cells.size(), 28u * 28u - 600u);
    }
    // At depth 10 no kind is drawn at all.
    auto level = walls(6, 10);
    // Two cells for five pits: placing has to stop when the stack is empty and not go on popping.
    PositionStack cells({{1, 1}, {2, 2}});
    globalRandom.seed(4);
    auto const before = globalRandom.state();
    LevelGenerator::placePits(*level, cells, 5);
    // With a single kind to choose from no number is drawn, so shallow levels keep their later
    // draws where they were.
    EXPECT_EQ(globalRandom.state(), before);
    EXPECT_TRUE(cells.empty());
}

TEST(GenerationToolkit, TeleportersComeInLinkedPairs) {
    auto level = walls(8);
    // The stack is popped from its end, so the list is used from right to left. Five cells give
    // two pairs, and the odd one stays behind because a teleporter needs a partner.
    PositionStack cells({{5, 6}, {1, 2}, {3, 4}, {6, 1}, {2, 2}});
    LevelGenerator::placeTeleporters(*level, 5, cells);
    // Popped (2,2)+(6,1), then (3,4)+(1,2); (5,6) stays.
    EXPECT_EQ(level->getTileXY(2, 2), Tile(bg::BRICKWALL, fg::TELEPORTER, 6, 1));
    EXPECT_EQ(level->getTileXY(6, 1), Tile(bg::BRICKWALL, fg::TELEPORTER, 2, 2));
    EXPECT_EQ(level->getTileXY(3, 4), Tile(bg::BRICKWALL, fg::TELEPORTER, 1, 2));
    EXPECT_EQ(level->getTileXY(1, 2), Tile(bg::BRICKWALL, fg::TELEPORTER, 3, 4));
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ(cells.getCells()[0], P(5, 6));
}

TEST(GenerationToolkit, PoppingAnEmptyStackWarnsAndGivesTheCorner) {
    // The capture has to exist before pop() is called, or the warning would pass unseen.
    LogCapture log;
    PositionStack stack;
    // (0, 0) is also a real cell, so a caller cannot tell this answer from a position that was on
    // the stack and has to test for empty beforehand.
    EXPECT_EQ(stack.pop(), P(0, 0));
    EXPECT_TRUE(log.contains(LogLevel::WARNING, "Trying to pop() an empty PositionStack!"));
}
