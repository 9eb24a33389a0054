// The first screen. For now it only fills the window with a dark background;
// the menu itself (buttons, the animated maze behind them) comes later.
#pragma once

#include "gui/game_state.h"

class MainMenuState : public GameState {
public:
    MainMenuState();
    void render(Renderer& renderer) override;
};
