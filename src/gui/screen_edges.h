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

// The top edge of the quick bar and its buttons along the bottom of a screen of
// this size (where the in-game screens put them).
int quickBarTop(int screenWidth, int screenHeight);

// As insideScreen, and above the quick bar's edge as well: the bar is drawn
// over boxes on the screens that carry it, and a box that reaches down there on
// the others would hide it once it is back.
inline SDL_Point insideScreenAboveQuickBar(SDL_Rect const& box, int margin) {
    int const bottom = quickBarTop(MouseCursor::getScreenWidth(), MouseCursor::getScreenHeight()) - margin - box.h;
    SDL_Point const inside = insideScreen(box, margin);
    return {inside.x, std::max(margin, std::min(inside.y, bottom))};
}

}  // namespace vorrak::GUI
