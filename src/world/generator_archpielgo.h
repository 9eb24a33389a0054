// The islands (dungeon kind 1): open sea that wraps at its edges, dotted with
// small grassy islands on a coarse grid. Islands carry bushes, huts, campfires,
// rock piles, bones, coins and chests; more treasure lies in the water and sea
// monsters lurk in it. The portals stand on two island tiles far apart.
#pragma once

#include <cstdint>

#include "world/level_generator.h"

namespace vorrak {

class Archpielgo : public LevelGenerator {
public:
    using LevelGenerator::generate;
    void generate(Level& level, LevelPopulator& populator) override;
    void playMusic(Level const& level) override;
    uint8_t portalTileKind() override;

    // The bare island grass tile farthest from the entrance on the wrapping
    // grid (the first in x-then-y order on a tie) among those that can be
    // walked to; the entrance itself when there is none.
    static Position2D<short> farthestIslandTile(Level const& level, Position2D<short> const& entrance);
};

}  // namespace vorrak
