#include "screens/controls_settings.h"

#include "engine/preferences.h"
#include "engine/resource_manager.h"
#include "gui/button.h"
#include "gui/key_map_component.h"
#include "gui/label.h"
#include "gui/mouse_cursor.h"
#include "gui/scrollable_component_list.h"

namespace vorrak::GameStates {

namespace {
constexpr FontSize titleFont = 6;
}

ControlsSettings::ControlsSettings() : GameState(false) {
    int const w = MouseCursor::getScreenWidth();
    int const h = MouseCursor::getScreenHeight();

    auto title = std::make_shared<Label>(StringID("[BUTTON_CONTROLS_SETTINGS]"), titleFont);
    title->centerOn(w / 2, 20, true);
    addComponent(title);

    list = std::make_shared<ScrollableComponentList>();
    list->setSize(static_cast<float>(w - 64), static_cast<float>(h) * 0.75f);
    list->setPosition(20, title->getY() + title->getHeight());
    for (int action = 0; action < KeyAction::COUNT; ++action) {
        auto row = std::make_shared<vorrak::GUI::KeyMapComponent>(static_cast<KeyAction::Enum>(action));
        rows.push_back(row);
        list->addComponent(row);
    }
    addComponent(list);

    backButton = std::make_shared<Button>(ResourceManager::getString(StringID("[BUTTON_BACK]")), SDLK_ESCAPE);
    backButton->setSize(200.0f, 50.0f);
    backButton->centerOn(w / 2, h - 50 - 20, true);
    backButton->setOnClick([this] { close(); });
    addComponent(backButton);
}

ControlsSettings::~ControlsSettings() = default;

bool ControlsSettings::handleKeyDown(SDL_Keycode key) {
    if (GameState::handleKeyDown(key)) return true;
    if (key != SDLK_DOWN && key != SDLK_UP) return false;
    size_t const count = rows.size();
    selected = key == SDLK_DOWN ? (selected + 1) % count : (selected + count - 1) % count;
    // The selection does not scroll the list: a row never shown still lies where
    // it was last placed.
    SDL_Rect const& row = rows[selected]->getBounds();
    int const x = row.x + row.w / 2;
    int const y = row.y + row.h / 2;
    MouseCursor::instance().warpTo(static_cast<float>(x), static_cast<float>(y));
    // The warp's own motion event comes later (or never, without a window
    // system); the rows hear the pointer's new place now, so Return works at once.
    GameState::handleMouseMotion(x, y);
    return false;
}

}  // namespace vorrak::GameStates
