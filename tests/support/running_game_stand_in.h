// The running game as the creature rules see it, for tests: installs itself as
// the current seam while it lives, answers with the characters a test gives it
// and records the hints, the song and the death screens the rules ask for.
// A test that needs more (a level seam, helpers to add heroes) derives from it.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "ability/spell_id.h"
#include "creatures/running_game_seam.h"

namespace vorrak::testing {

struct RunningGameStandIn : Creatures::RunningGameSeam {
    RunningGameStandIn() { setCurrent(this); }
    ~RunningGameStandIn() override { setCurrent(nullptr); }
    RunningGameStandIn(RunningGameStandIn const&) = delete;
    RunningGameStandIn& operator=(RunningGameStandIn const&) = delete;

    std::vector<std::shared_ptr<Creatures::Creature>> getPlayableCharacters() const override { return characters; }
    std::optional<ability::SpellID::Enum> getActiveSpellsong() const override { return song; }
    void setActiveSpellsong(std::optional<ability::SpellID::Enum> value) override { song = value; }
    void triggerHint(uint8_t hint) override { hints.push_back(hint); }
    void triggerHintAbout(uint8_t hint, Creatures::Creature const&) override { hints.push_back(hint); }
    void showDeathScreen(Creatures::Creature& player) override { deathScreens.push_back(&player); }

    std::vector<std::shared_ptr<Creatures::Creature>> characters;
    std::optional<ability::SpellID::Enum> song;
    std::vector<uint8_t> hints;
    std::vector<Creatures::Creature*> deathScreens;
};

}  // namespace vorrak::testing
