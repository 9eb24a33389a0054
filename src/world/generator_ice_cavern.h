// The ice cavern (kind 4): a maze in ice walls on snow under a dim blue light,
// some thin walls turned into breakable ice blocks and many more blocks in the
// open, treasure in the dead ends, an altar of each kind, bones, crystals and
// holes, and cold-dwelling monsters whatever the depth.
#pragma once

#include <cstdint>

#include "world/level_generator.h"

namespace vorrak {

class IceCavern : public LevelGenerator {
public:
    using LevelGenerator::generate;
    void generate(Level& level, LevelPopulator& populator) override;
    // One of the ten cold-dwelling kinds, uniformly, whatever the depth.
    std::optional<Creatures::MonsterID::Enum> randomMonster(uint8_t depth) override;
    void playMusic(Level const& level) override;
    uint8_t portalTileKind() override;
};

}  // namespace vorrak
