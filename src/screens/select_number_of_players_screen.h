// The first step of a new game: how many players (one to four) take turns at
// this machine. Each count opens the first player's character creation with
// that count; Back (or Escape) closes the screen, and since it was the only one
// the engine shows a new main menu.
#pragma once

#include <array>
#include <memory>

#include "gui/game_state.h"

class Button;

namespace vorrak::GameStates {

class SelectNumberOfPlayersScreen : public GameState {
public:
    SelectNumberOfPlayersScreen();

    // The count buttons for 1 to 4 players, and Back.
    std::shared_ptr<Button> const& getCountButton(int players) const { return countButtons.at(static_cast<size_t>(players - 1)); }
    std::shared_ptr<Button> const& getBackButton() const { return backButton; }

private:
    std::array<std::shared_ptr<Button>, 4> countButtons;
    std::shared_ptr<Button> backButton;
};

}  // namespace vorrak::GameStates
