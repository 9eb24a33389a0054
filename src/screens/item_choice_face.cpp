#include "screens/item_choice_face.h"

#include "gui/button.h"
#include "gui/game_state.h"
#include "gui/item_button.h"
#include "gui/label.h"
#include "gui/mouse_cursor.h"
#include "gui/scrollable_component_list.h"

namespace vorrak::GameStates {

namespace {
constexpr int margin = 20;
constexpr int buttonWidth = 200;
constexpr int buttonHeight = 50;
}  // namespace

ItemChoiceFace addItemChoice(GameState& dialog, ItemChoice const& choice,
                             std::vector<std::shared_ptr<GUI::ItemButton>>& buttons) {
    int const w = MouseCursor::getScreenWidth();
    int const h = MouseCursor::getScreenHeight();
    ItemChoiceFace face;

    choice.title->setPosition(margin, margin);
    dialog.addComponent(choice.title);

    face.confirmButton = std::make_shared<Button>(choice.confirmText, 0);
    face.confirmButton->setSize(buttonWidth, buttonHeight);
    face.confirmButton->setPosition(margin, h - buttonHeight - margin);
    face.confirmButton->setEnabled(false);
    face.confirmButton->setOnClick(choice.onConfirm);
    dialog.addComponent(face.confirmButton);

    face.abortButton = std::make_shared<Button>(StringID("[BUTTON_ABORT]"), 0);
    face.abortButton->setSize(buttonWidth, buttonHeight);
    face.abortButton->setPosition(w - buttonWidth - margin, h - buttonHeight - margin);
    face.abortButton->setOnClick([&dialog] { dialog.close(); });
    dialog.addComponent(face.abortButton);

    face.list = std::make_shared<ScrollableComponentList>();
    face.list->setSize(choice.listWidth, float(h - 200));
    face.list->setPosition(choice.title->getX(), choice.title->getY() + choice.title->getHeight() + margin);
    for (auto const& item : choice.items) {
        if (!item) continue;
        auto button = std::make_shared<GUI::ItemButton>(item);
        button->setWidth(face.list->getWidth());
        std::weak_ptr<GUI::ItemButton> const self = button;
        // The confirming button is held weakly: it and this click both belong to the dialog.
        std::weak_ptr<Button> const confirm = face.confirmButton;
        button->setOnClick([self, confirm, &buttons, onMark = choice.onMark] {
            auto const clicked = self.lock();
            if (!clicked) return;
            if (auto const button = confirm.lock()) button->setEnabled(true);
            if (onMark) onMark(clicked->getItem());
            for (auto const& each : buttons) each->setSelected(false);
            clicked->setSelected(true);
        });
        face.list->addComponent(button);
        buttons.push_back(button);
    }
    dialog.addComponent(face.list);
    return face;
}

}  // namespace vorrak::GameStates
