/*
 * Limits a fixed value to the range from 0 to the maximum and paints it, from back to front, as
 * box, filling and whole-number label beside an optional icon.
 */
#include "gui/progress_bar.h"

#include <algorithm>

#include <fmt/format.h>

#include "graphics/renderer.h"

namespace vorrak::GUI {

// The picture is kept as a plain pointer and not owned, so it must outlive the bar.
ProgressBar::ProgressBar(float current, float full, Texture* picture, vorrak::graphics::Colour const& colour)
    : value(current), maximum(full), icon(picture), barColour(colour) {}

void ProgressBar::draw(Renderer& renderer) {
    // Guards the division by maximum below; nothing at all is drawn then.
    if (maximum <= 0.0f) return;
    float const v = value < 0.0f ? 0.0f : std::min(value, maximum);
    auto x = static_cast<float>(bounds.x);
    auto const y = static_cast<float>(bounds.y);
    auto const w = static_cast<float>(bounds.w);
    auto const h = static_cast<float>(bounds.h);
    if (icon) {
        auto const side = static_cast<float>(static_cast<int>(h));
        renderer.drawTexture(icon, x, y, side, side, barColour, 255, 0.0f);
        // The box keeps its full width, so it reaches past the bounds.
        x += side + 4.0f;
    }
    renderer.fillRectF(x, y, w, h, {64, 64, 64}, 255);
    // A 104 pixel box showing 20 of 50 gets 100 / 50 * 20 = 40 pixels.
    renderer.fillRectF(x + 2.0f, y + 2.0f, (w - 4.0f) / maximum * v, h - 4.0f, barColour, 255);
    // The label drops decimals that the filling keeps: 7.9 of 10 reads 7/10.
    renderer.drawTextCentered(fmt::format("{}/{}", static_cast<int>(v), static_cast<int>(maximum)),
                              static_cast<int>(x + w / 2.0f), static_cast<int>(y + h / 2.0f), 3, {255, 255, 255}, 255);
}

}  // namespace vorrak::GUI
