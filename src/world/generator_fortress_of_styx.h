// The fortress of Styx (kind 13): a dim fortress split by a river of lava, a
// maze on each side, one road across on cobbled bridges guarded by a hell
// knight and closed by a boss door, portcullises onto the lava, gold keys in
// the western dead ends, treasure, bones, altars, crystals, pits and demons.
#pragma once

#include <cstdint>
#include <optional>

#include "world/level_generator.h"

namespace vorrak {

class FortressOfStyx : public LevelGenerator {
public:
    using LevelGenerator::generate;
    void generate(Level& level, LevelPopulator& populator) override;
    std::optional<Creatures::MonsterID::Enum> randomMonster(uint8_t depth) override;
    void playMusic(Level const& level) override;
    uint8_t portalTileKind() override;

    // Closed portcullises in the two wall lines beside the river, where a maze
    // passage reaches the line, never near the road.
    static void placePortcullises(Level& level, int width);
    // Three gold keys in western dead ends, one object in every other one.
    static void placeDeadEndTreasures(Level& level, LevelPopulator& populator);
};

}  // namespace vorrak
