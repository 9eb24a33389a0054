// What a character's steps, searches and attacks ask of the tiles in play and
// of the running game beyond the level record: entering and leaving tiles,
// traps and tile effects, the light map, level changes, backup calls and the
// input queue. The tile rules and the running game install their answers here;
// without them QuietCharacterWorld answers (a walkable tile can be entered,
// every tile can be left, nothing triggers), so the creature rules run alone
// in tests. Every question without a default is pure: an answer added here
// cannot be forgotten by the running game's world.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/position.h"

class Level;

namespace vorrak::Creatures {

class Creature;
class Monster;
class PlayableCharacter;

class CharacterWorld {
public:
    virtual ~CharacterWorld() = default;

    // Whether the character may enter the tile (doors, locks, walls, lurkers,
    // rooms); the default lets it onto any walkable tile.
    virtual bool tryEnterTile(PlayableCharacter& character, Position2D<short> const& target);
    // Whether the character may leave the tile it stands on (webs, pits).
    virtual bool tryLeaveTile(PlayableCharacter& character) = 0;
    // The tile's traps and effects act on a character that arrived there.
    virtual void triggerTraps(PlayableCharacter& character, Position2D<short> const& tile) = 0;
    // The effects are those of the tile stepped on, on the level of the step
    // (levelId): a trap there may already have carried the character to
    // another level, whose tile at the same place was never entered.
    virtual void applyTileEffects(PlayableCharacter& character, uint16_t levelId, Position2D<short> const& tile) = 0;
    // The light map is to be computed again before the next frame.
    virtual void invalidateLightMap() = 0;
    // Moves the character through its level's exit as an involuntary level
    // change; false when that failed.
    virtual bool changeLevelThroughExit(PlayableCharacter& character) = 0;
    // Calls monsters of the kind around the tile; true when any appeared. The
    // default is the level's own summoning, each newcomer able to call in turn.
    // ANY_MONSTER calls a random monster for the level's depth (an ambush).
    static constexpr uint16_t ANY_MONSTER = 0xFFFF;
    virtual bool summonMonstersAround(Level& level, Position2D<short> const& centre, uint16_t monsterId);
    // Drops the key presses queued while an attack played out.
    virtual void clearInputQueue() = 0;
    // A spell's effect on one creature, cast by another (fear of spiders,
    // the arcane weapon's swap): the spell's own target rules apply. The
    // default is the registered spell's own cast at the target.
    virtual void applySpell(uint16_t spell, Creature& caster, Creature& target, int power);
    // The chicken curse a character brings on itself: the spell's own effect
    // on the character, without the rule that keeps enemy spells off their
    // caster's side.
    // The default runs the chicken curse's effect on the character.
    virtual void turnIntoChicken(PlayableCharacter& character, int power);
    // The faster-animations preference.
    virtual bool fasterAnimations() const = 0;

    // The installed world: one set with install (a test's) over the running
    // game's; the quiet default when neither is.
    static CharacterWorld& current();
    static void install(CharacterWorld* world);
    // The running game installs its world here while it is current.
    static void installGameWorld(CharacterWorld* world);
};

// The answers without tiles or a running game: every tile can be left, nothing
// triggers or changes, no level change, no faster animations. What current()
// gives when nothing is installed; test stand-ins that answer only some
// questions build on it.
class QuietCharacterWorld : public CharacterWorld {
public:
    bool tryLeaveTile(PlayableCharacter&) override { return true; }
    void triggerTraps(PlayableCharacter&, Position2D<short> const&) override {}
    void applyTileEffects(PlayableCharacter&, uint16_t, Position2D<short> const&) override {}
    void invalidateLightMap() override {}
    bool changeLevelThroughExit(PlayableCharacter&) override { return false; }
    void clearInputQueue() override {}
    bool fasterAnimations() const override { return false; }
};

}  // namespace vorrak::Creatures
