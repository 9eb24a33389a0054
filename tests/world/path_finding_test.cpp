// Path finding: the examples of open floor, walls, unreachable goals, wrapping
// levels, and random mazes checked against a breadth-first reachability test.
#include <gtest/gtest.h>

#include <deque>

#include "engine/random.h"
#include "level_support.h"
#include "world/dungeon_kind.h"
#include "world/level.h"
#include "world/tile_rules.h"

namespace bg = vorrak::level::tiles::bg;

using Path = std::vector<Position2D<short>>;

namespace {

// Every step moves to a four-neighbour (over the seam when the level wraps),
// onto a walkable tile, and the last step is the goal.
void expectValidRoute(Level const& level, Position2D<short> start, Position2D<short> goal, Path const& path) {
    Position2D<short> at = start;
    for (auto const& step : path) {
        int dx = std::abs(step.x - at.x);
        int dy = std::abs(step.y - at.y);
        if (dx == level.getSize() - 1) dx = 1;
        if (dy == level.getSize() - 1) dy = 1;
        ASSERT_EQ(dx + dy, 1) << "(" << at.x << "," << at.y << ") -> (" << step.x << "," << step.y << ")";
        ASSERT_TRUE(level.getTileConst(step).isWalkable());
        at = step;
    }
    ASSERT_EQ(at, goal);
}

bool reachable(Level const& level, Position2D<short> start, Position2D<short> goal) {
    std::vector<std::vector<bool>> seen(level.getSize(), std::vector<bool>(level.getSize()));
    std::deque<Position2D<short>> open{start};
    seen[start.x][start.y] = true;
    while (!open.empty()) {
        auto c = open.front();
        open.pop_front();
        if (c == goal) return true;
        for (auto n : {Position2D<short>{level.wrap(c.x - 1), c.y}, Position2D<short>{level.wrap(c.x + 1), c.y},
                       Position2D<short>{c.x, level.wrap(c.y - 1)}, Position2D<short>{c.x, level.wrap(c.y + 1)}}) {
            if (seen[n.x][n.y] || level.getTileConst(n).isBlocking()) continue;
            seen[n.x][n.y] = true;
            open.push_back(n);
        }
    }
    return false;
}

}  // namespace

class PathFinding : public ::testing::Test {
protected:
    void SetUp() override { vorrak::testing::loadTileKinds(); }
};

TEST_F(PathFinding, OpenFloorGoesStraightToTheGoal) {
    auto level = vorrak::testing::ringedLevel(12);
    struct Case {
        Position2D<short> start, goal;
        Path expected;
    };
    Case const cases[] = {
        {{5, 5}, {7, 5}, {{6, 5}, {7, 5}}},
        {{5, 5}, {5, 7}, {{5, 6}, {5, 7}}},
        {{5, 5}, {5, 5}, {}},
        {{5, 5}, {3, 5}, {{4, 5}, {3, 5}}},
    };
    for (Case const& c : cases) {
        Path path;
        EXPECT_TRUE(level->findPath(c.start, c.goal, path));
        EXPECT_EQ(path, c.expected);
    }
}

TEST_F(PathFinding, RefusedGoalsLeaveThePathUntouched) {
    auto level = vorrak::testing::ringedLevel(12);
    level->getTileXY(8, 8).background = bg::BRICKWALL;
    // A walled-off pocket around (3, 8).
    for (auto p : {Position2D<short>{2, 8}, {4, 8}, {3, 7}, {3, 9}}) level->getTile(p).background = bg::BRICKWALL;
    struct Case {
        char const* name;
        Position2D<short> goal;
    };
    for (Case c : {Case{"outside", {-3, 40}}, Case{"wall", {8, 8}}, Case{"walled off", {3, 8}}}) {
        Path path{{1, 1}};
        EXPECT_FALSE(level->findPath({5, 5}, c.goal, path)) << c.name;
        EXPECT_EQ(path, (Path{{1, 1}})) << c.name;
    }
    // The outer ring is refused by its place alone: here it is floor on a
    // wrapping level, open all round, which a search would reach.
    Level open(1, vorrak::dungeon::MAZEHOLD, 12, 1);
    open.setWrapping(true);
    for (Case c : {Case{"west ring", {0, 5}}, Case{"east ring", {11, 5}}, Case{"north ring", {5, 0}},
                   Case{"south ring", {5, 11}}}) {
        ASSERT_TRUE(open.getTile(c.goal).isWalkable()) << c.name;
        Path path{{1, 1}};
        EXPECT_FALSE(open.findPath({1, 1}, c.goal, path)) << c.name;
        EXPECT_EQ(path, (Path{{1, 1}})) << c.name;
    }
}

