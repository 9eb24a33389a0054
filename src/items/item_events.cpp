#include "items/item_events.h"

#include "game/presentation.h"
#include "graphics/game_view.h"

namespace vorrak::items {

namespace {
ItemEvents gameEvents;
ItemEvents* installed = nullptr;
}  // namespace

void ItemEvents::message(std::string const& text, graphics::Colour const& colour) {
    // The presentation puts it into the running game's message log.
    presentation().addLogMessage(text, colour);
}

void ItemEvents::lightSourceChanged() {
    if (auto* game = graphics::RunningGameView::getCurrent()) game->invalidateLightMap();
}

ItemEvents& ItemEvents::current() { return installed ? *installed : gameEvents; }

void ItemEvents::install(ItemEvents* events) { installed = events; }

}  // namespace vorrak::items
