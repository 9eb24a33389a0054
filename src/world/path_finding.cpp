// Level::findPath: a greedy best-first search over the four neighbours. The
// open set is ordered by the estimated distance to the goal alone, so the route
// is a route, not necessarily a shortest one; ties fall by place in the heap,
// which the standard heap operations settle the same way every time.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "engine/log.h"
#include "world/level.h"

namespace {
struct OpenEntry {
    Position2D<short> position;
    short distance;
};
}  // namespace

bool Level::findPath(Position2D<short> const& start, Position2D<short> const& goal,
                     std::vector<Position2D<short>>& path) const {
    if (!isInBounds(goal)) return false;
    if (tiles[goal.x][goal.y].isBlocking()) return false;
    if (!isInGrid(start.x, start.y)) {
        writeLogf(LogLevel::WARNING, "Path search from outside the level: ({}, {})", start.x, start.y);
        return false;
    }

    short const half = static_cast<short>(size / 2);
    auto distance = [&](Position2D<short> const& p) {
        auto dx = static_cast<short>(std::abs(p.x - goal.x));
        auto dy = static_cast<short>(std::abs(p.y - goal.y));
        if (wrapping) {
            if (dx > half) dx = static_cast<short>(size - dx);
            if (dy > half) dy = static_cast<short>(size - dy);
        }
        return static_cast<short>(dx + dy);
    };
    // The heap's top is the smallest distance.
    auto ranksBelow = [](OpenEntry const& a, OpenEntry const& b) { return a.distance > b.distance; };

    // Every position is a grid cell (the start is checked, neighbours are
    // wrapped), so flat arrays stand in for the visited set and the
    // predecessor map.
    auto const cells = static_cast<size_t>(size) * static_cast<size_t>(size);
    auto index = [&](Position2D<short> const& p) { return static_cast<size_t>(p.x) * size + p.y; };
    std::vector<uint8_t> visited(cells, 0);
    std::vector<int32_t> predecessor(cells, -1);

    std::vector<OpenEntry> open;
    open.push_back({start, distance(start)});
    visited[index(start)] = 1;

    while (!open.empty()) {
        std::pop_heap(open.begin(), open.end(), ranksBelow);
        Position2D<short> const current = open.back().position;
        open.pop_back();

        if (current == goal) {
            std::vector<Position2D<short>> route;
            for (int32_t at = static_cast<int32_t>(index(current)); predecessor[at] >= 0; at = predecessor[at]) {
                route.push_back({static_cast<short>(at / size), static_cast<short>(at % size)});
            }
            path.insert(path.end(), route.rbegin(), route.rend());
            return true;
        }

        Position2D<short> const neighbours[4] = {{wrap(current.x - 1), current.y},
                                                 {wrap(current.x + 1), current.y},
                                                 {current.x, wrap(current.y - 1)},
                                                 {current.x, wrap(current.y + 1)}};
        for (Position2D<short> const& next : neighbours) {
            // The other coordinate of a neighbour is the current one's, already a grid cell.
            size_t const at = index(next);
            if (visited[at]) continue;
            visited[at] = 1;
            if (tiles[next.x][next.y].isBlocking()) continue;
            predecessor[at] = static_cast<int32_t>(index(current));
            open.push_back({next, distance(next)});
            std::push_heap(open.begin(), open.end(), ranksBelow);
        }
    }
    return false;
}
