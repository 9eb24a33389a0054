// The quiet defaults of what characters ask of the tiles and the running game.
#include "creatures/character_world.h"

#include "ability/spell_kinds.h"
#include "creatures/monster_id.h"
#include "creatures/playable_character.h"
#include "world/level.h"

namespace vorrak::Creatures {

namespace {
QuietCharacterWorld quietWorld;
// Plain pointers, not owned: whoever installs a world keeps it alive until another or null is
// installed.
CharacterWorld* installedWorld = nullptr;
CharacterWorld* gameWorld = nullptr;
}  // namespace

bool CharacterWorld::tryEnterTile(PlayableCharacter& character, Position2D<short> const& target) {
    Level* level = character.getCurrentLevel();
    return level && level->isInGrid(target.x, target.y) && level->getTile(target).isWalkable();
}

void CharacterWorld::turnIntoChicken(PlayableCharacter& character, int power) {
    vorrak::ability::turnIntoChicken(character, power, character);
}

bool CharacterWorld::summonMonstersAround(Level& level, Position2D<short> const& centre, uint16_t monsterId) {
    // Tested before the range check, which would turn this value away as an unknown kind.
    if (monsterId == ANY_MONSTER) return level.summonMonstersAround(centre, std::nullopt, true);
    if (monsterId >= MonsterID::COUNT) return false;
    return level.summonMonstersAround(centre, MonsterID::Enum(monsterId), true);
}

void CharacterWorld::applySpell(uint16_t spell, Creature& caster, Creature& target, int power) {
    if (spell >= vorrak::ability::SpellID::COUNT) return;
    // Null for a spell that is not cast at a creature; nothing happens then.
    auto const* profile = dynamic_cast<vorrak::ability::CreatureTargetSpell const*>(
        vorrak::ability::SpellProfile::getSpellProfile(vorrak::ability::SpellID::Enum(spell)));
    // Gives null for a target no shared pointer owns, where getSharedPtr would throw.
    auto const self = std::dynamic_pointer_cast<Creature>(target.weak_from_this().lock());
    if (profile && self) profile->applyToTarget(caster, power, self);
}

// A world set with install hides the game's even while a game runs, and null there uncovers it
// again. There is always an answer, so callers need no null test.
CharacterWorld& CharacterWorld::current() {
    if (installedWorld) return *installedWorld;
    return gameWorld ? *gameWorld : quietWorld;
}

void CharacterWorld::install(CharacterWorld* world) { installedWorld = world; }
void CharacterWorld::installGameWorld(CharacterWorld* world) { gameWorld = world; }

}  // namespace vorrak::Creatures
