// The face the item dialogs share (the item a spell acts on, the weapon to
// enchant, the potion to mix with): the title at the top left, the confirming
// button at the bottom left, Abort at the bottom right, and below the title a
// list of the items offered, of which one at a time is marked.
//
// Built on the game thread under the frame lock, as the dialogs are.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/string_id.h"

class Button;
class GameState;
class Item;
class Label;
class ScrollableComponentList;

namespace vorrak::GUI {
class ItemButton;
}

namespace vorrak::GameStates {

struct ItemChoice {
    // Made by the dialog; placed here at the top left.
    std::shared_ptr<Label> title;
    StringID confirmText;
    // The confirming button's click; the button is enabled once an item is marked.
    std::function<void()> onConfirm;
    float listWidth = 0.0f;
    // In the order listed; empty pointers are left out.
    std::vector<std::shared_ptr<Item>> items;
    // An item was marked: called after the confirming button is enabled and
    // before the marks move to the item's button. Called with no item when the
    // marked one left the list.
    std::function<void(std::shared_ptr<Item> const&)> onMark;
    // Whether a listed item may still be chosen: the pack holds it now. Empty
    // for items that are not the pack's (conjured ones), which stay listed.
    std::function<bool(std::shared_ptr<Item> const&)> held;
};

struct ItemChoiceFollow;

struct ItemChoiceFace {
    std::shared_ptr<Button> confirmButton;
    std::shared_ptr<Button> abortButton;  // closes the dialog
    std::shared_ptr<ScrollableComponentList> list;

    // The list follows the pack: what the pack no longer holds leaves it, and
    // a mark on it goes (the confirming button is disabled again). The dialog
    // calls this from its update; the confirming button calls it before the
    // dialog acts, so a dialog only acts on what the pack holds at that moment.
    // True when the list changed.
    bool followPack() const;

    std::shared_ptr<ItemChoiceFollow> follow;
};

// Adds the title, the confirming button, Abort and the filled list to the
// dialog, in that order; the items' buttons go into `buttons`, which must live
// as long as the dialog (their clicks mark through it).
ItemChoiceFace addItemChoice(GameState& dialog, ItemChoice const& choice,
                             std::vector<std::shared_ptr<GUI::ItemButton>>& buttons);

}  // namespace vorrak::GameStates
