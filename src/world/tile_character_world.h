// The tile side of what a character's step asks of the world: entering and
// leaving tiles, traps and tile effects, answered by the tiles of the
// character's level. The running game's world derives from it and adds the
// light map, level changes and the rest of what a world answers.
#pragma once

#include "creatures/character_world.h"

namespace vorrak::level {

class TileCharacterWorld : public Creatures::CharacterWorld {
public:
    bool tryEnterTile(Creatures::PlayableCharacter& character, Position2D<short> const& target) override;
    bool tryLeaveTile(Creatures::PlayableCharacter& character) override;
    void triggerTraps(Creatures::PlayableCharacter& character, Position2D<short> const& position) override;
    void applyTileEffects(Creatures::PlayableCharacter& character, uint16_t levelId,
                          Position2D<short> const& position) override;
};

}  // namespace vorrak::level
