// The branding of a melee weapon with a gem: the gem was chosen in the item
// selection, the weapon is marked here. Enchanting uses up the gem, gives the
// weapon the gem's brand (replacing any it had) and ends the hero's turn.
//
// Built, given input and closed on the game thread under the frame lock, drawn
// on the main thread.
#pragma once

#include <memory>
#include <vector>

#include "gui/game_state.h"
#include "screens/item_choice_face.h"
#include "items/item_definition.h"

class Button;
class Item;
class Label;

namespace vorrak::Creatures {
class Player;
}
namespace vorrak::GUI {
class ItemButton;
}

namespace vorrak::GameStates {

class EnchantWeapon : public GameState {
public:
    EnchantWeapon(Creatures::Player& player, std::shared_ptr<Item> gem);
    ~EnchantWeapon() override;

    // The list follows the pack: a weapon the hero no longer holds leaves it.
    void update() override;

    // The brand a gem gives; any item but the twelve gems is reported and gives FLAMING.
    static WeaponEnchantment brandOfGem(ItemID gem);
    // Uses up one gem, brands the weapon and ends the hero's turn.
    static void enchant(Creatures::Player& player, std::shared_ptr<Item> gem, std::shared_ptr<Item> const& weapon);

    std::shared_ptr<Item> const& getSelectedWeapon() const { return selectedWeapon; }
    std::vector<std::shared_ptr<GUI::ItemButton>> const& getItemButtons() const { return itemButtons; }
    std::shared_ptr<Button> const& getConfirmButton() const { return confirmButton; }
    std::shared_ptr<Button> const& getAbortButton() const { return abortButton; }
    std::shared_ptr<Label> const& getBrandLabel() const { return brandLabel; }

private:
    std::shared_ptr<Label> brandLabel;
    std::shared_ptr<Item> selectedWeapon;
    std::vector<std::shared_ptr<GUI::ItemButton>> itemButtons;
    std::shared_ptr<Button> confirmButton;
    std::shared_ptr<Button> abortButton;
    ItemChoiceFace choiceFace;
};

}  // namespace vorrak::GameStates
