// The grand library (kind 14): a wrapping map of thin, broken walls drawn from
// a maze at double scale, bookcases against the walls and in the open, wisp
// lights, teleporters, rune traps, an altar of each kind, lore books, crystals
// and many scrolls, kept by spellcasters and golems whatever the depth.
#pragma once

#include <cstdint>

#include "world/level_generator.h"

namespace vorrak {

class GrandLibrary : public LevelGenerator {
public:
    using LevelGenerator::generate;
    void generate(Level& level, LevelPopulator& populator) override;
    // One of the seventeen keepers of the library, uniformly, whatever the depth.
    std::optional<Creatures::MonsterID::Enum> randomMonster(uint8_t depth) override;
    void playMusic(Level const& level) override;
    uint8_t portalTileKind() override;
};

}  // namespace vorrak
