// The hall of illusions (dungeon kind 6): a dim maze of narrow passages that
// wraps at its edges, with illusionary walls that look like the rock standing
// in passages and filling thin walls, teleporter pairs, a pentagram, scrolls
// and coins, and monsters from a fixed list of illusionists and spirits.
#pragma once

#include <cstdint>
#include <optional>

#include "world/level_generator.h"

namespace vorrak {

class HallOfIllusions : public LevelGenerator {
public:
    using LevelGenerator::generate;
    void generate(Level& level, LevelPopulator& populator) override;
    // One of the nine monsters of the hall, whatever the depth.
    std::optional<Creatures::MonsterID::Enum> randomMonster(uint8_t depth) override;
    void playMusic(Level const& level) override;
    uint8_t portalTileKind() override;

    // Makes the cell a closed illusionary wall: floor underneath, drawn as the
    // level's wall until found.
    static void makeIllusionaryWall(Level& level, Position2D<short> const& cell);
    // Carves the wrapping passage maze from start.
    static void carvePassages(Level& level, Position2D<short> const& start);
};

}  // namespace vorrak
