/*
 * Shows one recorded hint at a time, switching on the `closed` flag. While closed, draw looks for
 * a recorded hint not yet shown and opens it; while open, draw lays out the texts and the two
 * controls. The box owns those controls and passes mouse input to them itself. The close button
 * and Escape both end in close(), after which a later draw can open the next hint.
 */
#include "gui/hint_box.h"

#include <fmt/format.h>

#include "engine/game_engine.h"
#include "engine/resource_manager.h"
#include "engine/sound_ids.h"
#include "graphics/renderer.h"
#include "gui/button.h"
#include "gui/check_box.h"
#include "gui/hud_game.h"

namespace vorrak::GUI {

namespace {

// Without an engine, hints count as enabled.
bool hintsEnabled() { return !gameEngine || gameEngine->preferences.enableGameHints; }

// Puts the hint's name into the key pattern: a name X turns "[HINT_{}]" into "[HINT_X]". An id
// outside the table gives an empty text.
std::string hintText(uint8_t hint, char const* pattern) {
    if (hint >= HintID::COUNT) return {};
    return ResourceManager::getString(StringID(fmt::format(fmt::runtime(pattern), hintNames[hint])));
}

}  // namespace

HintBox::HintBox() {
    closeButton = std::make_unique<Button>(0);
    closeButton->setImage(std::string("close_button.png"));
    closeButton->setSize(24.0f, 24.0f);
    closeButton->setOnClick([this] { close(); });
    enabledCheckBox = std::make_unique<CheckBox>(ResourceManager::getString(StringID("[OPTION_HINTS_ENABLED]")), true);
    // Turning hints off does not close the open one; draw asks for the preference only while the
    // box is closed.
    enabledCheckBox->setOnToggle([](bool on) {
        if (gameEngine) gameEngine->preferences.enableGameHints = on;
    });
    if (HudGame* game = HudGame::getCurrent()) {
        for (uint8_t hint : game->getTriggeredHints()) shownHints.insert(hint);
    }
}

HintBox::~HintBox() = default;

void HintBox::close() {
    // exchange returns the old value, so closing twice counts once.
    if (!closed.exchange(true)) ++closings;
}

// While no hint is shown its controls are not on screen, so they take no mouse
// input: a click on the map where they last stood must reach the map.
bool HintBox::handleMouseMotion(int x, int y) {
    if (closed) return false;
    // The answer is dropped so that the close button hears of the motion too. A click, by
    // contrast, stops at the first control that takes it.
    enabledCheckBox->handleMouseMotion(x, y);
    return closeButton->handleMouseMotion(x, y);
}

bool HintBox::handleMouseButtonDown(Uint8 button, int x, int y) {
    if (closed) return false;
    if (enabledCheckBox->handleMouseButtonDown(button, x, y)) return true;
    return closeButton->handleMouseButtonDown(button, x, y);
}

bool HintBox::handleKeyDown(SDL_Keycode key) {
    // Escape is taken only while a hint is open; otherwise it is left for others.
    if (key != SDLK_ESCAPE || closed) return false;
    close();
    return true;
}

void HintBox::draw(Renderer& renderer) {
    if (closed) {
        // Hints recorded while the switch is off are not marked as shown, so they can still open
        // once it is on again.
        if (!hintsEnabled()) return;
        HudGame* game = HudGame::getCurrent();
        if (game) {
            for (uint8_t hint : game->getTriggeredHints()) {
                // An id beyond the table (only a damaged save holds one) has no texts: skipped.
                if (hint >= HintID::COUNT || shownHints.count(hint)) continue;
                shownHints.insert(hint);
                ResourceManager::playSound(SOUND_SELECT);
                // The hint and the count are set before `closed` is cleared: whoever sees the box
                // open finds the right hint, and no closing can be counted ahead of its opening.
                currentHint = hint;
                ++openings;
                closed = false;
                enabledCheckBox->setChecked(true);
                return;
            }
        }
        enabledCheckBox->setChecked(true);
        return;
    }
    int const x = bounds.x, y = bounds.y, w = bounds.w;
    renderer.fillRect(bounds, 64, 64, 64, 220);
    int const title = renderer.drawText(hintText(currentHint, "[HINT_{}]"), x + 4, y + 4, 4,
                                        vorrak::graphics::Colour(255, 255, 0), 255, w - closeButton->getWidth());
    int const text = renderer.drawText(hintText(currentHint, "[HINT_{}_DESCRIPTION]"), x + 4, y + title + 4, 4,
                                       vorrak::graphics::Colour(255, 255, 255), 255, w - 8);
    // With a title of 20, a text of 40 and a check box of 24 the height is 92. The check box then
    // starts at 64, where the text ends, and leaves 4 pixels below it.
    int const height = title + text + enabledCheckBox->getHeight() + 8;
    setHeight(height);
    closeButton->setPosition(x + w - closeButton->getWidth(), y);
    closeButton->draw(renderer);
    enabledCheckBox->centerOn(x + w / 2, y + height - enabledCheckBox->getHeight() - 4, true);
    enabledCheckBox->draw(renderer);
}

}  // namespace vorrak::GUI
