// The main menu's maze, stepped by hand with fixed seeds: what a finished maze
// looks like, the finishing steps and their pauses, and grids too small for
// twenty monsters.
#include <gtest/gtest.h>

#include <deque>
#include <set>
#include <utility>

#include "creatures/monster_profile.h"
#include "engine/position.h"
#include "screens/menu_background.h"
#include "world/tile_kind.h"

using vorrak::screens::MenuBackground;
using std::chrono::milliseconds;

namespace {

class MenuBackgroundTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        TileKind::initializeTiles();
        vorrak::Creatures::initializeMonsters();  // the maze draws its monsters from the table
    }

    // Steps until the digging is over; returns the number of steps.
    static int digOut(MenuBackground& maze) {
        int steps = 0;
        while (maze.isDigging()) {
            maze.step();
            if (++steps > 100000) ADD_FAILURE() << "the digging never ends";
            if (steps > 100000) break;
        }
        return steps;
    }

    static bool isFloor(MenuBackground const& maze, int x, int y) {
        return maze.getCell(x, y).background == MenuBackground::floorKind;
    }
};

TEST_F(MenuBackgroundTest, AFinishedMazeIsOneCorridorSystemInsideAWallRing) {
    for (uint64_t seed : {1u, 2u, 77u, 12345u}) {
        MenuBackground maze(800, 600, seed);
        ASSERT_EQ(maze.getColumns(), 13);
        ASSERT_EQ(maze.getRows(), 10);
        maze.reset();
        digOut(maze);

        int floors = 0;
        for (int x = 0; x < 13; ++x) {
            for (int y = 0; y < 10; ++y) {
                Tile const cell = maze.getCell(x, y);
                EXPECT_TRUE(cell.background == MenuBackground::wallKind || cell.background == MenuBackground::floorKind);
                bool const ring = x == 0 || y == 0 || x == 12 || y == 9;
                if (ring) {
                    EXPECT_EQ(cell.background, MenuBackground::wallKind) << x << "," << y << " seed " << seed;
                }
                if (!isFloor(maze, x, y)) continue;
                ++floors;
            }
        }
        EXPECT_GT(floors, 20) << seed;

        // Corridors never touch: two floor cells meeting at a corner share a
        // floor neighbour, the bend of the one corridor that joins them.
        for (int x = 0; x + 1 < 13; ++x) {
            for (int y = 0; y + 1 < 10; ++y) {
                bool const a = isFloor(maze, x, y), b = isFloor(maze, x + 1, y);
                bool const c = isFloor(maze, x, y + 1), d = isFloor(maze, x + 1, y + 1);
                EXPECT_FALSE(a && d && !b && !c) << x << "," << y << " seed " << seed;
                EXPECT_FALSE(b && c && !a && !d) << x << "," << y << " seed " << seed;
            }
        }

        // Every dug cell is reached from the start along the corridors.
        auto const start = maze.getStartCell();
        ASSERT_TRUE(isFloor(maze, start.x, start.y));
        std::set<std::pair<int, int>> reached{{start.x, start.y}};
        std::deque<std::pair<int, int>> open{{start.x, start.y}};
        while (!open.empty()) {
            auto [x, y] = open.front();
            open.pop_front();
            for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                int const nx = x + dx;
                int const ny = y + dy;
                if (nx < 0 || ny < 0 || nx >= 13 || ny >= 10 || !isFloor(maze, nx, ny)) continue;
                if (reached.insert({nx, ny}).second) open.emplace_back(nx, ny);
            }
        }
        EXPECT_EQ(static_cast<int>(reached.size()), floors) << seed;
    }
}

TEST_F(MenuBackgroundTest, TheSameSeedDigsTheSameMaze) {
    MenuBackground first(1024, 768, 99);
    MenuBackground second(1024, 768, 99);
    first.reset();
    second.reset();
    digOut(first);
    digOut(second);
    for (int x = 0; x < first.getColumns(); ++x) {
        for (int y = 0; y < first.getRows(); ++y) EXPECT_EQ(first.getCell(x, y), second.getCell(x, y));
    }
}

