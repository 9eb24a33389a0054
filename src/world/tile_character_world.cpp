#include "world/tile_character_world.h"

#include "creatures/playable_character.h"
#include "world/level.h"

namespace vorrak::level {

namespace {
// The tile at a position of the character's level, or null when the character
// is on no level or the position lies outside the grid.
Tile* tileAt(Creatures::PlayableCharacter& character, Position2D<short> const& position) {
    Level* level = character.getCurrentLevel();
    if (!level || !level->isInGrid(position.x, position.y)) return nullptr;
    return &level->getTile(position);
}
}  // namespace

bool TileCharacterWorld::tryEnterTile(Creatures::PlayableCharacter& character, Position2D<short> const& target) {
    Tile* tile = tileAt(character, target);
    return tile && tile->tryEnterTile(character, target);
}

bool TileCharacterWorld::tryLeaveTile(Creatures::PlayableCharacter& character) {
    Tile* tile = tileAt(character, character.getPosition());
    return !tile || tile->tryLeaveTile(character);
}

void TileCharacterWorld::triggerTraps(Creatures::PlayableCharacter& character, Position2D<short> const& position) {
    if (Tile* tile = tileAt(character, position)) tile->triggerTraps(character);
}

void TileCharacterWorld::applyTileEffects(Creatures::PlayableCharacter& character, Position2D<short> const& position) {
    if (Tile* tile = tileAt(character, position)) tile->applyTileEffects(character);
}

}  // namespace vorrak::level
