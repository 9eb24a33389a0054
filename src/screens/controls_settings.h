// The key bindings: one row per bindable action with the keys bound to it. A
// click on a row (or Return over it) waits for a key, which is then bound to
// that action in the engine's live key map, in use from the next key press on.
// Up and Down that no row or scroll button takes move a keyboard selection over
// the rows, carrying the pointer to the selected row.
#pragma once

#include <memory>
#include <vector>

#include "gui/game_state.h"

class Button;
class ScrollableComponentList;

namespace vorrak::GUI {
class KeyMapComponent;
}

namespace vorrak::GameStates {

class ControlsSettings : public GameState {
public:
    ControlsSettings();
    ~ControlsSettings() override;

    bool handleKeyDown(SDL_Keycode key) override;

    std::vector<std::shared_ptr<vorrak::GUI::KeyMapComponent>> const& getRows() const { return rows; }
    size_t getSelected() const { return selected; }
    std::shared_ptr<ScrollableComponentList> const& getList() const { return list; }
    std::shared_ptr<Button> const& getBackButton() const { return backButton; }

private:
    std::vector<std::shared_ptr<vorrak::GUI::KeyMapComponent>> rows;
    size_t selected = 0;
    std::shared_ptr<ScrollableComponentList> list;
    std::shared_ptr<Button> backButton;
};

}  // namespace vorrak::GameStates
