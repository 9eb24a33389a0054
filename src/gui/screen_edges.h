// Keeping a floating box (a description, a tooltip) inside the drawing area.
#pragma once

#include <SDL.h>

#include <algorithm>

#include "gui/mouse_cursor.h"

namespace vorrak::GUI {

// The top-left corner that puts the box, with a frame of `margin` pixels
// around it, inside the screen; a box taller or wider than the screen keeps its
// top or left edge in.
inline SDL_Point insideScreen(SDL_Rect const& box, int margin) {
    int const right = MouseCursor::getScreenWidth() - margin - box.w;
    int const bottom = MouseCursor::getScreenHeight() - margin - box.h;
    return {std::max(margin, std::min(box.x, right)), std::max(margin, std::min(box.y, bottom))};
}

}  // namespace vorrak::GUI
