// The generator of the ordinary levels between the special dungeons (kind 0):
// a maze in the world's floor and wall kinds with stairs up at the entrance and
// the way on at its farthest cell, filled with rooms, loot, doors, traps,
// hazards and monsters. It also picks the world's floor and wall kinds.
#pragma once

#include <cstdint>

#include "world/level_generator.h"

namespace vorrak {

class Mazehold : public LevelGenerator {
public:
    using LevelGenerator::generate;
    void generate(Level& level, LevelPopulator& populator) override;
    uint8_t portalTileKind() override;

    // One of the 19 wall kinds, uniformly (never 73).
    static uint8_t randomWallKind();
    // One of the 20 floor kinds 14-33, uniformly.
    static uint8_t randomFloorKind();
    // Loot and doors at one dead end; nothing when the cell has a foreground.
    static void decorateDeadEnd(Level& level, Position2D<short> const& cell, LevelPopulator& populator);
    // An underground lake: a band of water across the level, a third of its side
    // wide, that never covers the entrance's or the exit's line.
    static void placeWaterBand(Level& level, LevelPopulator& populator);
};

}  // namespace vorrak
