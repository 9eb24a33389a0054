/*
 * Lays out an item-choosing dialog on a given GameState and keeps its rows in step with what is
 * still held. addItemChoice adds the title, the two buttons and a list with one ItemButton per
 * item; clicking a row marks it, reports its item through onMark and enables the confirm button.
 * Rows whose item is gone are dropped by a follow pass, which runs before onConfirm and whenever
 * the dialog calls followPack.
 */
#include "screens/item_choice_face.h"

#include "gui/button.h"
#include "gui/game_state.h"
#include "gui/item_button.h"
#include "gui/label.h"
#include "gui/mouse_cursor.h"
#include "gui/scrollable_component_list.h"

namespace vorrak::GameStates {

// Shared by the returned face and the confirm button's click. That click owns this object, so a
// strong pointer back to the button would form a cycle and neither would be freed.
struct ItemChoiceFollow {
    std::function<bool(std::shared_ptr<Item> const&)> held;
    std::function<void(std::shared_ptr<Item> const&)> onMark;
    std::weak_ptr<Button> confirm;
    std::weak_ptr<ScrollableComponentList> list;
    // The caller's own vector, not a copy: it must outlive the clicks and followPack calls that
    // reach it.
    std::vector<std::shared_ptr<GUI::ItemButton>>* buttons = nullptr;

    // Returns whether a row was dropped; without a held test the rows stay as built. With rows A,
    // B and C, B marked and no longer held, B goes, the confirm button is disabled, onMark gets
    // null and the result is true.
    bool follow() {
        if (!held || !buttons) return false;
        bool changed = false;
        for (auto it = buttons->begin(); it != buttons->end();) {
            // A copy of the pointer, because erase destroys the vector's own while the button is
            // still needed below.
            std::shared_ptr<GUI::ItemButton> const button = *it;
            if (held(button->getItem())) {
                ++it;
                continue;
            }
            it = buttons->erase(it);
            if (auto const shown = list.lock()) shown->removeComponent(button);
            changed = true;
            // Losing an unmarked row leaves the mark and the confirm button as they are.
            if (!button->isSelected()) continue;
            button->setSelected(false);
            if (auto const confirming = confirm.lock()) confirming->setEnabled(false);
            if (onMark) onMark(nullptr);
        }
        return changed;
    }
};

bool ItemChoiceFace::followPack() const { return follow && follow->follow(); }

namespace {
constexpr int itemChoiceFaceMargin = 20;
constexpr int itemChoiceFaceButtonWidth = 200;
constexpr int itemChoiceFaceButtonHeight = 50;
}  // namespace

// New rows are appended to buttons, which is not cleared here. The clicks capture dialog and
// buttons by reference, so both must live as long as the widgets can be clicked.
ItemChoiceFace addItemChoice(GameState& dialog, ItemChoice const& choice,
                             std::vector<std::shared_ptr<GUI::ItemButton>>& buttons) {
    int const w = MouseCursor::getScreenWidth();
    int const h = MouseCursor::getScreenHeight();
    ItemChoiceFace face;

    choice.title->setPosition(itemChoiceFaceMargin, itemChoiceFaceMargin);
    dialog.addComponent(choice.title);

    face.confirmButton = std::make_shared<Button>(choice.confirmText, 0);
    face.confirmButton->setSize(itemChoiceFaceButtonWidth, itemChoiceFaceButtonHeight);
    face.confirmButton->setPosition(itemChoiceFaceMargin, h - itemChoiceFaceButtonHeight - itemChoiceFaceMargin);
    face.confirmButton->setEnabled(false);
    face.follow = std::make_shared<ItemChoiceFollow>();
    face.follow->held = choice.held;
    face.follow->onMark = choice.onMark;
    face.follow->confirm = face.confirmButton;
    face.follow->buttons = &buttons;
    // The pack as it is now: a mark on what it lost is gone before the dialog acts.
    face.confirmButton->setOnClick([follow = face.follow, onConfirm = choice.onConfirm] {
        follow->follow();
        if (onConfirm) onConfirm();
    });
    dialog.addComponent(face.confirmButton);

    face.abortButton = std::make_shared<Button>(StringID("[BUTTON_ABORT]"), 0);
    face.abortButton->setSize(itemChoiceFaceButtonWidth, itemChoiceFaceButtonHeight);
    face.abortButton->setPosition(w - itemChoiceFaceButtonWidth - itemChoiceFaceMargin, h - itemChoiceFaceButtonHeight - itemChoiceFaceMargin);
    face.abortButton->setOnClick([&dialog] { dialog.close(); });
    dialog.addComponent(face.abortButton);

    face.list = std::make_shared<ScrollableComponentList>();
    face.list->setSize(choice.listWidth, float(h - 200));
    face.list->setPosition(choice.title->getX(), choice.title->getY() + choice.title->getHeight() + itemChoiceFaceMargin);
    for (auto const& item : choice.items) {
        // Empty entries get no row, so a place in buttons may differ from the place in
        // choice.items.
        if (!item) continue;
        auto button = std::make_shared<GUI::ItemButton>(item);
        button->setWidth(face.list->getWidth());
        // A strong pointer in the button's own click would keep the button alive forever.
        std::weak_ptr<GUI::ItemButton> const self = button;
        // The confirming button is held weakly: it and this click both belong to the dialog.
        std::weak_ptr<Button> const confirm = face.confirmButton;
        button->setOnClick([self, confirm, &buttons, onMark = choice.onMark] {
            auto const clicked = self.lock();
            if (!clicked) return;
            // Enabled before onMark runs, so whatever onMark does to this button stands.
            if (auto const button = confirm.lock()) button->setEnabled(true);
            if (onMark) onMark(clicked->getItem());
            // Clearing every row first leaves just the clicked one marked. This follows onMark,
            // which therefore still sees the previous selection.
            for (auto const& each : buttons) each->setSelected(false);
            clicked->setSelected(true);
        });
        face.list->addComponent(button);
        buttons.push_back(button);
    }
    face.follow->list = face.list;
    dialog.addComponent(face.list);
    return face;
}

}  // namespace vorrak::GameStates
