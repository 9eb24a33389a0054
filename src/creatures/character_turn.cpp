// What happens to a playable character between two of its turns: the effect
// tick, freeing it when walled in, new energy, mana drains, the songs of a
// singer and the chrono shield's second chance.
#include <algorithm>
#include <optional>

#include "ability/spell_profile.h"
#include "creatures/playable_character.h"
#include "creatures/running_game_seam.h"
#include "engine/sound_ids.h"
#include "game/hint_id.h"
#include "game/presentation.h"
#include "graphics/particle.h"
#include "world/level.h"

namespace vorrak::Creatures {

using ability::SpellID;
using std::chrono::milliseconds;

namespace {

// Counted along both axes, diagonals included: the song covers a square of 9 by 9 tiles with the
// singer in the middle.
constexpr int SONG_REACH = 4;

// Puts one particle on a tile, at the tile's own coordinates. The skull grows without turning, the
// chrono shield turns without growing.
void spawnOn(Position2D<short> const& tile, char const* file, float growth, uint8_t fadeStep, float rotation) {
    vorrak::graphics::ParticleProperties properties;
    vorrak::graphics::loadParticleTexture(properties, file);
    properties.position = Position2D<float>{float(tile.x), float(tile.y)};
    properties.growth = growth;
    properties.fadeSpeed = fadeStep;
    properties.rotationSpeed = rotation;
    presentation().spawnParticle(properties);
}

}  // namespace

void PlayableCharacter::takeTurn() {
    // The effect tick goes first, so the tests below see the effects as the tick leaves them.
    Creature::takeTurn();
    fixStuckPosition();

    // A petrified character gets no new energy; its turn is a pause of one second. Otherwise
    // energy is refilled once it is used up: a character with 3 left keeps those 3.
    if (hasSpellEffect(SpellID::PETRIFY)) {
        presentation().pause(milliseconds(1000));
    } else if (energy <= 0) {
        energy = getAttribute(AttributeID::MAX_ENERGY);
    }

    // Takes one mana, not below 0, and cuts the rest to the current maximum: 12 mana under a
    // maximum of 8 becomes 11, then 8. The hint is triggered even when there was no mana to lose.
    auto drainMana = [this] {
        int const value = std::max(mana - 1, 0);
        mana = int16_t(std::min<int>(value, getAttribute(AttributeID::MAX_MANA)));
        if (auto* game = RunningGameSeam::getCurrent()) game->triggerHintAbout(HintID::LOSE_MANA, *this);
    };
    // The curse and the level's mana void are tested separately, so both together cost two mana a
    // turn.
    if (hasSpellEffect(SpellID::CURSE_OF_SETH)) drainMana();
    Level* level = getCurrentLevel();
    if (level && level->hasModifier(LevelModifier::MANA_VOID)) drainMana();

    // The chant heals the living only: a hero killed earlier in this turn stays dead.
    if (hitPoints > 0 && isSpellsongActive(SpellID::CHANT_OF_LIFE)) heal(1);

    if (level && getTraitLevel(TraitID::SPELLSONGS) != 0) {
        std::optional<SpellID::Enum> song;
        for (SpellID::Enum candidate :
             {SpellID::TUNE_OF_THE_RATTENFANGER, SpellID::ENDLESS_LULLABY, SpellID::DIRGE_OF_DEATH}) {
            // There is no break, so the last active song in the list wins: the dirge over the
            // lullaby, the lullaby over the tune. One song is sung per turn.
            if (isSpellsongActive(candidate)) song = candidate;
        }
        if (song) singTo(*level, *song);
    }

    // The roll is made only when the shield is active and hit points were lost. With 30 at the end
    // of the last turn and 18 now, a roll of 1 to 25 gives back 30. The value is assigned
    // directly, not through setHitPoints, so CURSE_OF_HEX does not stop it.
    if (hasSpellEffect(SpellID::CHRONO_SHIELD) && hitPoints < hitPointsLastTurn && rollRange(1, 100) <= 25) {
        // Last turn's hit points, but not above a maximum that has fallen since
        // (an effect that raised it may have run out in this tick).
        hitPoints = hitPointsLastTurn;
        fitToMaxima();
        presentation().playSound(SOUND_CHAOS);
        spawnOn(getPosition(), "chrono_shield.png", 0.0f, 12, 32.0f);
    }
    // Recorded after the shield's chance, as the mark for the next turn. A loss the shield did not
    // undo is part of the new mark and cannot be won back later.
    hitPointsLastTurn = hitPoints;
}

// A singer's song reaches every hostile creature within four tiles.
void PlayableCharacter::singTo(Level& level, SpellID::Enum song) {
    for (int dx = -SONG_REACH; dx <= SONG_REACH; ++dx) {
        for (int dy = -SONG_REACH; dy <= SONG_REACH; ++dy) {
            int x = getX() + dx, y = getY() + dy;
            // On a wrapping level the song carries on across the edge; elsewhere tiles outside the
            // grid are skipped.
            if (level.isWrapping()) {
                x = level.wrap(x);
                y = level.wrap(y);
            } else if (!level.isInGrid(x, y)) {
                continue;
            }
            // Gives one creature whose side differs from the singer's. A charmed monster counts as
            // not hostile, so a hero's song passes it over.
            auto const creature = getEnemyAt(level, Position2D<short>{short(x), short(y)}, isHostile());
            if (!creature) continue;
            switch (song) {
            case SpellID::TUNE_OF_THE_RATTENFANGER:
                if (creature->isCreatureType(CreatureType::RODENT) && !hasSpellEffect(SpellID::STATUS_CHARMED)) {
                    creature->addSpellEffect(SpellID::STATUS_CHARMED, 10, true, {});
                }
                break;
            case SpellID::DIRGE_OF_DEATH:
                // The roll comes before the family test, so a draw is used for each enemy found,
                // even one the dirge cannot kill. Moving it changes the sequence of later dice.
                if (rollRange(1, 100) <= 20 && (creature->isCreatureType(CreatureType::ANIMAL) ||
                                                creature->isCreatureType(CreatureType::HUMANOID))) {
                    auto const* profile = ability::SpellProfile::getSpellProfile(SpellID::DIRGE_OF_DEATH);
                    creature->die(profile ? profile->getName() : std::string(), this);
                    // The shared pointer held here keeps the creature valid after its death. Skull
                    // and sound follow even when a rescue saved it.
                    spawnOn(creature->getPosition(), "skull.png", 0.05f, 8, 0.0f);
                    presentation().playSoundThrottled(SOUND_WITHER);
                }
                break;
            case SpellID::ENDLESS_LULLABY:
                // Sleepers are left out, so the lullaby does not renew a sleep that is still
                // running.
                if (rollRange(1, 100) <= 50 && !creature->hasSpellEffect(SpellID::SLEEP) &&
                    !creature->isCreatureType(CreatureType::UNDEAD) &&
                    !creature->isCreatureType(CreatureType::GOLEM) && !creature->isCreatureType(CreatureType::PLANT)) {
                    creature->fallAsleep(false);
                    presentation().playSoundThrottled(SOUND_SLEEP);
                }
                break;
            default:
                break;
            }
        }
    }
}

}  // namespace vorrak::Creatures
