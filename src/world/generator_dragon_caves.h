// The dragon caves (dungeon kind 12): a grey stone maze of at least 30 tiles a
// side with sealed five-by-five vaults of dragon stone, each holding a dragon on
// a green chest with its hoard around it and opened to the maze by a few
// portcullises. Dragons roam the maze; pits, hidden treasures and loot in the
// dead ends lie on its floor.
#pragma once

#include <cstdint>
#include <optional>

#include "world/level_generator.h"

namespace vorrak {

class DragonCaves : public LevelGenerator {
public:
    using LevelGenerator::generate;
    void generate(Level& level, LevelPopulator& populator) override;
    // A dragon of level 0 up to the depth.
    std::optional<Creatures::MonsterID::Enum> randomMonster(uint8_t depth) override;
    void playMusic(Level const& level) override;
    // The thieves' den portal: the tiles have no portal of the dragon caves.
    uint8_t portalTileKind() override;

    // A sealed vault with its upper-left corner at `corner`, when all of its
    // 5 x 5 cells are untouched rock; false (and nothing changed) otherwise.
    static bool placeDragonVault(Level& level, Position2D<short> const& corner, LevelPopulator& populator);
    // One cell of a dragon's hoard.
    static void fillHoardCell(Level& level, Position2D<short> const& cell, LevelPopulator& populator);
};

}  // namespace vorrak
