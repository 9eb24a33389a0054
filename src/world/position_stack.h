// The last-in-first-out list of cells from which generators and room layouts
// hand out places: lists of free cells and dead ends are made shuffled, and
// every taker pops from the top.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/position.h"

class PositionStack {
public:
    PositionStack() = default;
    explicit PositionStack(std::vector<Position2D<short>> cells) : cells(std::move(cells)) {}

    void push(Position2D<short> const& p) { cells.push_back(p); }
    // The top, removed. An empty stack logs a warning and gives (0, 0): callers
    // test for emptiness first, so this only shows a fault.
    Position2D<short> pop();
    bool empty() const { return cells.empty(); }
    size_t size() const { return cells.size(); }
    // Bottom first, top last.
    std::vector<Position2D<short>> const& getCells() const { return cells; }

private:
    std::vector<Position2D<short>> cells;
};
