// The lava cavern (kind 5): a maze of red rock in warm light, cut in two by a
// river of lava with mesh bridges, full of flames and pits, with an altar of
// each kind, crystals, dead-end loot, fire creatures and the lord of fire.
// The entrance lies in the upper left, the exit on the bottom row to the right.
#pragma once

#include <cstdint>

#include "world/level_generator.h"

namespace vorrak {

class LavaCavern : public LevelGenerator {
public:
    using LevelGenerator::generate;
    void generate(Level& level, LevelPopulator& populator) override;
    // A fire creature of level up to the depth.
    std::optional<Creatures::MonsterID::Enum> randomMonster(uint8_t depth) override;
    void playMusic(Level const& level) override;
    uint8_t portalTileKind() override;
};

}  // namespace vorrak
