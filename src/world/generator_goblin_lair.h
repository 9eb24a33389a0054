// The goblin lair (kind 9): a dark maze of lair tunnels in four shades of wall
// and floor, with doors, traps, dripping water, pits and goblinoids, loot in
// every dead end and the goblin king's throne room in its centre.
#pragma once

#include <cstdint>
#include <optional>

#include "world/level_generator.h"

namespace vorrak {

class GoblinLair : public LevelGenerator {
public:
    using LevelGenerator::generate;
    void generate(Level& level, LevelPopulator& populator) override;
    std::optional<Creatures::MonsterID::Enum> randomMonster(uint8_t depth) override;
    void playMusic(Level const& level) override;
    uint8_t portalTileKind() override;

    // The 7 x 7 throne room around the level's centre, its chest, the king and
    // his two champions.
    static void buildThroneRoom(Level& level, LevelPopulator& populator);
};

}  // namespace vorrak
