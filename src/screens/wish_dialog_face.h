// The face the two wish dialogs share (the old wizard's services, the genie's
// wishes): the title with the giver's picture at its right, the yellow prompt,
// one numbered button per choice (its digit key chooses it) and Back at the
// bottom, which closes the dialog.
//
// Built on the game thread under the frame lock, as the dialogs are.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/string_id.h"

class Button;
class GameState;
class Image;

namespace vorrak::GameStates {

struct WishChoices {
    StringID title;
    // 64 x 64, placed here at the right of the title.
    std::shared_ptr<Image> picture;
    // The choices' text keys ("[...]") in order; the buttons read "n - text".
    std::vector<std::string> keys;
    // A choice was made: its index in `keys`.
    std::function<void(uint8_t)> onChoice;
};

struct WishDialogFace {
    std::vector<std::shared_ptr<Button>> choices;
    std::shared_ptr<Button> back;
};

// Adds the title, the picture, the prompt, the choices and Back to the dialog, in that order.
WishDialogFace addWishDialogFace(GameState& dialog, WishChoices const& how);

}  // namespace vorrak::GameStates
