// The thieves' den (kind 10): a maze in its own stone with locked treasure
// vaults, many traps, pits and hidden treasures, loot in every dead end, and
// only thieves living in it. Both ends are portals back to an ordinary level.
#pragma once

#include <cstdint>

#include "world/level_generator.h"

namespace vorrak {

class ThievesDen : public LevelGenerator {
public:
    using LevelGenerator::generate;
    void generate(Level& level, LevelPopulator& populator) override;
    // One of the eleven thieves, uniformly, whatever the depth.
    std::optional<Creatures::MonsterID::Enum> randomMonster(uint8_t depth) override;
    void playMusic(Level const& level) override;
    uint8_t portalTileKind() override;

    // A 5 x 5 vault of treasure with its corner at `corner`; false (and nothing
    // changed) unless all its cells are still the den's wall.
    static bool placeVault(Level& level, Position2D<short> const& corner, LevelPopulator& populator);
};

}  // namespace vorrak
