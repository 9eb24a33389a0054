// What is unusual about the level a character has just entered: one title and
// one description per modifier in force, in the modifiers' own order. It only
// informs; Escape, the close button or Back (Space) dismiss it.
#pragma once

#include "gui/game_state.h"

class Button;
class Level;

namespace vorrak::GameStates {

class LevelModifiersScreen : public GameState {
public:
    explicit LevelModifiersScreen(Level const& level);

    Button& getBackButton() { return *backButton; }

private:
    std::shared_ptr<Button> backButton;
};

}  // namespace vorrak::GameStates
