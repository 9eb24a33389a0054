/*
 * Wraps the presentation, the message log and the running game in short calls for spell effects,
 * and keeps the pointer to the spell screens in use. That pointer is the only state that changes
 * here: until screens are installed, the quiet default answers. Particle and summoning calls read
 * the spell's registry entry or the caster, build the object and then hand it over.
 */
#include "ability/school_effects.h"

#include "ability/spell_screens.h"
#include "creatures/creature_rules.h"
#include "creatures/summoned_creature.h"
#include "game/presentation.h"
#include "game/save_game.h"
#include "graphics/particle.h"
#include "world/level.h"

namespace vorrak::ability {

namespace {
SpellScreens quietScreens;
SpellScreens* installedScreens = nullptr;
}  // namespace

SpellScreens& SpellScreens::current() { return installedScreens ? *installedScreens : quietScreens; }
// Only the pointer is kept, so the screens must outlive their installation; a null pointer brings
// back the quiet default.
void SpellScreens::install(SpellScreens* screens) { installedScreens = screens; }

namespace effects {

void sound(SoundID id) { presentation().playSound(id); }

void pauseFor(int milliseconds) { presentation().pause(std::chrono::milliseconds(milliseconds)); }

void say(std::string const& text, graphics::Colour const& colour) { Creatures::logMessage(text, colour); }

void star(Position2D<short> const& position, SpellID::Enum spell) { drawStarEffectForSpell(position, spell); }

std::optional<Position2D<short>> areaTile(Level const& level, int x, int y) {
    if (level.isInBoundsXY(x, y)) return Position2D<short>{short(x), short(y)};
    if (!level.isWrapping()) return std::nullopt;
    return Position2D<short>{level.wrap(x), level.wrap(y)};
}

std::shared_ptr<Particle> spawnIconParticle(SpellID::Enum spell, Position2D<short> const& tile, IconParticle const& how) {
    graphics::ParticleProperties icon;
    icon.sprite = own(spell).getIcon();
    icon.position = Position2D<float>{float(tile.x), float(tile.y)};
    icon.alpha = 255;
    icon.fadeSpeed = how.fade;
    icon.size = 1.0f;
    icon.growth = how.growth;
    icon.rotationSpeed = how.rotation;
    return presentation().spawnParticle(icon);
}

// Without a running game no ally is made. The tile is passed on as given, with no test here that
// it is free.
void summonAlly(Creatures::Creature& caster, Creatures::SummonType::Enum kind, int power,
                Position2D<short> const& tile) {
    SaveGame* game = SaveGame::getCurrent();
    if (!game) return;
    auto ally = std::make_shared<Creatures::SummonedCreature>(kind, getSummonLevel(caster, power), tile,
                                                              caster.getLevelId());
    game->addSummonedCreature(caster, ally);
}

// The result is a reference, so the id must already have its registry entry.
SpellProfile const& own(SpellID::Enum spell) { return *SpellProfile::getSpellProfile(spell); }

}  // namespace effects
}  // namespace vorrak::ability
