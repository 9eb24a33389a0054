// The steps the spell schools share (see school_helpers.h).
#include "ability/school_helpers.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "creatures/character_world.h"
#include "creatures/creature_rules.h"
#include "creatures/monster.h"
#include "creatures/summoned_creature.h"
#include "engine/frame_lock.h"
#include "game/presentation.h"
#include "game/save_game.h"
#include "graphics/particle.h"
#include "world/level.h"
#include "world/tile_kind.h"
#include "world/tile_rules.h"

namespace vorrak::ability::school {

namespace {

namespace fg = vorrak::level::tiles::fg;
namespace bg = vorrak::level::tiles::bg;

}  // namespace

void pause(int milliseconds) { presentation().pause(std::chrono::milliseconds(milliseconds)); }
void sound(SoundID id) { presentation().playSound(id); }
void say(std::string const& text, graphics::Colour const& colour) { Creatures::logMessage(text, colour); }

// An empty or reversed range gives low without drawing a random number, so callers may pass bounds
// worked out from a small power: roll(5, 5) and roll(5, 3) both give 5.
int roll(int low, int high) { return high > low ? Creatures::rollRange(low, high) : low; }

// Names the caster as the source and the spell as the cause, and passes back whatever takeDamage
// returns.
int spellDamage(Creature& caster, Creature& target, SpellID::Enum spell, int amount, DamageType::Enum type) {
    return target.takeDamage(&caster, Creatures::spellName(spell), amount, type, false, false);
}

// An id without a profile gives 0 turns, whereas own needs the entry to exist.
int durationOf(SpellID::Enum spell, Creature const& caster, int power) {
    SpellProfile const* profile = SpellProfile::getSpellProfile(spell);
    return profile ? profile->effectTurns(caster, power) : 0;
}

SpellProfile const& own(SpellID::Enum spell) { return *SpellProfile::getSpellProfile(spell); }

graphics::ParticleProperties particleAt(std::string const& file, Position2D<float> const& position) {
    graphics::ParticleProperties properties;
    graphics::loadParticleTexture(properties, file);
    properties.position = position;
    return properties;
}

graphics::ParticleProperties particleOn(Texture* sprite, Position2D<short> const& tile) {
    graphics::ParticleProperties properties;
    properties.sprite = sprite;
    properties.position = Position2D<float>{float(tile.x), float(tile.y)};
    return properties;
}

// Copies the settings of the description one by one, so a field added to TileParticle has no
// effect until it is copied here too.
std::shared_ptr<Particle> spawnAt(Position2D<short> const& tile, TileParticle const& particle) {
    graphics::ParticleProperties properties = particleOn(particle.sprite, tile);
    // The particle keeps its centre where it is placed when its size differs from 1.
    properties.alpha = particle.alpha;
    properties.fadeSpeed = particle.fadeSpeed;
    properties.size = particle.size;
    properties.growth = particle.growth;
    properties.rotationSpeed = particle.rotationSpeed;
    properties.angle = particle.angle;
    properties.onUpdate = particle.onUpdate;
    properties.duration = particle.duration;
    return presentation().spawnParticle(properties);
}

std::shared_ptr<Particle> spawnIconParticle(SpellID::Enum spell, Position2D<short> const& tile, IconParticle const& how) {
    graphics::ParticleProperties icon = particleOn(own(spell).getIcon(), tile);
    icon.fadeSpeed = how.fade;
    icon.growth = how.growth;
    icon.rotationSpeed = how.rotation;
    return presentation().spawnParticle(icon);
}

void star(Position2D<short> const& position, SpellID::Enum spell) { drawStarEffectForSpell(position, spell); }

// The properties serve only to carry the sprite out of the loader and are then dropped.
Texture* particleSprite(char const* file) {
    graphics::ParticleProperties properties;
    graphics::loadParticleTexture(properties, file);
    return properties.sprite;
}

// Gives null for a creature that is not a Monster, so callers must be ready for that.
Texture* monsterSprite(Creature const& creature) {
    auto const* monster = dynamic_cast<Creatures::Monster const*>(&creature);
    return monster ? monster->getProfile().getSprite() : nullptr;
}

// Does nothing without a level or a particle, so the result of a spawn can be passed on untested.
void bindLight(Creature const& caster, std::shared_ptr<Particle> const& particle, uint8_t radius,
               graphics::Colour const& colour) {
    if (Level* level = caster.getCurrentLevel(); level && particle) level->addLightSource(particle, radius, colour);
}

void shootProjectile(Creature const& caster, Position2D<short> const& target, char const* sprite, SoundID soundId,
                     bool turned) {
    // On a wrapping level the target may be closer across the edge. The angle is taken to that
    // nearest copy, since the plain coordinates could point the sprite the opposite way.
    Position2D<short> const from = caster.getPosition(), to = Creatures::nearestCopy(caster, target);
    waitFor(Creatures::spawnProjectile(caster, target, sprite, soundId, false, [&](graphics::ParticleProperties& projectile) {
        // atan2 gives radians, turned into degrees here: a target 3 tiles right and 3 down gives
        // 45.
        if (turned)
            projectile.angle = std::atan2(double(to.y - from.y), double(to.x - from.x)) * 180.0 / 3.14159265358979323846;
    }));
}

// Flies a sprite from the thrower to the target and returns when it is gone. The lifetime ends the
// flight even if the target is never reached.
void throwSprite(char const* file, Creature const& thrower, Position2D<short> const& target) {
    graphics::ParticleProperties rock = particleOn(file, thrower.getPosition());
    rock.rotationSpeed = 16.0f;
    rock.duration = Creatures::MISSILE_LIFETIME_MS;
    rock.onUpdate = [to = Creatures::nearestCopy(thrower, target)](Particle& particle) {
        Position2D<float> const p = particle.getPosition();
        // Each axis moves at most a quarter tile per update, on its own. For a target 4 right and
        // 1 down, the vertical part is done after 4 updates and the rest of the flight is level.
        // The clamp also stops the sprite from overshooting.
        particle.move(std::clamp(float(to.x) - p.x, -0.25f, 0.25f), std::clamp(float(to.y) - p.y, -0.25f, 0.25f));
        Position2D<float> const now = particle.getPosition();
        // The fraction is cut off before comparing, so a sprite coming from 7 towards 5 ends at
        // 5.75, while one coming from 3 ends at exactly 5.
        if (int(now.x) == to.x && int(now.y) == to.y) particle.kill();
    };
    waitFor(spawn(rock));
}

// Returns the effect to run at each cast, with its own copies of the id and the settings, as it
// outlives this call. The modifiers are worked out from the power of that cast, not at
// registration.
CasterEffect selfEnchantment(SpellID::Enum id, SelfEnchantment how) {
    return [id, how](Creature& caster, int power) {
        star(caster.getPosition(), id);
        sound(how.sound);
        if (how.pauseMs > 0) pause(how.pauseMs);
        SpellProfile const& profile = own(id);
        profile.applyEffect(caster, profile.effectTurns(caster, power), false, how.modifiers(power));
        return true;
    };
}

// Returns a tile effect that clears the foreground first if asked, so that an obstacle there does
// not keep the creature off, then plays the show and leaves the rest to summon. Its result tells
// whether a creature was placed.
TileEffect summonOnTile(SpellID::Enum id, SummonType::Enum kind, SoundID soundId, bool clearTile) {
    return [=](Creature& caster, int power, Position2D<short> const& target) {
        Level* level = caster.getCurrentLevel();
        if (!level) return false;
        Position2D<short> const tile = level->wrap(target);
        // The stairs, portals and exits stay: a party may have no other way on.
        if (clearTile && !level->getTileConst(tile).hasFlag(TileFlag::PROTECTED)) setForeground(*level, tile, 0);
        star(tile, id);
        sound(soundId);
        pause(250);
        return summon(caster, kind, power, tile);
    };
}

bool summon(Creature& caster, SummonType::Enum kind, int power, Position2D<short> const& tile) {
    SaveGame* game = SaveGame::getCurrent();
    Level* level = caster.getCurrentLevel();
    if (!game || !level) return false;
    // Made on the tile, but not in the turn list yet, so it holds no cell
    // until the level's door sets it down: on the tile when it is free, else
    // on the nearest free floor; with none the summons is refused as a
    // blocked target is.
    auto creature = std::make_shared<Creatures::SummonedCreature>(kind, getSummonLevel(caster, power), tile,
                                                                  caster.getLevelId());
    // Placing comes before the turn list: on refusal the creature has been handed to nobody and is
    // freed on return, leaving no creature in play without a cell.
    if (!level->placeCreature(*creature, tile, Level::Landing::NEAREST)) {
        showInvalidTargetMessage();
        return false;
    }
    game->addSummonedCreature(caster, creature);
    return true;
}

// The caster is both summoner and owner here, and the form's level comes from its own power.
void transform(Creature& caster, SummonType::Enum kind, int power) {
    takeShape(caster, caster, kind, getSummonLevel(caster, power));
}

// The form is built around its owner instead of a tile, and joins the game under the summoner, who
// may be someone else. Without a running game nothing happens.
void takeShape(Creature& summoner, Creature& owner, SummonType::Enum kind, int formLevel) {
    SaveGame* game = SaveGame::getCurrent();
    if (!game) return;
    auto form = std::make_shared<Creatures::SummonedCreature>(kind, formLevel, owner.getSharedPtr());
    game->addSummonedCreature(summoner, form);
}

// True in three cases: the caster bears the shapeshift effect, is itself a form with an owner, or
// already has a form in the running game. Testing the effect alone would miss the last two.
bool takesNoOtherShape(Creature const& caster) {
    if (caster.hasSpellEffect(SpellID::STATUS_SHAPESHIFT)) return true;
    // A form whose shape change was just ended plays on until its turn ends.
    if (auto const* character = dynamic_cast<Creatures::PlayableCharacter const*>(&caster);
        character && character->getOwner())
        return true;
    SaveGame const* game = SaveGame::getCurrent();
    return game && game->getFormOf(caster);
}

// Wraps the position and locks for the write, so callers may pass raw coordinates. It tests
// nothing about the tile; rules such as applyPuddleRule decide before calling.
void setForeground(Level& level, Position2D<short> const& tile, uint8_t kind) {
    std::lock_guard frame(frameLock());
    level.getTile(level.wrap(tile)).foreground = kind;
}

void setBackground(Level& level, Position2D<short> const& tile, uint8_t kind) {
    std::lock_guard frame(frameLock());
    level.getTile(level.wrap(tile)).background = kind;
}

void applyPuddleRule(Level& level, Position2D<short> const& at) {
    Position2D<short> const p = level.wrap(at);
    Tile const& tile = level.getTileConst(p);
    // Drops appear only where the foreground is empty, so they never replace an object. Magma is
    // tested by its background, apart from the LAVA flag below.
    if (tile.foreground != fg::EMPTY || tile.background == bg::MAGMA) return;
    if (tile.hasFlag(TileFlag::BLOCKS_MOVEMENT | TileFlag::WATER | TileFlag::LAVA)) return;
    setForeground(level, p, fg::WATERDROPS);
}

void applyDousingRule(Level& level, Position2D<short> const& at) {
    Position2D<short> const p = level.wrap(at);
    uint8_t const foreground = level.getTileConst(p).foreground;
    // Relies on the fire kinds having consecutive values: any kind numbered between CAMPFIRE and
    // FLAMES_LARGE is put out too.
    if (foreground >= fg::CAMPFIRE && foreground <= fg::FLAMES_LARGE) {
        setForeground(level, p, 0);
        invalidateLight();
    } else if (foreground == fg::PIT_FLAMES_HIDDEN || foreground == fg::PIT_FLAMES) {
        // Only the flames go; the pit stays, and a hidden one becomes an ordinary pit hole.
        setForeground(level, p, fg::PIT_HOLE);
        invalidateLight();
    }
}

// Searches column by column and stops at the first match, so the lowest x wins, then the lowest y.
// With no match the result is empty.
std::optional<Position2D<short>> findTile(Level const& level, std::function<bool(Position2D<short> const&)> const& test) {
    for (short x = 0; x < level.getSize(); ++x) {
        for (short y = 0; y < level.getSize(); ++y) {
            if (test({x, y})) return Position2D<short>{x, y};
        }
    }
    return std::nullopt;
}

std::optional<Position2D<short>> areaTile(Level const& level, int x, int y) { return level.areaCell(x, y); }

// Adds the two axis distances, so a diagonal neighbour is 2 away, and 3 across with 4 down makes
// 7. Each axis takes the level's edge into account.
int wrappedDistance(Level const* level, Position2D<short> const& a, Position2D<short> const& b) {
    return wrappedAxisDistance(level, a.x, b.x) + wrappedAxisDistance(level, a.y, b.y);
}

// Needed after a tile that gives light has changed, as in applyDousingRule, or the old light map
// would stay in use.
void invalidateLight() { Creatures::CharacterWorld::current().invalidateLightMap(); }

}  // namespace vorrak::ability::school
