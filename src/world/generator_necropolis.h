// The tombs (dungeon kind 3): two corridors cross the level at its middle, lined
// with dark walls and guarded by portcullises, with a pentagram where they meet;
// a maze of randomly varied tomb stone grows out from them. Portals lie in two
// dead ends, loot in the others; the lord of the undead waits on the open floor.
#pragma once

#include <cstdint>
#include <optional>

#include "world/level_generator.h"

namespace vorrak {

class Necropolis : public LevelGenerator {
public:
    using LevelGenerator::generate;
    void generate(Level& level, LevelPopulator& populator) override;
    // An undead monster of level 1 up to the depth.
    std::optional<Creatures::MonsterID::Enum> randomMonster(uint8_t depth) override;
    void playMusic(Level const& level) override;
    uint8_t portalTileKind() override;
};

}  // namespace vorrak
