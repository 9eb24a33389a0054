// What the school definitions share beyond spell_kinds.h: particles described
// the schools' way, missiles that may point along their flight, lights that
// follow a particle, a spell's damage and log lines from keys. Everything a
// player sees or hears goes through the presentation, so the effects run
// headless in tests. Internal to the school_*.cpp files; game thread only.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "ability/spell_id.h"
#include "creatures/damage_type.h"
#include "creatures/creature_rules.h"
#include "engine/format_translated.h"
#include "engine/position.h"
#include "engine/resource_manager.h"
#include "game/presentation.h"
#include "graphics/colour.h"
#include "graphics/particle.h"

namespace vorrak::Creatures {
class Creature;
}

namespace vorrak::ability::schools {

// A record of the sprite (folder "particles") with its top-left corner at the
// position: alpha 255, size 1, white, nothing else set.
graphics::ParticleProperties particleAt(std::string const& sprite, Position2D<float> const& position);
inline graphics::ParticleProperties particleOn(std::string const& sprite, Position2D<short> const& tile) {
    return particleAt(sprite, Position2D<float>{float(tile.x), float(tile.y)});
}

inline std::shared_ptr<Particle> spawn(graphics::ParticleProperties const& properties) {
    return presentation().spawnParticle(properties);
}
inline void waitFor(std::shared_ptr<Particle> const& particle) { presentation().waitForParticle(particle); }
inline void pause(int milliseconds) { presentation().pause(std::chrono::milliseconds(milliseconds)); }
inline void playSound(SoundID sound) { presentation().playSound(sound); }

// A light of the radius and colour on the caster's level that follows the
// particle while it lives.
void bindLight(Creatures::Creature const& caster, std::shared_ptr<Particle> const& particle, uint8_t radius,
               graphics::Colour const& colour);

// Plays the sound and launches the sprite from the shooter's tile towards the
// target tile, where it dies; `oriented` turns the sprite to point along the
// flight (180 degrees to the left, 90 down, 270 up, else 0). `shape` may change
// the record (alpha, size, spin) before it is launched. The caller waits.
std::shared_ptr<Particle> launchMissile(Creatures::Creature const& shooter, Position2D<short> const& target,
                                        std::string const& sprite, SoundID sound, bool oriented,
                                        std::function<void(graphics::ParticleProperties&)> const& shape = {});

// A spell's hit: the caster is the source and the spell's name the cause;
// resistance and armour count. The damage taken off the hit points.
int spellDamage(Creatures::Creature& caster, Creatures::Creature& target, SpellID::Enum spell, int amount,
                DamageType::Enum type);

// U[low, high] from the game's generator; low when the range is empty.
int roll(int low, int high);

// One line of the message log: the key's text formatted with the arguments.
template <typename... Args>
void logKey(graphics::Colour const& colour, char const* key, Args&&... args) {
    Creatures::logMessage(formatTranslated(key, std::forward<Args>(args)...), colour);
}

}  // namespace vorrak::ability::schools
