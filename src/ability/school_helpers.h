// Steps the spell schools share: pauses, sounds and log lines through the
// presentation, particles placed on tiles, missiles, summons, a spell's damage,
// tile changes under the frame lock and the two water rules of the map.
// Everything a player sees or hears goes through the presentation, so the
// effects run headless in tests. Internal to the school_*.cpp files; game
// thread only, inside a cast.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ability/spell_effect.h"
#include "ability/spell_kinds.h"
#include "creatures/creature_rules.h"
#include "creatures/damage_type.h"
#include "creatures/summon_rows.h"
#include "engine/format_translated.h"
#include "engine/frame_lock.h"
#include "engine/position.h"
#include "engine/resource_manager.h"
#include "game/presentation.h"
#include "graphics/colour.h"
#include "graphics/particle.h"

class Level;
class Particle;
class Texture;

namespace vorrak::ability::school {

using Creatures::Creature;
using Creatures::SummonType;

// --- pacing, sound and the message log ---------------------------------------

void pause(int milliseconds);
void sound(SoundID id);
// One line of the message log: the key's text formatted with the arguments.
template <typename... Args>
void logKey(graphics::Colour const& colour, char const* key, Args&&... args) {
    Creatures::logMessage(formatTranslated(key, std::forward<Args>(args)...), colour);
}
// One line of the message log, as is.
void say(std::string const& text, graphics::Colour const& colour);

// --- dice and damage -----------------------------------------------------------

// U[low, high] from the game's generator; low (and no draw) when the range is empty.
int roll(int low, int high);
inline int d100() { return Creatures::rollRange(1, 100); }
// A spell's hit: the caster is the source and the spell's name the cause;
// resistance and armour count. The damage taken off the hit points.
int spellDamage(Creature& caster, Creature& target, SpellID::Enum spell, int amount, DamageType::Enum type);
// The turns the spell's effect gets from the caster at the power (its own
// rule, else its duration class): what its description box shows.
int durationOf(SpellID::Enum spell, Creature const& caster, int power);
// The spell's own profile (the registry entry of its id).
SpellProfile const& own(SpellID::Enum spell);

// --- particles -----------------------------------------------------------------

// A record of the sprite with its top-left corner on the tile (or at the
// position): alpha 255, size 1, white, nothing else set. A sprite given by file
// name is "particles/<file>".
graphics::ParticleProperties particleAt(std::string const& file, Position2D<float> const& position);
inline graphics::ParticleProperties particleOn(std::string const& file, Position2D<short> const& tile) {
    return particleAt(file, Position2D<float>{float(tile.x), float(tile.y)});
}
graphics::ParticleProperties particleOn(Texture* sprite, Position2D<short> const& tile);

inline std::shared_ptr<Particle> spawn(graphics::ParticleProperties const& properties) {
    return presentation().spawnParticle(properties);
}
inline void waitFor(std::shared_ptr<Particle> const& particle) { presentation().waitForParticle(particle); }

// A particle of the sprite over the tile, its centre on the tile's centre.
struct TileParticle {
    Texture* sprite = nullptr;
    uint8_t alpha = 255;
    uint8_t fadeSpeed = 0;
    float size = 1.0f;
    float growth = 0.0f;
    float rotationSpeed = 0.0f;
    double angle = 0.0;
    std::function<void(Particle&)> onUpdate;
    std::optional<int64_t> duration;
};
std::shared_ptr<Particle> spawnAt(Position2D<short> const& tile, TileParticle const& particle);

// A particle showing the spell's own icon on the tile (white, size 1).
struct IconParticle {
    uint8_t fade = 10;
    float growth = 0.0f;
    float rotation = 0.0f;
};
std::shared_ptr<Particle> spawnIconParticle(SpellID::Enum spell, Position2D<short> const& tile, IconParticle const& how);
// The sparkle of the spell's school at the position (not waited for).
void star(Position2D<short> const& position, SpellID::Enum spell);

// "particles/<file>" as a texture.
Texture* particleSprite(char const* file);
// The monster's own picture (null for a creature that is no monster).
Texture* monsterSprite(Creature const& creature);

// A light of the radius and colour on the caster's level that follows the
// particle while it lives.
void bindLight(Creature const& caster, std::shared_ptr<Particle> const& particle, uint8_t radius,
               graphics::Colour const& colour);

// --- missiles --------------------------------------------------------------------

// Straight missiles are Creatures::spawnProjectile: oriented, shaped, the
// short way across a wrapping level's edge, their lifetime bounded.

// A missile turned to the exact angle of its flight when `turned`; returns
// once it has arrived.
void shootProjectile(Creature const& caster, Position2D<short> const& target, char const* sprite, SoundID sound,
                     bool turned);
// A spinning sprite thrown from the thrower's tile to another, a quarter tile
// per axis and update (the short way on a wrapping level), dying over the
// target tile; returns once it has arrived.
void throwSprite(char const* file, Creature const& thrower, Position2D<short> const& to);

// --- spells on the caster -----------------------------------------------------------

// How a spell that enchants its caster shows, and what it gives at a power.
struct SelfEnchantment {
    SoundID sound;
    int pauseMs;  // none at 0
    std::vector<AttributeModifier> (*modifiers)(int power);
};
// The school's sparkle on the caster, the sound and the pause, then the spell's
// own effect on the caster for its duration at the power.
CasterEffect selfEnchantment(SpellID::Enum id, SelfEnchantment how);

// --- summons ---------------------------------------------------------------------

// A new summoned ally of the kind at the tile of the caster's level (or the
// nearest free floor when a creature holds it), of the summon level the
// caster's power gives, joining the running game's turn list (which may
// dismiss earlier summons). False, with the invalid-target message, when no
// cell is free; false without a running game.
bool summon(Creature& caster, SummonType::Enum kind, int power, Position2D<short> const& tile);
// A summon on the target tile of the caster's level: what lies on the tile
// taken first (when `clearTile`: bones, a corpse), the sparkle, the sound and
// a short pause, then the summon; nothing without a level.
TileEffect summonOnTile(SpellID::Enum id, SummonType::Enum kind, SoundID sound, bool clearTile);
// The caster takes the summoned kind's form, of the summon level its power gives.
void transform(Creature& caster, SummonType::Enum kind, int power);
// Every shape change ends here: a form of the kind and level stands in for the
// owner in the running game's turn list, called up by the summoner (the
// caster, who may be another than the owner). Nothing without a running game.
void takeShape(Creature& summoner, Creature& owner, SummonType::Enum kind, int formLevel);
// A form takes no other shape, nor does a hero whose form already plays in its
// place (the same spell cast twice at once, forked): the owner comes back only
// through its form. Every shape change asks this first.
bool takesNoOtherShape(Creature const& caster);

// --- the map ---------------------------------------------------------------------

// Changes tiles that the drawing reads: under the frame lock (recursive: the
// game thread already holds it during a cast and just nests).
template <typename Change>
void changeTiles(Change&& change) {
    std::lock_guard lock(frameLock());
    change();
}
void setForeground(Level& level, Position2D<short> const& tile, uint8_t kind);
void setBackground(Level& level, Position2D<short> const& tile, uint8_t kind);
// A new puddle where the tile is empty, dry, open and not magma.
void applyPuddleRule(Level& level, Position2D<short> const& tile);
// Campfires and flames go out; a burning pit becomes an open one.
void applyDousingRule(Level& level, Position2D<short> const& tile);
// The first tile, x outer and y inner, that the test accepts.
std::optional<Position2D<short>> findTile(Level const& level, std::function<bool(Position2D<short> const&)> const& test);
// A position of an area around a tile: outside the level's inner area it is
// skipped on a level that does not wrap and wrapped on one that does.
std::optional<Position2D<short>> areaTile(Level const& level, int x, int y);
// Manhattan distance that goes across the seam of a wrapping level.
int wrappedDistance(Level const* level, Position2D<short> const& a, Position2D<short> const& b);
// The light map is to be computed again (a fire was lit or put out, walls gone).
void invalidateLight();

}  // namespace vorrak::ability::school
