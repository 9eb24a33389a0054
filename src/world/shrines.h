// Shrines: a hidden 3 x 3 site reserved while a level is generated, built into
// a chapel of one of nine gods when a character first steps onto it, and spent
// by one prayer at its altar, which a god answers with a blessing or a
// punishment. Worshippers of a shrine's god recognise it and are always
// answered; ACOLYTE and the lore of THEOLOGY recognise every shrine.
//
// Game thread, under the frame lock; the pauses and the ceremony's particle go
// through the presentation, which lets the lock go while it waits.
#pragma once

#include <cstdint>
#include <string>

#include "ability/spell_id.h"
#include "engine/position.h"
#include "graphics/colour.h"

class Level;

namespace vorrak::Creatures {
class Creature;
class PlayableCharacter;
}  // namespace vorrak::Creatures

namespace vorrak::level {

// What a prayer asks of the spells and of a hero that the shrine rules do not
// own: the registry's caster effects, the star and explosion effects, a hero's
// perks and merchant standing. The running game installs its answers (every
// one); without a game a quiet magic does nothing (standing 0).
class ShrineMagic {
public:
    virtual ~ShrineMagic() = default;
    // The caster effect of the spell, cast by the character with the power.
    virtual void castSpell(ability::SpellID::Enum, Creatures::PlayableCharacter&, int power) = 0;
    virtual void drawStar(Creatures::Creature&, graphics::Colour const&) = 0;
    virtual void drawStarAt(Position2D<short> const&, graphics::Colour const&) = 0;
    virtual void spawnExplosion(Creatures::PlayableCharacter&, std::string const& cause, Position2D<short> const&,
                                int minDamage, int maxDamage) = 0;
    // A hero learns a random lore perk; others learn nothing.
    virtual void learnRandomPerk(Creatures::PlayableCharacter&) = 0;
    // A hero's standing with merchants; 0 for others.
    virtual int16_t getMerchantStanding(Creatures::PlayableCharacter const&) = 0;

    static ShrineMagic& current();
    static void install(ShrineMagic* magic);
};

// Shrine kinds and the tiles around them.

// Tries one random 3 x 3 site and marks it; false (nothing changed) when the
// drawn site does not fit.
bool reserveShrineSite(Level& level);
// Turns the reserved site holding `position` into a shrine of a random kind.
void buildShrine(Creatures::Creature& creature, Position2D<short> const& position, Level& level);
// The character prays at the altar at `position` of its own level.
void activateShrine(Creatures::PlayableCharacter& character, Position2D<short> const& position);
// The creature's level of the god trait of the shrine kind; 0 for kinds
// without a god and for other kinds.
uint8_t getShrineDevotion(Creatures::Creature const& creature, uint8_t shrineKind);
// The chance in per cent that a prayer is answered (before devotion and BLESSED).
float getPrayerChance(Creatures::PlayableCharacter const& character);
// Whether any of the eight neighbours is an unrevealed room.
bool isNextToUnknownRoom(Level const& level, Position2D<short> const& position);
// Every neighbour without a foreground gets the kind.
void surroundWithForeground(Position2D<short> const& position, uint8_t foreground, Level& level);
// The common punishment: a random curse for some turns and a dark star.
void curseShrineUser(Creatures::PlayableCharacter& character, Level& level);

}  // namespace vorrak::level
