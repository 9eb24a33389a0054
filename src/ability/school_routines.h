// Small helpers the spell school files share: dice, pauses, damage in a
// spell's name, effect particles and the running game's summons. Internal to
// src/ability; everything runs on the game thread inside a cast.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "ability/spell_kinds.h"
#include "creatures/creature.h"
#include "creatures/character_world.h"
#include "creatures/creature_rules.h"
#include "creatures/summoned_creature.h"
#include "engine/frame_lock.h"
#include "engine/format_translated.h"
#include "game/presentation.h"
#include "game/save_game.h"
#include "graphics/particle.h"
#include "world/level.h"

namespace vorrak::ability::routines {

using Creatures::Creature;

inline void pauseFor(int milliseconds) { presentation().pause(std::chrono::milliseconds(milliseconds)); }
inline void play(SoundID sound) { presentation().playSound(sound); }
// U[a, b]; an empty range gives a and draws nothing.
inline int uniform(int a, int b) { return a >= b ? a : Creatures::rollRange(a, b); }
inline int d100() { return Creatures::rollRange(1, 100); }

// Changes tiles that the drawing reads: under the frame lock (recursive: the
// game thread already holds it during a cast and just nests).
template <typename Change>
void changeTiles(Change&& change) {
    std::lock_guard lock(frameLock());
    change();
}
// The light map is built again before the next frame (walls gone, lights moved).
inline void invalidateLight() { Creatures::CharacterWorld::current().invalidateLightMap(); }

// Damage of the type to the target from the caster, in the spell's name;
// resistance and armour count.
inline int spellDamage(SpellID::Enum spell, Creature& caster, Creature& target, int amount, DamageType::Enum type) {
    return target.takeDamage(&caster, Creatures::spellName(spell), amount, type, false, false);
}

// Manhattan distance that goes across the seam of a wrapping level.
inline int wrappedDistance(Level const* level, Position2D<short> const& a, Position2D<short> const& b) {
    return wrappedAxisDistance(level, a.x, b.x) + wrappedAxisDistance(level, a.y, b.y);
}

// A particle on a tile showing a texture; the caller sets what moves.
inline graphics::ParticleProperties particleAt(Position2D<short> const& tile, Texture* sprite) {
    graphics::ParticleProperties properties;
    properties.sprite = sprite;
    properties.position = Position2D<float>{float(tile.x), float(tile.y)};
    properties.alpha = 255;
    properties.size = 1.0f;
    return properties;
}
inline graphics::ParticleProperties particleAt(Position2D<short> const& tile, char const* file) {
    graphics::ParticleProperties properties = particleAt(tile, static_cast<Texture*>(nullptr));
    graphics::loadParticleTexture(properties, file);
    return properties;
}
// The spell's icon fading away on a tile.
inline std::shared_ptr<Particle> iconParticle(SpellID::Enum spell, Position2D<short> const& tile, uint8_t fade) {
    auto const* profile = SpellProfile::getSpellProfile(spell);
    graphics::ParticleProperties icon = particleAt(tile, profile ? profile->getIcon() : nullptr);
    icon.fadeSpeed = fade;
    return presentation().spawnParticle(icon);
}

// A sprite that flies from one tile to another a quarter tile per axis and
// update, turning, and dies over the target tile; the game thread waits for it.
inline void throwSprite(char const* file, Position2D<short> const& from, Position2D<short> const& to) {
    graphics::ParticleProperties rock = particleAt(from, file);
    rock.rotationSpeed = 16.0f;
    rock.onUpdate = [to](Particle& particle) {
        Position2D<float> const p = particle.getPosition();
        particle.move(std::clamp(float(to.x) - p.x, -0.25f, 0.25f), std::clamp(float(to.y) - p.y, -0.25f, 0.25f));
        Position2D<float> const now = particle.getPosition();
        if (int(now.x) == to.x && int(now.y) == to.y) particle.kill();
    };
    presentation().waitForParticle(presentation().spawnParticle(rock));
}

// A summoned ally of the kind on the tile of the caster's level, joining the
// running game's turn list; none without a running game.
inline void summonAlly(Creature& caster, Creatures::SummonType::Enum kind, int power, Position2D<short> const& tile) {
    SaveGame* game = SaveGame::getCurrent();
    if (!game) return;
    auto ally = std::make_shared<Creatures::SummonedCreature>(kind, getSummonLevel(caster, power), tile,
                                                              caster.getLevelId());
    game->addSummonedCreature(caster, ally);
}

}  // namespace vorrak::ability::routines
