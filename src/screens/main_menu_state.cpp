#include "screens/main_menu_state.h"

#include "game/highscore.h"
#include "graphics/renderer.h"

MainMenuState::MainMenuState() {
    // Uploads that failed at the end of a run are tried again each time the menu is built.
    vorrak::highscore::retryFailedSubmissions();
}

void MainMenuState::render(Renderer& renderer) {
    SDL_Rect const all{0, 0, renderer.getWidth(), renderer.getHeight()};
    renderer.fillRect(&all, 18, 16, 24, 255);
}
