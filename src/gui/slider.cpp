/*
 * Turns a press or drag position into a value from 0 to 1 and draws it as a filled bar with a
 * knob.
 */
#include "gui/slider.h"

#include <algorithm>

#include "graphics/renderer.h"

Slider::Slider() { setSize(300.0f, 100.0f); }

Slider::~Slider() = default;

void Slider::setValue(float newValue) { value = std::max(std::min(newValue, 1.0f), 0.0f); }

bool Slider::handleMouseButtonDown(Uint8 button, int x, int y) {
    if (button != SDL_BUTTON_LEFT || !contains(x, y)) return false;
    float v = static_cast<float>(x - bounds.x) / static_cast<float>(bounds.w);
    // With a width of 300, a press 10 pixels in gives 0.033 and becomes 0, while 150 pixels gives
    // 0.5.
    if (v < 0.05f) v = 0.0f;
    if (v > 0.95f) v = 1.0f;
    // Stored before the action runs, so getValue already returns the new value there.
    value = v;
    if (onChange) onChange(v);
    return true;
}

bool Slider::handleMouseMotion(int x, int y) {
    if (!contains(x, y)) return false;
    if ((SDL_GetMouseState(nullptr, nullptr) & SDL_BUTTON_LMASK) == 0) return false;
    // Through the virtual slot, so a subclass's press handling is honoured.
    return handleMouseButtonDown(SDL_BUTTON_LEFT, x, y);
}

void Slider::draw(Renderer& renderer) {
    float v = value;
    int const x = bounds.x;
    int const y = bounds.y;
    int const w = bounds.w;
    int const h = bounds.h;
    SDL_Rect frame{x - 4, y - 4, w + 8, h + 8};
    renderer.fillRect(&frame, 25, 25, 25, 255);
    renderer.fillRect(&bounds, 50, 50, 50, 255);
    SDL_Rect filled{x, y, static_cast<int>(static_cast<float>(w) * v), h};
    renderer.fillRect(&filled, 128, 128, 128, 255);
    int const knobWidth = w / 16;
    // The knob travels only w - knobWidth, which keeps it inside the bar: at width 300 it is 18
    // wide and starts at 282 for value 1.
    SDL_Rect knob{static_cast<int>(static_cast<float>(w - knobWidth) * v + static_cast<float>(x)), y, knobWidth, h};
    renderer.fillRect(&knob, 200, 200, 200, 255);
}
