// What the creature rules ask of the running game: its playable characters, the
// active spellsong, the hints and the hand-over to the death screen. The running
// game installs itself here while it is current; without one the answers are
// empty and the calls do nothing, so the rules run alone in tests.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "ability/spell_id.h"
#include "game/hint_id.h"

namespace vorrak::Creatures {

class Creature;

class RunningGameSeam {
public:
    virtual ~RunningGameSeam() = default;

    // A copy of the turn list (players and summoned creatures, in turn order).
    virtual std::vector<std::shared_ptr<Creature>> getPlayableCharacters() const = 0;
    // The spellsong being played, if any.
    virtual std::optional<vorrak::ability::SpellID::Enum> getActiveSpellsong() const = 0;
    // Starts a song (replacing any other) or, with no value, stops the song.
    virtual void setActiveSpellsong(std::optional<vorrak::ability::SpellID::Enum> song) = 0;
    // Shows a hint (a HintID) once per game.
    virtual void triggerHint(uint8_t hint) = 0;
    // A hint about one hero (hurt, short of mana, hungry): shown on that hero's
    // turn, so that in a shared game it never opens while another hero plays.
    virtual void triggerHintAbout(uint8_t hint, Creature const& hero) = 0;
    // A player has died: its death screen goes on top of the state stack.
    virtual void showDeathScreen(Creature& player) = 0;

    // The installed seam: one set with setCurrent (a test's) over the running
    // game's; null when neither is.
    static RunningGameSeam* getCurrent();
    static void setCurrent(RunningGameSeam* game);
    // The running game registers itself here while it is current.
    static void setGame(RunningGameSeam* game);
};

}  // namespace vorrak::Creatures