TEST_F(PathFinding, WrappingLevelsRouteOverTheSeam) {
    // Size 20, wrapping, open everywhere: from (1, 5) to (18, 5) the short way
    // runs over the edge through (0, 5) and (19, 5).
    Level level(1, vorrak::dungeon::MAZEHOLD, 20, 1);
    level.setWrapping(true);
    Path path;
    ASSERT_TRUE(level.findPath({1, 5}, {18, 5}, path));
    EXPECT_EQ(path, (Path{{0, 5}, {19, 5}, {18, 5}}));

    // Not wrapping, open outer ring: neighbours still wrap, but the estimate does
    // not, so the route goes the long way across the level.
    level.setWrapping(false);
    path.clear();
    ASSERT_TRUE(level.findPath({1, 5}, {18, 5}, path));
    EXPECT_EQ(path.size(), 17u);
    EXPECT_EQ(path.front(), Position2D<short>(2, 5));

    // A solid outer ring: no route ever crosses the edge.
    auto ringed = vorrak::testing::ringedLevel(20, true);
    path.clear();
    ASSERT_TRUE(ringed->findPath({1, 5}, {18, 5}, path));
    expectValidRoute(*ringed, {1, 5}, {18, 5}, path);
    for (auto const& step : path) EXPECT_TRUE(ringed->isInBounds(step));
}

TEST_F(PathFinding, RandomMazesAgreeWithReachability) {
    globalRandom.seed(2024);
    int found = 0;
    for (int round = 0; round < 60; ++round) {
        bool const wraps = round % 3 == 0;
        auto level = vorrak::testing::ringedLevel(31, false);
        level->setWrapping(wraps);
        for (int x = 0; x < 31; ++x) {
            for (int y = 0; y < 31; ++y) {
                bool edge = x == 0 || y == 0 || x == 30 || y == 30;
                bool wall = globalRandom.uniformInt(0, 99) < 35;
                if (!edge || wraps) level->getTileXY(x, y).background = wall ? bg::BRICKWALL : bg::FLOOR_DIRT;
            }
        }
        Position2D<short> start{short(globalRandom.uniformInt(1, 29)), short(globalRandom.uniformInt(1, 29))};
        Position2D<short> goal{short(globalRandom.uniformInt(1, 29)), short(globalRandom.uniformInt(1, 29))};
        level->getTile(start).background = bg::FLOOR_DIRT;
        level->getTile(goal).background = bg::FLOOR_DIRT;
        Path path;
        bool const routed = level->findPath(start, goal, path);
        ASSERT_EQ(routed, reachable(*level, start, goal)) << "round " << round;
        if (routed) {
            ++found;
            expectValidRoute(*level, start, goal, path);
        }
    }
    EXPECT_GT(found, 10);
}

TEST_F(PathFinding, TheEstimateWrapsOnlyADifferenceAboveHalfTheSize) {
    // Size 20, wrapping, open everywhere: a difference of 11 counts as 9, so from
    // (3, 5) to (13, 5) the step west (estimate 9) is taken before the step east
    // (9 as well, pushed later); unwrapped, the step west would rank at 11.
    Level level(1, vorrak::dungeon::MAZEHOLD, 20, 1);
    level.setWrapping(true);
    struct Case {
        Position2D<short> start, goal, first;
    };
    for (Case const& c : {Case{{3, 5}, {13, 5}, {2, 5}}, Case{{5, 3}, {5, 13}, {5, 2}}}) {
        SCOPED_TRACE(testing::Message() << "(" << c.start.x << "," << c.start.y << ")");
        Path path;
        ASSERT_TRUE(level.findPath(c.start, c.goal, path));
        expectValidRoute(level, c.start, c.goal, path);
        EXPECT_EQ(path.size(), 10u);
        EXPECT_EQ(path.front(), c.first);
    }
}
