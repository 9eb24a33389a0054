/*
 * Turns pointer motion, left presses and a hot key into callback calls, and paints the result.
 * Both a press inside the bounds and the hot key end in click(), which decides whether the action
 * runs. The hover flag links input to drawing: handlers set it, and draw() picks the brightness
 * from it. Caption and background are shared under textMutex, while the image pointer is atomic.
 */
#include "gui/button.h"

Button::Button(SDL_Keycode key) : hotKey(key) { setImage(std::string("button.png")); }

Button::Button(std::string const& caption, SDL_Keycode key) : Button(key) { setText(caption); }

Button::Button(StringID const& caption, SDL_Keycode key) : Button(key) { setText(caption); }

void Button::setText(std::string const& caption) {
    std::lock_guard lock(textMutex);
    text = caption;
}

void Button::setText(StringID const& caption) { setText(ResourceManager::getString(caption)); }

std::string Button::getText() const {
    std::lock_guard lock(textMutex);
    return text;
}

void Button::setImage(Texture* texture) { image = texture; }

void Button::setImage(std::string const& path) {
    image = ResourceManager::getTexture(ResourceManager::getTextureID(path));
}

void Button::setBackground(std::optional<vorrak::graphics::Colour> const& colour) {
    std::lock_guard lock(textMutex);
    background = colour;
}

void Button::click() {
    // Without an action, or while inactive, nothing happens: no sound and no highlight. The
    // callers still report the event as consumed.
    if (!onClick || !isActive()) return;
    if (clickSound) ResourceManager::playSoundThrottled(*clickSound);
    // A hot key lights the button up too, until a motion or press outside it, or a draw while
    // inactive.
    hovered = true;
    onClick();
}

bool Button::handleMouseMotion(int x, int y) {
    if (contains(x, y)) {
        // exchange returns the old value, so sound and onHover come once per entry, not on each
        // motion inside.
        if (!hovered.exchange(true)) {
            ResourceManager::playSound(SOUND_MOUSEOVER);
            if (onHover) onHover();
        }
    } else {
        hovered = false;
    }
    // Never consumed, so later components see the motion and the tooltip works.
    return false;
}

bool Button::handleKeyDown(SDL_Keycode key) {
    if (hotKey == 0 || key != hotKey) return false;
    click();
    return true;
}

bool Button::handleMouseButtonDown(Uint8 button, int x, int y) {
    bool inside = contains(x, y);
    hovered = inside;
    if (button != SDL_BUTTON_LEFT || !inside) return false;
    click();
    return true;
}

void Button::draw(Renderer& renderer) {
    Uint8 brightness = 200;
    float scale = 200.0f / 255.0f;
    if (!isActive()) {
        hovered = false;
        brightness = 50;
        scale = 50.0f / 255.0f;
    } else if (hovered) {
        brightness = 255;
        scale = 1.0f;
    }
    std::lock_guard lock(textMutex);
    if (background) {
        vorrak::graphics::Colour c1 = *background * scale;
        vorrak::graphics::Colour c2 = c1 * 0.5f;
        // The darker rectangle reaches 3 pixels past each edge: a 100x20 button at (10, 10) gets
        // 106x26 at (7, 7), and the fill on top leaves a frame.
        renderer.fillRectF(static_cast<float>(bounds.x - 3), static_cast<float>(bounds.y - 3),
                           static_cast<float>(bounds.w + 6), static_cast<float>(bounds.h + 6), c2, 255);
        renderer.fillRect(&bounds, c1.r, c1.g, c1.b, 255);
    }
    // Loaded once, so the pointer tested is the pointer drawn even if setImage runs meanwhile.
    if (Texture* shown = image.load()) renderer.drawTextureRect(shown, &bounds, brightness, brightness, brightness, 255);
    if (!text.empty()) {
        renderer.drawTextCentered(text, bounds.x + bounds.w / 2, bounds.y + bounds.h / 2, fontSize,
                                  {brightness, brightness, brightness}, 255);
    }
}
