// The spider hive (dungeon kind 11): a dark brick maze over dirt with the spider
// queen and her brood, cobwebs, bones without lurkers, treasure in the dead ends
// and only secret doors where an ordinary door would stand.
#pragma once

#include <cstdint>
#include <optional>

#include "world/level_generator.h"

namespace vorrak {

class SpiderHive : public LevelGenerator {
public:
    using LevelGenerator::generate;
    void generate(Level& level, LevelPopulator& populator) override;
    // A spider of level 0 up to the depth, but up to at least level 5.
    std::optional<Creatures::MonsterID::Enum> randomMonster(uint8_t depth) override;
    void playMusic(Level const& level) override;
    uint8_t portalTileKind() override;

    // Loot on every dead end of the level, one roll each.
    static void fillDeadEnds(Level& level, LevelPopulator& populator);
};

}  // namespace vorrak
