#include "items/item_events.h"

#include "engine/log.h"
#include "game/save_game.h"
#include "graphics/game_view.h"

namespace vorrak::items {

namespace {
ItemEvents gameEvents;
ItemEvents* installed = nullptr;
}  // namespace

void ItemEvents::message(std::string const& text, graphics::Colour const& colour) {
    // Without a running game the line goes to the log file, so that nothing the
    // player should read is lost.
    if (SaveGame* game = SaveGame::getCurrent())
        game->addLogText(colour, text);
    else
        writeLog(LogLevel::INFO, text);
}

void ItemEvents::lightSourceChanged() {
    if (auto* game = graphics::RunningGameView::getCurrent()) game->invalidateLightMap();
}

ItemEvents& ItemEvents::current() { return installed ? *installed : gameEvents; }

void ItemEvents::install(ItemEvents* events) { installed = events; }

}  // namespace vorrak::items
