// Where item rules reach beyond the items: a line for the players' message log
// and a light map that must be rebuilt. One small seam, so the rules run
// headless in tests and are routed to the running game in one place.
#pragma once

#include <string>

#include "graphics/colour.h"

namespace vorrak::items {

class ItemEvents {
public:
    virtual ~ItemEvents() = default;

    // A finished (translated and formatted) line for the message log (through
    // the presentation in the game).
    virtual void message(std::string const& text, graphics::Colour const& colour);
    // A light source was equipped or taken off: the running game's light map is
    // rebuilt before the next frame.
    virtual void lightSourceChanged();

    // The events in force: the game's own unless a test installed others.
    static ItemEvents& current();
    // Installs `events` (null restores the game's own); the caller keeps them
    // alive while installed. Game thread only.
    static void install(ItemEvents* events);
};

}  // namespace vorrak::items
