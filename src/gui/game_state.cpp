/*
 * Gives a screen its optional close button, which leads to the engine's stack through close(), and
 * empty defaults for drawing and updating.
 */
#include "gui/game_state.h"

#include "engine/frame_pacing.h"
#include "engine/game_engine.h"
#include "graphics/renderer.h"
#include "gui/button.h"
#include "gui/mouse_cursor.h"

GameState::GameState(bool withCloseButton) {
    if (!withCloseButton) return;
    closeButton = std::make_shared<Button>(SDLK_ESCAPE);
    closeButton->setImage(std::string("close_button.png"));
    // The size comes before the position, which reads the width back: on a screen 1024 wide, x is
    // 1024 - 32 - 2 = 990.
    closeButton->setSize(32.0f, 32.0f);
    // Fixed when the screen is built: a later change of resolution does not move it.
    closeButton->setPosition(MouseCursor::getScreenWidth() - closeButton->getWidth() - 2, 2);
    closeButton->setOnClick([this] { close(); });
    addComponent(closeButton);
}

GameState::~GameState() = default;

void GameState::render(Renderer&) {}
void GameState::update() { vorrak::updateChangedNothing(); }

void GameState::close() {
    if (gameEngine) gameEngine->removeState(this);
}
