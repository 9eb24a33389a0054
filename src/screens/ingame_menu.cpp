#include "screens/ingame_menu.h"

#include <functional>

#include "engine/game_engine.h"
#include "graphics/renderer.h"
#include "gui/button.h"
#include "gui/mouse_cursor.h"
#include "screens/main_menu_state.h"
#include "screens/options_screen.h"
#include "screens/screen_links.h"

namespace vorrak::GameStates {

IngameMenu::IngameMenu(std::shared_ptr<GameState> const& underlying)
    : GameState(false),
      underlyingState(underlying),
      veilArea{0, 0, MouseCursor::getScreenWidth(), MouseCursor::getScreenHeight()} {
    int const w = veilArea.w;

    // The buttons are drawn again only when they change, their pictures made
    // once they stand still (the first frame draws them as without); the
    // screen beneath, drawn every frame (it may animate), is no widget of the
    // menu (see render).
    setKeepOnlySteadyPictures(true);
    setKeepComponentPictures(true);

    struct Entry {
        char const* caption;
        SDL_Keycode hotKey;
        std::function<void()> action;
    };
    Entry const entries[] = {
        {"[CONTINUE_GAME_BUTTON]", SDLK_ESCAPE, [this] { close(); }},
        {"[BUTTON_OPTIONS]", 0, [] { gameEngine->pushState(std::make_shared<OptionsScreen>()); }},
        {"[BUTTON_MAIN_MENU]", 0,
         [] {
             vorrak::screens::saveCurrentGame();
             gameEngine->setState(std::make_shared<MainMenuState>());
         }},
        {"[BUTTON_SAVE_AND_EXIT]", 0,
         [] {
             // The engine's shutdown completes the queued writes of the save.
             vorrak::screens::saveCurrentGame();
             gameEngine->quit();
         }},
    };
    int top = 200;
    for (size_t i = 0; i < 4; ++i) {
        auto button = std::make_shared<Button>(StringID(entries[i].caption), entries[i].hotKey);
        button->setSize(300, 50);
        button->centerOn(w / 2, top, true);
        button->setOnClick(entries[i].action);
        top = button->getY() + button->getHeight() + 20;
        buttons[i] = button;
        addComponent(button);
    }
}

IngameMenu::~IngameMenu() = default;

void IngameMenu::render(Renderer& renderer) {
    // The screen beneath, still drawn every frame, under a veil.
    if (underlyingState) {
        underlyingState->render(renderer);
        underlyingState->drawComponents(renderer);
    }
    // Over the whole window SDL's blended fill costs most of a frame's budget
    // without a GPU; the compositor blends the same bytes straight into the
    // window's picture where it can.
    bool const over = renderer.beginTilesOver();
    renderer.fillRect(veilArea, 0, 0, 0, 200);
    if (over) renderer.endTiles();
}

}  // namespace vorrak::GameStates
