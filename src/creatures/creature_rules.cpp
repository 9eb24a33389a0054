/*
 * Supplies the small services that creature rules share: looking up texts and names, writing to
 * the log, and showing effects. Log lines, sounds and particles all go through the one
 * presentation object. A projectile first has its target moved to the copy nearest the shooter and
 * then steers itself through its update callback, dealing no damage. An explosion is more than a
 * picture: it shows the blast and then damages whoever stands around the centre.
 */
#include "creatures/creature_rules.h"

#include <algorithm>
#include <cmath>

#include "ability/spell_profile.h"
#include "creatures/creature.h"
#include "creatures/trait_table.h"
#include "engine/sound_ids.h"
#include "engine/string_id.h"
#include "game/presentation.h"
#include "graphics/particle.h"
#include "world/level.h"

namespace vorrak::Creatures {

std::string const& translate(char const* key) { return ResourceManager::getString(StringID(key)); }

std::string const& spellName(vorrak::ability::SpellID::Enum id) {
    static std::string const none;
    auto const* profile = vorrak::ability::SpellProfile::getSpellProfile(id);
    return profile ? profile->getName() : none;
}

// Indexes the table directly, so the trait must be a valid entry.
std::string const& traitName(TraitID::Enum trait) { return traitDefinitions[trait].getName(); }

void logMessage(std::string const& text, vorrak::graphics::Colour const& colour) {
    presentation().addLogMessage(text, colour);
}

namespace {

// Fills a throwaway set of properties just to obtain the sprite; anything else set while loading
// is dropped, and callers choose their own values.
Texture* creatureRulesParticleSprite(char const* file) {
    vorrak::graphics::ParticleProperties properties;
    vorrak::graphics::loadParticleTexture(properties, file);
    return properties.sprite;
}

}  // namespace

void drawHealEffect(Position2D<short> const& position) {
    vorrak::graphics::ParticleProperties circle;
    circle.sprite = creatureRulesParticleSprite("heal_circle.png");
    circle.position = Position2D<float>{float(position.x), float(position.y)};
    circle.alpha = 255;
    circle.fadeSpeed = 10;
    circle.size = 1.0f;
    circle.rotationSpeed = 32.0f;
    presentation().spawnParticle(circle);
    presentation().playSound(SOUND_HOLY);
}

// The result is meant for movement and drawing and may lie off the map: from x = 48 with a
// difference of 3 across the edge it is 51, not 1. Without a level the target comes back
// unchanged.
Position2D<short> nearestCopy(Creature const& shooter, Position2D<short> const& target) {
    Level const* level = shooter.getCurrentLevel();
    if (!level) return target;
    Position2D<short> const from = shooter.getPosition();
    int const size = level->getSize();
    bool const wrapping = level->isWrapping();
    return {short(from.x + axisDifference<int>(from.x, target.x, size, wrapping)),
            short(from.y + axisDifference<int>(from.y, target.y, size, wrapping))};
}

std::shared_ptr<Particle> spawnProjectile(Creature const& shooter, Position2D<short> const& target,
                                          std::string const& sprite, SoundID sound, bool oriented,
                                          std::function<void(vorrak::graphics::ParticleProperties&)> const& shape) {
    presentation().playSound(sound);
    Position2D<short> const from = shooter.getPosition();
    Position2D<short> const to = nearestCopy(shooter, target);
    vorrak::graphics::ParticleProperties projectile;
    projectile.sprite = creatureRulesParticleSprite(sprite.c_str());
    projectile.position = Position2D<float>{float(from.x), float(from.y)};
    projectile.alpha = 255;
    projectile.size = 1.0f;
    projectile.duration = MISSILE_LIFETIME_MS;
    if (oriented) {
        // The horizontal direction wins, so a diagonal shot to the left is turned 180 degrees. A
        // shot straight up or down uses 270 or 90, and one to the right keeps the default angle.
        if (to.x < from.x) projectile.angle = 180.0;
        else if (to.y > from.y) projectile.angle = 90.0;
        else if (to.y < from.y) projectile.angle = 270.0;
    }
    // Centred on its path for any size.
    projectile.onUpdate = [to](Particle& p) {
        // Shifts the aim by half the difference from full size: 0 at size 1, 0.25 at size 0.5. The
        // arrival test subtracts it again to compare whole tiles.
        float const offset = (1.0f - p.getSize()) / 2.0f;
        // Each axis moves at most 0.3 tiles per update, and the clamp also shortens the last step
        // so that the target is not overshot.
        float const dx = std::clamp(float(to.x) - p.getPosition().x + offset, -0.3f, 0.3f);
        float const dy = std::clamp(float(to.y) - p.getPosition().y + offset, -0.3f, 0.3f);
        p.move(dx, dy);
        if (std::lround(p.getPosition().x - offset) == to.x && std::lround(p.getPosition().y - offset) == to.y)
            p.kill();
    };
    // Called last, so the caller can override any setting made above, even the update callback. An
    // empty function is skipped.
    if (shape) shape(projectile);
    return presentation().spawnParticle(projectile);
}

void spawnExplosion(Creature& attacker, std::string const& cause, Position2D<short> const& centre, int minimum,
                    int maximum) {
    Presentation& show = presentation();
    show.playSound(SOUND_FIREBALL);
    vorrak::graphics::ParticleProperties blast;
    blast.sprite = creatureRulesParticleSprite("explosion.png");
    blast.position = Position2D<float>{float(centre.x), float(centre.y)};
    blast.alpha = 255;
    blast.fadeSpeed = 16;
    blast.size = 3.0f;
    blast.rotationSpeed = 24.0f;
    blast.angle = double(uniformReal() * 360.0f);
    auto particle = show.spawnParticle(blast);
    bool const fast = show.hasFastAnimations();
    // Normally the damage waits for the blast; with fast animations it starts at once, and the
    // pause per victim drops from 250 to 100 ms.
    if (!fast) show.waitForParticle(particle);
    Level* level = attacker.getCurrentLevel();
    // Without a level the blast is seen and heard but hurts nobody.
    if (!level) return;
    for (int dx = -1; dx <= 1; ++dx) {
        for (int dy = -1; dy <= 1; ++dy) {
            Position2D<short> const p{short(centre.x + dx), short(centre.y + dy)};
            // Covers the centre and its eight neighbours. The list is used unfiltered, with no
            // exception made for the attacker, and each creature gets its own damage roll.
            for (auto const& creature : getCreaturesAt(*level, p)) {
                int const amount = minimum < maximum ? rollRange(minimum, maximum) : minimum;
                creature->takeDamage(&attacker, cause, amount, DamageType::FIRE, false, false);
                show.pause(std::chrono::milliseconds(fast ? 100 : 250));
            }
        }
    }
}

}  // namespace vorrak::Creatures
