// The inspect screen of one map position: the tile's picture and name, the
// items lying there and the first creature standing there, with its attributes,
// traits and active effects. A monster the current player cannot judge keeps
// its name, numbers and traits to itself ("???"). Opened by a right click on the
// play screen and by the examine ability; read-only; Escape, the close button or
// Back (c) close it.
#pragma once

#include <string>

#include "engine/position.h"
#include "gui/game_state.h"

class Level;
class Tile;

class LoreScreen : public GameState {
public:
    // The position must lie inside the level (callers wrap it). Reads the running
    // game's light map and current player while it is built; changes nothing
    // (the level is not const only because finding its creatures is not). Game thread.
    LoreScreen(Level& level, Position2D<short> const& position);
    ~LoreScreen() override;

    // The name shown for a tile: its background kind's name, and in parentheses
    // the foreground kind's name where the player may know it (a found and
    // identified trap, an open door, dug-up treasure, any other object). What
    // the tile's picture keeps hidden (a secret door, a hidden pit, which god an
    // unidentified shrine serves) the name keeps hidden too.
    static std::string getTileName(Tile const& tile);
};

namespace vorrak::GameStates {

// Pushes the lore screen of the position (wrapped into the level) over the
// current screen. Game thread.
void openLoreScreen(Level& level, Position2D<short> const& position);

}  // namespace vorrak::GameStates
