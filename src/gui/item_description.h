// The floating panel that describes one item as the character whose turn it is
// sees it: name, picture, kind, rarity, food and water, durability, break
// chance, power, weapon figures, lore perk, effect spell, bonuses, brand,
// weight and value. It grows to fit and opens where the screen has room.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/string_id.h"
#include "graphics/colour.h"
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
    // A box opened over a widget at the screen's bottom (the quick bar) grows
    // upwards and keeps its frame above `edge`, so that it never covers it.
    void keepAbove(int edge);

    static StringID getItemRarityStringID(ItemRarity rarity);

    // The lines whose figures the viewer's traits and perks change, as the
    // current player sees them; empty when the item has no such figure.
    struct Line {
        std::string text;
        vorrak::graphics::Colour colour;
    };
    static std::optional<Line> nutritionLine(Item const& item);
    static std::optional<Line> hydrationLine(Item const& item);
    static std::optional<Line> breakChanceLine(Item const& item);
    static std::optional<Line> powerLine(Item const& item);

private:
    std::weak_ptr<Item> item;
    std::optional<int> aboveEdge;
};
