// The mystic forest (kind 7): a bright, wrapping thicket of small trees on
// grass, set with rows of large trees, through which winding paths are
// cleared; loot and obstacles in its dead ends, mushrooms and herbs along the
// paths and many forest creatures.
#pragma once

#include <cstdint>
#include <optional>

#include "world/level_generator.h"

namespace vorrak {

class MysticForest : public LevelGenerator {
public:
    using LevelGenerator::generate;
    void generate(Level& level, LevelPopulator& populator) override;
    // One of the forest's 22 creatures, whatever the depth.
    std::optional<Creatures::MonsterID::Enum> randomMonster(uint8_t depth) override;
    void playMusic(Level const& level) override;
    uint8_t portalTileKind() override;

    // Rows of single large trees and groups of three in the thicket.
    static void plantGroves(Level& level);
    // Clears the paths out of the small trees from the level's entrance (a
    // randomised depth-first growing tree that never joins two passages).
    static void clearPaths(Level& level);
};

}  // namespace vorrak
