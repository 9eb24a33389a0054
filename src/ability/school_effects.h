// What the spell schools' effects share beyond the kinds' own routines: the
// pauses, sounds, messages and particles they show through the presentation,
// the area rule at a level's edge and the summoning of an ally. Internal to
// the school files of src/ability.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "ability/spell_kinds.h"
#include "creatures/summon_rows.h"
#include "engine/position.h"
#include "engine/resource_manager.h"
#include "graphics/colour.h"

class Level;
class Particle;

namespace vorrak::ability::effects {

void sound(SoundID id);
void pauseFor(int milliseconds);
// A line of the message log in its colour.
void say(std::string const& text, graphics::Colour const& colour);
// The sparkle of the spell's school at the position (not waited for).
void star(Position2D<short> const& position, SpellID::Enum spell);

// A position of an area around a tile: outside the level's inner area it is
// skipped on a level that does not wrap and wrapped on one that does.
std::optional<Position2D<short>> areaTile(Level const& level, int x, int y);

// A particle showing the spell's own icon on the tile (white, size 1).
struct IconParticle {
    uint8_t fade = 10;
    float growth = 0.0f;
    float rotation = 0.0f;
};
std::shared_ptr<Particle> spawnIconParticle(SpellID::Enum spell, Position2D<short> const& tile, IconParticle const& how);

// An ally of the kind at the tile of the caster's level, of the summon level
// the caster's power gives, handed to the running game's turn list.
void summonAlly(Creatures::Creature& caster, Creatures::SummonType::Enum kind, int power,
                Position2D<short> const& tile);

// The spell's own profile (the registry entry of its id).
SpellProfile const& own(SpellID::Enum spell);

}  // namespace vorrak::ability::effects
