// Everything that takes mouse or keyboard input: screens and widgets. Each
// operation returns true when the listener consumed the event.
#pragma once

#include <SDL.h>

class InputListener {
public:
    virtual ~InputListener() = default;

    // Pointer position in the renderer's drawing coordinates.
    virtual bool handleMouseMotion(int /*x*/, int /*y*/) { return false; }
    // Delivered only while the key is still held.
    virtual bool handleKeyDown(SDL_Keycode /*key*/) { return false; }
    // Button 1 left, 2 middle, 3 right.
    virtual bool handleMouseButtonDown(Uint8 /*button*/, int /*x*/, int /*y*/) { return false; }
    // Minus the wheel's vertical amount: negative scrolls up.
    virtual bool handleMouseWheel(int /*delta*/) { return false; }
    // The event's UTF-8 text.
    virtual bool handleTextInput(char const* /*text*/) { return false; }
};
