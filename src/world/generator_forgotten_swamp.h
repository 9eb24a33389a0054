// The forgotten swamp (kind 8): a bright, wrapping thicket of swamp trees with
// winding paths grown through it, pools of swamp water and drifting poison,
// bones, mushrooms, pits and a crowd of swamp creatures.
#pragma once

#include <cstdint>
#include <optional>

#include "world/level_generator.h"

namespace vorrak {

class ForgottenSwamp : public LevelGenerator {
public:
    using LevelGenerator::generate;
    void generate(Level& level, LevelPopulator& populator) override;
    // One of the swamp's 24 creatures, whatever the depth.
    std::optional<Creatures::MonsterID::Enum> randomMonster(uint8_t depth) override;
    void playMusic(Level const& level) override;
    uint8_t portalTileKind() override;

    // Grows the paths out of the trees from the level's entrance (a randomised
    // growing tree that never joins two passages).
    static void carvePaths(Level& level);
};

}  // namespace vorrak
