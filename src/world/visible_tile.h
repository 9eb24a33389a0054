// One entry of the level view's list of visible tiles.
#pragma once

#include "engine/position.h"
#include "graphics/colour.h"

struct VisibleTile {
    Position2D<short> tile;            // the tile in the grid (already wrapped)
    int screenX = 0;                   // left edge on screen, pixels
    int screenY = 0;                   // top edge on screen, pixels
    vorrak::graphics::Colour light;    // from the light map, halved under magical darkness
    bool water = false;                // the tile has TileFlag::WATER
};
