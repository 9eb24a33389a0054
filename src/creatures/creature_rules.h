// Small helpers shared by the creature rule files: texts, message colours and
// the few particle routines the creature rules show. Internal to src/creatures.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "ability/spell_id.h"
#include "creatures/trait_id.h"
#include "engine/position.h"
#include "engine/resource_manager.h"
#include "graphics/colour.h"

class Particle;
namespace vorrak::graphics {
struct ParticleProperties;
}

namespace vorrak::Creatures {

class Creature;

namespace colours {
inline constexpr vorrak::graphics::Colour WHITE{255, 255, 255};
inline constexpr vorrak::graphics::Colour GREY{150, 150, 150};
inline constexpr vorrak::graphics::Colour YELLOW{255, 255, 0};
inline constexpr vorrak::graphics::Colour RED{255, 0, 0};
inline constexpr vorrak::graphics::Colour BLUE{32, 32, 255};
inline constexpr vorrak::graphics::Colour GREEN{0, 255, 0};
inline constexpr vorrak::graphics::Colour CYAN{0, 255, 255};
}  // namespace colours

// The translated text of a key such as "[ROD_COMBAT]".
std::string const& translate(char const* key);
// The translated name of a spell; empty for an id without a profile.
std::string const& spellName(vorrak::ability::SpellID::Enum id);
// The translated name of a trait.
std::string const& traitName(TraitID::Enum trait);
// One line of the message log, through the presentation.
void logMessage(std::string const& text, vorrak::graphics::Colour const& colour);

// The particle routines the creature rules use (a healing circle, a flying
// projectile, a fire explosion), shown through the presentation.
void drawHealEffect(Position2D<short> const& position);

// The longest a straight missile flies: longer than any flight across the view,
// so that a wait for one never holds the game much longer, wherever it heads.
inline constexpr int64_t MISSILE_LIFETIME_MS = 3000;

// `to - from` along an axis of a level of `size` tiles: on a level that wraps
// the shorter way round (a difference of more than half the size goes across
// the edge instead), the plain difference elsewhere.
template <typename T>
T axisDifference(T from, T to, int size, bool wrapping) {
    T difference = to - from;
    if (wrapping && size > 0) {
        T const half = T(size / 2);
        if (difference > half) difference -= T(size);
        else if (difference < -half) difference += T(size);
    }
    return difference;
}
// The copy of the target tile nearest the shooter: on a level that wraps it may
// lie outside the level, so that a missile flies the short way across the edge
// and is drawn where the view around the shooter shows the target; the tile
// itself elsewhere.
Position2D<short> nearestCopy(Creature const& shooter, Position2D<short> const& target);
// Plays the sound and launches the sprite (folder "particles") from the
// shooter's tile straight to the target, at most 0.3 tiles an update on each
// axis, the short way on a wrapping level; it dies on arrival, or at the latest
// after MISSILE_LIFETIME_MS. `oriented` turns the sprite to point along the
// flight (180 degrees to the left, 90 down, 270 up, else 0); `shape` may change
// the record (alpha, size, spin, angle) before it is launched. The caller waits.
std::shared_ptr<Particle> spawnProjectile(Creature const& shooter, Position2D<short> const& target,
                                          std::string const& sprite, SoundID sound, bool oriented = false,
                                          std::function<void(vorrak::graphics::ParticleProperties&)> const& shape = {});
// A fire explosion over the 3 x 3 tiles around the centre that burns every
// creature there (the attacker too) for minimum..maximum.
void spawnExplosion(Creature& attacker, std::string const& cause, Position2D<short> const& centre, int minimum,
                    int maximum);

}  // namespace vorrak::Creatures
