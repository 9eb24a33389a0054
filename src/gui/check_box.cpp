/*
 * Shows a picture for the current state beside a caption and flips the state on a left press.
 * Motion must come first: it sets the hover flag, and a press relies on that flag instead of its
 * own coordinates. Drawing reads the same flag for brightness and clears it while the box is
 * inactive.
 */
#include "gui/check_box.h"

#include "engine/resource_manager.h"
#include "graphics/renderer.h"
#include "gui/button.h"

namespace vorrak::GUI {

namespace {
constexpr FontSize captionFont = 4;
}

CheckBox::CheckBox(std::string text, bool state) : caption(std::move(text)), checked(state) {
    checkedImage = ResourceManager::getTexture(ResourceManager::getTextureID("gui/checkbox_green.png"));
    uncheckedImage = ResourceManager::getTexture(ResourceManager::getTextureID("gui/checkbox_red.png"));
    TextSize size = gameRenderer ? gameRenderer->measureText(caption, captionFont, 0) : TextSize{};
    // The picture is a square as high as the caption: a caption of 120x20 gives a box of 140x20.
    setSize(static_cast<float>(size.width + size.height), static_cast<float>(size.height));
}

CheckBox::~CheckBox() = default;

bool CheckBox::handleMouseMotion(int x, int y) {
    if (!contains(x, y)) {
        hovered = false;
        return false;
    }
    if (!hovered.exchange(true)) ResourceManager::playSound(SOUND_MOUSEOVER);
    return true;
}

bool CheckBox::handleMouseButtonDown(Uint8 button, int, int) {
    // The press position is not tested: the box reacts while the pointer is on it.
    if (button != SDL_BUTTON_LEFT || !hovered) return false;
    ResourceManager::playSound(SOUND_BUTTON);
    bool now = !checked;
    // Stored before the callback, so isChecked() inside onToggle already gives the new state.
    // setChecked() does not call onToggle.
    checked = now;
    if (onToggle) onToggle(now);
    return true;
}

void CheckBox::draw(Renderer& renderer) {
    Uint8 tint = 200;
    if (!isActive()) {
        // Besides dimming, this makes presses ignored until a new motion enters the box.
        hovered = false;
        tint = 50;
    } else if (hovered) {
        tint = 255;
    }
    Texture* picture = checked ? checkedImage : uncheckedImage;
    auto const side = static_cast<float>(bounds.h);
    if (picture) {
        renderer.drawTexture(picture, static_cast<float>(bounds.x), static_cast<float>(bounds.y), side, side,
                             {tint, tint, tint}, 255, 0.0f);
    }
    renderer.drawText(caption, bounds.x + bounds.h + 8, bounds.y, captionFont, {tint, tint, tint}, 255, 0);
}

}  // namespace vorrak::GUI
