// Steps the spell schools share: pauses, sounds and lines through the
// presentation, particles placed on tiles, projectiles, summons, tile changes
// under the frame lock, the two water rules of the map, and the seam through
// which the running game's screens open the automap with a path (installed by
// installRunningGameAnswers).
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ability/spell_kinds.h"
#include "game/presentation.h"
#include "graphics/particle.h"
#include "creatures/summon_rows.h"
#include "graphics/colour.h"

class Level;
class Particle;
class Texture;

namespace vorrak::ability::school {

using Creatures::Creature;
using Creatures::SummonType;

void pause(int milliseconds);
void sound(SoundID id);
// One line of the running game's log: the translated text of the key, as is.
void logKey(char const* key, graphics::Colour const& colour);
void logText(std::string const& text, graphics::Colour const& colour);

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
// "particles/<file>" as a texture.
Texture* particleSprite(char const* file);
// The monster's own picture (null for a creature that is no monster).
Texture* monsterSprite(Creature const& creature);

// A projectile from the caster to the tile, optionally turned to its flight;
// returns once it has arrived.
void shootProjectile(Creature const& caster, Position2D<short> const& target, char const* sprite, SoundID sound,
                     bool turned);

// A new summoned creature of the kind at the tile of the caster's level, handed
// to the running game (which may dismiss earlier summons). A form of the
// caster when `form` is set.
void summon(Creature& caster, SummonType::Enum kind, int power, Position2D<short> const& tile);
void transform(Creature& caster, SummonType::Enum kind, int power);

// Tile bytes changed by a rule, under the frame lock (drawing reads them).
void setForeground(Level& level, Position2D<short> const& tile, uint8_t kind);
void setBackground(Level& level, Position2D<short> const& tile, uint8_t kind);
// A new puddle where the tile is empty, dry, open and not magma.
void applyPuddleRule(Level& level, Position2D<short> const& tile);
// Campfires and flames go out; a burning pit becomes an open one.
void applyDousingRule(Level& level, Position2D<short> const& tile);
// The first tile, x outer and y inner, that the test accepts.
std::optional<Position2D<short>> findTile(Level const& level, std::function<bool(Position2D<short> const&)> const& test);
// The turns of the spell's own duration class at the power.
int durationOf(SpellID::Enum spell, int power);
// The light map is to be computed again (a fire was lit or put out).
void invalidateLight();

// Shows the level's automap with a path being revealed; installed by the
// running game's screens. Without one no map opens.
using AutoMapOpener = std::function<void(Level&, std::vector<Position2D<short>> const&)>;
void setAutoMapOpener(AutoMapOpener opener);
void openAutoMap(Level& level, std::vector<Position2D<short>> const& path);

}  // namespace vorrak::ability::school
