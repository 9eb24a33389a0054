// The choice of the one item a spell or ability acts on: the opener hands over
// the items to offer, the player marks one and confirms. Power 0 makes the
// confirmation cast the spell at the item with every casting rule; any other
// power applies the spell's item effect to it directly, without a cast. Aborting
// costs nothing.
//
// Built, given input and closed on the game thread under the frame lock, drawn
// on the main thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ability/spell_id.h"
#include "gui/game_state.h"
#include "screens/item_choice_face.h"

class Button;
class Item;
class Label;
class ScrollableComponentList;

namespace vorrak::Creatures {
class Player;
}
namespace vorrak::GUI {
class ItemButton;
}

namespace vorrak::GameStates {

class SelectItemState : public GameState {
public:
    SelectItemState(Creatures::Player& player, std::string const& title,
                    std::vector<std::shared_ptr<Item>> const& items, ability::SpellID::Enum spell, int power);
    ~SelectItemState() override;

    // The list follows the pack: an offered item the pack no longer holds leaves it.
    void update() override;

    // The item the prepared spell came from (a scroll, a wand): the confirmed cast
    // spends it, as it would any other cast from it; an abort keeps it.
    void setSpellSource(std::shared_ptr<Item> source) { spellSource = std::move(source); }

    std::shared_ptr<Item> const& getSelectedItem() const { return selectedItem; }
    std::vector<std::shared_ptr<GUI::ItemButton>> const& getItemButtons() const { return itemButtons; }
    std::shared_ptr<Button> const& getSelectButton() const { return selectButton; }
    std::shared_ptr<Button> const& getAbortButton() const { return abortButton; }
    std::shared_ptr<ScrollableComponentList> const& getItemList() const { return itemList; }

private:
    void confirm();

    Creatures::Player& player;
    std::shared_ptr<Item> selectedItem;
    std::shared_ptr<Item> spellSource;
    ability::SpellID::Enum const spell;
    std::vector<std::shared_ptr<GUI::ItemButton>> itemButtons;
    int const power;
    std::shared_ptr<Button> selectButton;
    std::shared_ptr<Button> abortButton;
    std::shared_ptr<ScrollableComponentList> itemList;
    ItemChoiceFace choiceFace;
};

}  // namespace vorrak::GameStates
