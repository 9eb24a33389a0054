/*
 * Motion over the label sets one flag that steers the rest: clicks are taken and reported while it
 * is on, and drawing uses it to choose between the full and the dimmed text colour. A click is
 * judged by the last motion seen, not by its own coordinates.
 */
#include "gui/icon_label.h"

#include "graphics/renderer.h"

namespace vorrak::GUI {

namespace {

constexpr int iconSize = 32;
constexpr int textOffset = 40;

// Takes 50 off but never goes below 50: 255 becomes 205, 120 becomes 70, and 99 or less becomes
// 50, so nothing wraps around below zero.
uint8_t dimmed(uint8_t channel) { return channel < 100 ? uint8_t{50} : static_cast<uint8_t>(channel - 50); }

}  // namespace

IconLabel::IconLabel(Texture* iconTexture, std::string const& caption) : icon(iconTexture), text(caption) {
    setSize(200.0f, 32.0f);
}

std::string IconLabel::getText() const {
    std::lock_guard lock(textMutex);
    return text;
}

vorrak::graphics::Colour IconLabel::getDrawnColour() const {
    vorrak::graphics::Colour colour = textColour;
    if (hovered) return colour;
    return vorrak::graphics::Colour(dimmed(colour.r), dimmed(colour.g), dimmed(colour.b));
}

bool IconLabel::handleMouseMotion(int x, int y) {
    hovered = contains(x, y);
    if (hovered && onHover) onHover();
    return false;
}

bool IconLabel::handleMouseButtonDown(Uint8 button, int, int) {
    if (!hovered) return false;
    if (button == SDL_BUTTON_LEFT && onLeftClick) onLeftClick();
    if (button == SDL_BUTTON_RIGHT && onRightClick) onRightClick();
    return true;
}

void IconLabel::draw(Renderer& renderer) {
    vorrak::graphics::Colour const colour = getDrawnColour();
    if (icon) {
        renderer.drawTexture(icon, float(bounds.x), float(bounds.y), float(iconSize), float(iconSize),
                             vorrak::graphics::Colour(255, 255, 255), 255, 0.0f);
    }
    std::lock_guard lock(textMutex);
    renderer.drawText(text, bounds.x + textOffset, bounds.y, 0, colour, 255, 0);
}

}  // namespace vorrak::GUI
