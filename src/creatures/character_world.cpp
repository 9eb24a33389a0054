// The quiet defaults of what characters ask of the tiles and the running game.
#include "creatures/character_world.h"

#include "ability/spell_kinds.h"
#include "creatures/playable_character.h"
#include "world/level.h"

namespace vorrak::Creatures {

namespace {
CharacterWorld quietWorld;
CharacterWorld* installedWorld = nullptr;
}  // namespace

bool CharacterWorld::tryEnterTile(PlayableCharacter& character, Position2D<short> const& target) {
    Level* level = character.getCurrentLevel();
    return level && level->isInGrid(target.x, target.y) && level->getTile(target).isWalkable();
}

void CharacterWorld::turnIntoChicken(PlayableCharacter& character, int power) {
    vorrak::ability::turnIntoChicken(character, power, character);
}

CharacterWorld& CharacterWorld::current() { return installedWorld ? *installedWorld : quietWorld; }

void CharacterWorld::install(CharacterWorld* world) { installedWorld = world; }

}  // namespace vorrak::Creatures
