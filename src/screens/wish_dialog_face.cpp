/*
 * Stacks the dialog's widgets downwards, placing each from the measured position and height of the
 * one above, so a widget must have its size before the next is placed. Back alone hangs from the
 * bottom of the screen. The returned face shares its buttons with the dialog.
 */
#include "screens/wish_dialog_face.h"

#include <fmt/format.h>

#include "engine/resource_manager.h"
#include "gui/button.h"
#include "gui/game_state.h"
#include "gui/image.h"
#include "gui/label.h"
#include "gui/mouse_cursor.h"

namespace vorrak::GameStates {

namespace {
constexpr int choiceWidth = 400, choiceHeight = 30;
}  // namespace

WishDialogFace addWishDialogFace(GameState& dialog, WishChoices const& how) {
    int const w = MouseCursor::getScreenWidth();
    int const h = MouseCursor::getScreenHeight();
    WishDialogFace face;

    auto title = std::make_shared<Label>(how.title, 6);
    // Shifted 64 left of the middle to make room for the picture.
    title->centerOn(w / 2 - 64, 20, true);
    dialog.addComponent(title);

    how.picture->setSize(64, 64);
    how.picture->setPosition(title->getX() + title->getWidth() + 8, title->getY());
    dialog.addComponent(how.picture);

    auto prompt = std::make_shared<Label>(StringID("[SELECT_WISH]"), 5);
    prompt->setColour(255, 255, 0);
    prompt->centerOn(w / 2, how.picture->getY() + how.picture->getHeight() + 10, true);
    dialog.addComponent(prompt);

    int y = prompt->getY() + prompt->getHeight() + 8;
    for (size_t i = 0; i < how.keys.size(); ++i) {
        // Labels and keys count from 1 but onChoice gets the index from 0: "1 - ..." reports 0.
        // Only n up to 9 gives a digit key.
        int const n = int(i) + 1;
        auto button = std::make_shared<Button>(
            fmt::format("{} - {}", n, ResourceManager::getString(StringID(how.keys[i]))), SDL_Keycode('0' + n));
        button->setFontSize(4);
        button->setImage(static_cast<Texture*>(nullptr));
        button->setSize(choiceWidth, choiceHeight);
        button->centerOn(w / 2, y, true);
        // Copies the callback, since `how` is only borrowed for this call and the click comes
        // later.
        button->setOnClick([onChoice = how.onChoice, i] { onChoice(uint8_t(i)); });
        dialog.addComponent(button);
        face.choices.push_back(button);
        y += button->getHeight();
    }

    face.back = std::make_shared<Button>(StringID("[BUTTON_BACK]"), 0);
    face.back->setSize(200, 50);
    face.back->centerOn(w / 2, h - 100, true);
    face.back->setOnClick([&dialog] { dialog.close(); });
    dialog.addComponent(face.back);
    return face;
}

}  // namespace vorrak::GameStates
