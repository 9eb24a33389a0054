// The desert (kind 2): an open expanse of sand under white light that wraps
// around at its edges, with palm groves and cacti as its only obstacles, bones
// lying about, and desert beasts whatever the depth. No items, chests, traps
// or dead ends.
#pragma once

#include <cstdint>

#include "world/level_generator.h"

namespace vorrak {

class Desert : public LevelGenerator {
public:
    using LevelGenerator::generate;
    void generate(Level& level, LevelPopulator& populator) override;
    // One of the fourteen desert beasts, uniformly, whatever the depth.
    std::optional<Creatures::MonsterID::Enum> randomMonster(uint8_t depth) override;
    void playMusic(Level const& level) override;
    uint8_t portalTileKind() override;

    // size / 3 palm groves of 2 x 2 tiles on empty ground.
    static void placePalms(Level& level);
};

}  // namespace vorrak
