// The shared routines of the school definitions.
#include "ability/school_support.h"

#include <algorithm>
#include <cmath>

#include "creatures/creature.h"
#include "world/level.h"

namespace vorrak::ability::schools {

graphics::ParticleProperties particleAt(std::string const& sprite, Position2D<float> const& position) {
    graphics::ParticleProperties properties;
    graphics::loadParticleTexture(properties, sprite);
    properties.position = position;
    properties.alpha = 255;
    properties.size = 1.0f;
    properties.colour = graphics::Colour{255, 255, 255};
    return properties;
}

void bindLight(Creatures::Creature const& caster, std::shared_ptr<Particle> const& particle, uint8_t radius,
               graphics::Colour const& colour) {
    // Does nothing without a level or with a null particle, so callers can pass on what a spawn
    // returned.
    if (Level* level = caster.getCurrentLevel(); level && particle) level->addLightSource(particle, radius, colour);
}

std::shared_ptr<Particle> launchMissile(Creatures::Creature const& shooter, Position2D<short> const& target,
                                        std::string const& sprite, SoundID sound, bool oriented,
                                        std::function<void(graphics::ParticleProperties&)> const& shape) {
    playSound(sound);
    Position2D<short> const from = shooter.getPosition();
    graphics::ParticleProperties missile = particleOn(sprite, from);
    // The horizontal test comes first, so from (5, 5) a target at (3, 7) gives 180, not 90. A
    // target straight to the right keeps the record's own angle.
    if (oriented) {
        if (target.x < from.x) missile.angle = 180.0;
        else if (target.y > from.y) missile.angle = 90.0;
        else if (target.y < from.y) missile.angle = 270.0;
    }
    // Straight towards the target's tile, at most 0.3 tiles an update on each
    // axis, centred for any size; it dies on arrival.
    missile.onUpdate = [target](Particle& p) {
        // Read on each update because the size may change in flight. At size 0.5 the offset is
        // 0.25, which centres the sprite in its tile.
        float const size = p.getSize();
        float const offset = (1.0f - size) / 2.0f;
        float const dx = std::clamp(float(target.x) - p.getPosition().x + offset, -0.3f, 0.3f);
        float const dy = std::clamp(float(target.y) - p.getPosition().y + offset, -0.3f, 0.3f);
        p.move(dx, dy);
        // Rounding lets the missile arrive early: at size 1, x = 6.6 already counts as tile 7.
        // Both axes must match.
        if (std::lround(p.getPosition().x - offset) == target.x && std::lround(p.getPosition().y - offset) == target.y)
            p.kill();
    };
    // Runs last, so shape can override anything set above, even the angle or onUpdate.
    if (shape) shape(missile);
    return spawn(missile);
}

int spellDamage(Creatures::Creature& caster, Creatures::Creature& target, SpellID::Enum spell, int amount,
                DamageType::Enum type) {
    return target.takeDamage(&caster, Creatures::spellName(spell), amount, type, false, false);
}

// An empty range draws nothing, so it leaves the generator's sequence untouched.
int roll(int low, int high) { return high > low ? Creatures::rollRange(low, high) : low; }

}  // namespace vorrak::ability::schools
