/*
 * Holds the pointer to the installed game, without owning it, and answers null from the shortcuts
 * while none is set.
 */
#include "gui/hud_game.h"

#include <atomic>

#include "creatures/playable_character.h"

namespace vorrak::GUI {

namespace {
std::atomic<HudGame*> installed{nullptr};
}

HudGame* HudGame::getCurrent() { return installed.load(); }
void HudGame::setCurrent(HudGame* game) { installed.store(game); }

std::shared_ptr<vorrak::Creatures::PlayableCharacter> HudGame::currentPlayer() {
    // Read once into a local, so the test and the call use the same game even if setCurrent runs
    // between them.
    HudGame* game = getCurrent();
    return game ? game->getCurrentPlayer() : nullptr;
}

QuickBarData* HudGame::currentQuickBar(std::shared_ptr<vorrak::Creatures::PlayableCharacter> const& player) {
    HudGame* game = getCurrent();
    return game && player ? game->getQuickBar(*player) : nullptr;
}

}  // namespace vorrak::GUI
