// The pause menu of a running game, over the screen it was opened from, which
// keeps drawing (and animating) beneath a dark veil: Continue (or Escape),
// Options, Main menu (saves first) and Save and exit. While it is the current
// screen the game beneath gets no input and runs no turns.
#pragma once

#include <SDL.h>

#include <memory>

#include "gui/game_state.h"

class Button;

namespace vorrak::GameStates {

class IngameMenu : public GameState {
public:
    // `underlying` must not be empty; the menu keeps it alive.
    explicit IngameMenu(std::shared_ptr<GameState> const& underlying);
    ~IngameMenu() override;

    void render(Renderer& renderer) override;

    Button& getButton(size_t index) { return *buttons[index]; }

private:
    std::shared_ptr<GameState> underlyingState;
    SDL_Rect veilArea;  // the window as the menu was opened
    std::shared_ptr<Button> buttons[4];
};

}  // namespace vorrak::GameStates
