#include "gui/game_state.h"

#include "engine/game_engine.h"

void GameState::render(Renderer&) {}
void GameState::update() {}
void GameState::drawComponents(Renderer&) {}

void GameState::close() {
    if (gameEngine) gameEngine->removeState(this);
}
