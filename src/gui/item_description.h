// The floating panel that describes one item as the character whose turn it is
// sees it: name, picture, kind, rarity, food and water, durability, break
// chance, power, weapon figures, lore perk, effect spell, bonuses, brand,
// weight and value. It grows to fit and opens where the screen has room.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/string_id.h"
#include "graphics/colour.h"
#include "gui/gui_component.h"
#include "items/item_definition.h"

class Item;
class Texture;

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

    // What the box shows, line by line, as the current player sees it: the
    // figures are the answers of the rules' own functions (items/item_figures.h).
    struct Line {
        enum class Wrap : uint8_t { NONE, FULL, BESIDE_PICTURE };  // at the width, or 90 pixels short of it
        std::string text;
        vorrak::graphics::Colour colour;
        int size = 1;                // FontSize
        int indent = 0;              // pixels right of the box's left edge
        Wrap wrap = Wrap::NONE;
        int gapBefore = 0;           // pixels left free above it; a line without text is only a gap
        Texture* icon = nullptr;     // 32 pixels square, 8 above the line at the left edge
        vorrak::graphics::Colour iconTint{255, 255, 255};
    };
    struct LorePerk {
        std::string picture;  // path under "graphics"
        Line title, description;
    };
    struct Content {
        std::vector<Line> upper;  // from the name down to the weapon's handling, left of the picture
        std::optional<LorePerk> lore;
        std::vector<Line> lower;  // unidentified or the effect spell, the bonuses, the brand
        Line weight, value;       // the bottom corners
    };
    static Content describe(Item const& item);

    static std::optional<Line> nutritionLine(Item const& item);
    static std::optional<Line> hydrationLine(Item const& item);
    static std::optional<Line> durabilityLine(Item const& item);
    static std::optional<Line> breakChanceLine(Item const& item);
    static std::optional<Line> powerLine(Item const& item);

private:
    std::weak_ptr<Item> item;
    std::optional<int> aboveEdge;
};
