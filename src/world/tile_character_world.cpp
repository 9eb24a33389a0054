/*
 * Passes each question about a character's step to the tile concerned, after finding that tile
 * through tileAt. Three of the methods look on the character's current level, while
 * applyTileEffects looks up the level by the id it is given. A null tile is an ordinary case, and
 * each method has its own answer to it.
 */
#include "world/tile_character_world.h"

#include "creatures/playable_character.h"
#include "game/game_object.h"
#include "world/level.h"

namespace vorrak::level {

namespace {
// The tile at a position of a level, or null when there is no level or the
// position lies outside its grid.
Tile* tileAt(Level* level, Position2D<short> const& position) {
    // The null test must come first, and the grid test must precede getTile.
    if (!level || !level->isInGrid(position.x, position.y)) return nullptr;
    return &level->getTile(position);
}
Tile* tileAt(Creatures::PlayableCharacter& character, Position2D<short> const& position) {
    return tileAt(character.getCurrentLevel(), position);
}
}  // namespace

bool TileCharacterWorld::tryEnterTile(Creatures::PlayableCharacter& character, Position2D<short> const& target) {
    Tile* tile = tileAt(character, target);
    // Without a tile there is nowhere to step, so entering is refused.
    return tile && tile->tryEnterTile(character, target);
}

bool TileCharacterWorld::tryLeaveTile(Creatures::PlayableCharacter& character) {
    Tile* tile = tileAt(character, character.getPosition());
    // The opposite default from entering: without a tile nothing holds the character back.
    return !tile || tile->tryLeaveTile(character);
}

void TileCharacterWorld::triggerTraps(Creatures::PlayableCharacter& character, Position2D<short> const& position) {
    if (Tile* tile = tileAt(character, position)) tile->triggerTraps(character);
}

void TileCharacterWorld::applyTileEffects(Creatures::PlayableCharacter& character, uint16_t levelId,
                                          Position2D<short> const& position) {
    if (Tile* tile = tileAt(GameObject::levelWithId(levelId), position)) tile->applyTileEffects(character);
}

}  // namespace vorrak::level
