#include "screens/main_menu_state.h"

#include "graphics/renderer.h"

MainMenuState::MainMenuState() = default;

void MainMenuState::render(Renderer& renderer) {
    SDL_Rect const all{0, 0, renderer.getWidth(), renderer.getHeight()};
    renderer.fillRect(&all, 18, 16, 24, 255);
}
