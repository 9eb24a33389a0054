// The mixing of two potions: the first was chosen in the item selection, the
// second is marked here. Mixing uses up both and, unless the mixture explodes,
// gives one potion whose effect follows from the two by a fixed table. A hero
// with ALCHEMY sees the outcome before mixing and never fails.
//
// Built, given input and closed on the game thread under the frame lock, drawn
// on the main thread.
#pragma once

#include <array>
#include <memory>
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

class MixPotions : public GameState {
public:
    MixPotions(Creatures::Player& player, std::shared_ptr<Item> firstPotion);
    ~MixPotions() override;

    // The list follows the pack: a potion it no longer holds leaves it.
    void update() override;

    // The effect of the mixture of two potions with these effects: the order
    // of the two does not matter.
    static ability::SpellID::Enum mixtureOf(int firstEffect, int secondEffect);
    // Uses up one of each potion and makes the mixture (or the explosion).
    static void mix(Creatures::Player& player, std::shared_ptr<Item> first, std::shared_ptr<Item> second);

    std::shared_ptr<Item> const& getSecondPotion() const { return secondPotion; }
    std::vector<std::shared_ptr<GUI::ItemButton>> const& getItemButtons() const { return itemButtons; }
    std::shared_ptr<Button> const& getMixButton() const { return mixButton; }
    std::shared_ptr<Button> const& getAbortButton() const { return abortButton; }
    // The preview of the outcome; only for a hero with ALCHEMY.
    std::shared_ptr<Label> const& getResultLabel() const { return resultLabel; }

private:
    std::shared_ptr<Label> resultLabel;
    std::shared_ptr<Item> secondPotion;
    std::vector<std::shared_ptr<GUI::ItemButton>> itemButtons;
    std::shared_ptr<Button> mixButton;
    std::shared_ptr<Button> abortButton;
    ItemChoiceFace choiceFace;
};

}  // namespace vorrak::GameStates