TEST_F(MenuBackgroundTest, StairsThenTwentyMonstersThenANewMaze) {
    MenuBackground maze(800, 600, 5);
    maze.reset();
    digOut(maze);
    auto const start = maze.getStartCell();

    EXPECT_EQ(maze.step(), milliseconds(500));
    EXPECT_EQ(maze.getCell(start.x, start.y).foreground, MenuBackground::stairsUpKind);

    // The pause comes before the down stairs, then a short one after them.
    EXPECT_EQ(maze.step(), milliseconds(500));
    EXPECT_EQ(maze.step(), milliseconds(100));
    std::pair<int, int> expected{0, 0};
    int best = 0;
    for (int x = 0; x < maze.getColumns(); ++x) {
        for (int y = 0; y < maze.getRows(); ++y) {
            if (!maze.isOpenCell({short(x), short(y)}) || maze.getDistance(x, y) <= best) continue;
            best = maze.getDistance(x, y);
            expected = {x, y};
        }
    }
    ASSERT_GT(best, 0);
    EXPECT_EQ(maze.getCell(expected.first, expected.second).foreground, MenuBackground::stairsDownKind);

    for (int monster = 1; monster <= 20; ++monster) {
        EXPECT_EQ(maze.step(), milliseconds(monster == 20 ? 4000 : 500)) << monster;
        EXPECT_EQ(maze.getMonsterCount(), monster);
    }
    int shown = 0;
    for (int x = 0; x < maze.getColumns(); ++x) {
        for (int y = 0; y < maze.getRows(); ++y) {
            if (!maze.getMonster(x, y)) continue;
            ++shown;
            EXPECT_TRUE(maze.isOpenCell({short(x), short(y)})) << x << "," << y;
        }
    }
    EXPECT_EQ(shown, 20);

    EXPECT_EQ(maze.step(), milliseconds(200));
    EXPECT_EQ(maze.getMonsterCount(), 0);
    EXPECT_TRUE(maze.isDigging());
    EXPECT_EQ(maze.getCell(0, 0).background, MenuBackground::wallKind);
    EXPECT_FALSE(maze.getMonster(expected.first, expected.second));
}

// A grid with fewer than twenty free open cells ends its maze when they run out
// instead of searching for ever; grids of one or two cells never write outside.
TEST_F(MenuBackgroundTest, SmallGridsEndTheirMazeWhenNoCellIsFree) {
    for (auto [w, h] : {std::pair{64, 64}, {128, 128}, {192, 192}, {256, 192}, {64, 700}, {700, 100}}) {
        MenuBackground maze(w, h, 3);
        maze.reset();
        bool renewed = false;
        for (int step = 0; step < 10000 && !renewed; ++step) {
            milliseconds const pause = maze.step();
            renewed = pause == milliseconds(200);
        }
        EXPECT_TRUE(renewed) << w << "x" << h;
    }
    // Two cells across (or down): the digging starts at the second cell, which it opens.
    for (auto [w, h] : {std::pair{128, 128}, {700, 100}, {100, 700}}) {
        MenuBackground maze(w, h, 3);
        maze.reset();
        Position2D<short> const start = maze.getStartCell();
        EXPECT_TRUE(start.x >= 1 && start.x < maze.getColumns() && start.y >= 1 && start.y < maze.getRows())
            << w << "x" << h << ": " << start.x << "," << start.y;
        maze.step();
        EXPECT_TRUE(maze.isOpenCell(start)) << w << "x" << h;
    }
    // 3 x 3 cells: one interior cell, dug, then taken by the first monster.
    MenuBackground tiny(192, 192, 11);
    tiny.reset();
    digOut(tiny);
    EXPECT_TRUE(tiny.isOpenCell({1, 1}));
    tiny.step();  // up stairs
    tiny.step();  // the pause before the down stairs
    tiny.step();  // down stairs
    EXPECT_EQ(tiny.step(), milliseconds(500));
    EXPECT_TRUE(tiny.getMonster(1, 1));
    EXPECT_EQ(tiny.step(), milliseconds(4000));  // no free cell left: the maze ends
    EXPECT_EQ(tiny.step(), milliseconds(200));
}

}  // namespace
