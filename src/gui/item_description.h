// The floating panel that describes one item as the character whose turn it is
// sees it: name, picture, kind, rarity, food and water, durability, break
// chance, power, weapon figures, lore perk, effect spell, bonuses, brand,
// weight and value. It grows to fit and opens where the screen has room.
#pragma once

#include <memory>

#include "engine/string_id.h"
#include "gui/gui_component.h"
#include "items/item_definition.h"

class Item;

// The key of an item kind's display name ("[ITEM_TYPE_WEAPON]" ...).
StringID getItemTypeStringID(ItemType::Enum type);

class ItemDescription : public GUIComponent {
public:
    explicit ItemDescription(std::shared_ptr<Item> const& item);

    // Places the box for a pointer at (x, y): right of and below it, flipped where the screen ends.
    void setPosition(int x, int y) override;
    void draw(Renderer& renderer) override;

    static StringID getItemRarityStringID(ItemRarity rarity);

private:
    std::weak_ptr<Item> item;
};
