// What a screen may act on: the pack as it is at the moment of the act, not as
// it was when the screen filled its slots. A rub of the genie's lamp opens the
// lamp's shop and may then break the lamp in the same use; a sale, an
// offering, a mix or an enchantment of a thing that left the pack would pay
// for it, or make something, out of nothing.
//
// Game thread, under the frame lock, as the screens' acts are.
#pragma once

#include <memory>

class Inventory;
class Item;

namespace vorrak::GameStates {

// The backpack holds this very item, at least `units` of it (two when one
// stack is to give both potions of a mixture).
bool packHolds(Inventory const& inventory, std::shared_ptr<Item> const& item, int units = 1);

// The backpack holds it or the hero wears it (a weapon in either hand).
bool packHoldsOrWears(Inventory const& inventory, std::shared_ptr<Item> const& item);

}  // namespace vorrak::GameStates
