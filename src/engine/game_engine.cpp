#include "engine/game_engine.h"

#include "graphics/renderer.h"
#include "gui/game_state.h"

std::unique_ptr<GameEngine> gameEngine;

GameEngine::GameEngine(Preferences const& prefs) : preferences(prefs) {}
GameEngine::~GameEngine() = default;
void GameEngine::pushState(std::shared_ptr<GameState> const& state) {
    std::lock_guard lock(stateMutex);
    stateStack.push_back(state);
    currentState = state;
}
void GameEngine::setState(std::shared_ptr<GameState> state) { pushState(state); }
void GameEngine::removeState(GameState const*) {}
std::shared_ptr<GameState> GameEngine::getCurrentState() const {
    std::lock_guard lock(stateMutex);
    return currentState;
}
void GameEngine::clearStates() {}
void GameEngine::renderFrame() {}
void GameEngine::pumpEvents() {}
void GameEngine::run() {}
void GameEngine::setSoundVolume(float) {}
void GameEngine::setMusicVolume(float) {}
void GameEngine::setResolution(int, int, bool) {}
void GameEngine::setHighVideoQuality(bool) {}
bool GameEngine::isUsable() const { return renderer && renderer->isUsable(); }
bool GameEngine::isScancodeDown(SDL_Scancode) const { return false; }
