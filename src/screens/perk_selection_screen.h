// The choice of a lore perk: a player with a pending choice picks one of a few
// perks it has not learned yet, drawn at random (nine with LORE_MASTER), and
// goes on to the ability screen where the new perk shows. A player who knows
// every perk takes an attribute point instead and goes on to the character
// sheet. There is no way out without choosing: no close button, no Escape.
//
// Built, given input and closed on the game thread under the frame lock.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "creatures/perk_id.h"
#include "gui/game_state.h"

class Button;
class Label;

namespace vorrak {
namespace Creatures {
class Player;
}
namespace GUI {
class LearnPerkButton;
}
}  // namespace vorrak

namespace vorrak::GameStates {

class PerkSelectionScreen : public GameState {
public:
    explicit PerkSelectionScreen(Creatures::Player& player);
    ~PerkSelectionScreen() override;

    // Arrows move the selection (and the pointer) between the offered perks,
    // Return or Space takes the selected one; no key reaches the components.
    bool handleKeyDown(SDL_Keycode key) override;

    std::vector<GUI::LearnPerkButton*> const& getPerkButtons() const { return perkButtons; }
    uint32_t getSelectedIndex() const { return selectedIndex; }
    // The hero who chooses.
    Creatures::Player& getHero() const { return *player; }
    std::shared_ptr<Label> const& getTitle() const { return title; }
    // The attribute point offered once every perk is known; null otherwise.
    std::shared_ptr<Button> const& getBonusButton() const { return bonusButton; }

private:
    void takeAttributePoint();
    void learn(PerkID::Enum perk);

    Creatures::Player* player;
    std::vector<GUI::LearnPerkButton*> perkButtons;
    uint32_t selectedIndex = 0;
    std::shared_ptr<Label> title;
    std::shared_ptr<Button> bonusButton;
};

}  // namespace vorrak::GameStates
