// The demi-plane (kind 15): a small, very dark pocket dimension, a ragged
// diamond of floor in a wrapping 30 x 30 grid, at times with a hidden room in
// its centre, holding crystals, chests, treasure and coins, groups of hazards
// and sometimes demons. One portal is both its entrance and its exit.
#pragma once

#include <cstdint>
#include <optional>

#include "world/level_generator.h"

namespace vorrak {

class DemiPlane : public LevelGenerator {
public:
    using LevelGenerator::generate;
    void generate(Level& level, LevelPopulator& populator) override;
    std::optional<Creatures::MonsterID::Enum> randomMonster(uint8_t depth) override;
    void playMusic(Level const& level) override;
    uint8_t portalTileKind() override;
};

}  // namespace vorrak
