// One place of a player's inventory, a backpack entry or an equipment slot:
// shows its item (or the empty slot's picture), the item's description on
// hover, reports clicks to its holder, and puts an item into its place,
// equipping it with the rules that go with that.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "gui/gui_component.h"
#include "items/item_definition.h"

class Inventory;
class Item;
class ItemDescription;
class Texture;

namespace vorrak::Creatures {
class PlayableCharacter;
}

class InventorySlot : public GUIComponent {
public:
    static constexpr uint8_t BACKPACK = ItemType::OTHER;

    // A backpack entry.
    InventorySlot(vorrak::Creatures::PlayableCharacter& player, size_t index);
    // An equipment slot of the kind (for rings, the ring slot number in index).
    InventorySlot(vorrak::Creatures::PlayableCharacter& player, ItemType::Enum kind, size_t index);

    // The picture an empty equipment slot of the kind shows; null for kinds without a slot.
    static char const* placeholderPath(uint8_t kind);

    uint8_t getKind() const { return kind; }
    std::shared_ptr<Item> getItem() const;
    void setItem(std::shared_ptr<Item> const& item);
    void setHighlighted(bool value) { highlighted = value; }
    bool isHighlighted() const { return highlighted; }
    void setOnLeftClick(std::function<void()> action) { onLeftClick = std::move(action); }
    void setOnRightClick(std::function<void()> action) { onRightClick = std::move(action); }
    void setPlaceholderImage(std::string const& path);
    std::shared_ptr<ItemDescription> getDescription() const;

    bool handleMouseMotion(int x, int y) override;
    bool handleMouseButtonDown(Uint8 button, int x, int y) override;
    void draw(Renderer& renderer) override;

private:
    Inventory* inventory() const;
    void closeDescription();

    uint8_t kind = BACKPACK;
    std::atomic<bool> highlighted{false};
    Texture* background = nullptr;
    Texture* hoverFrame = nullptr;
    Texture* placeholder = nullptr;
    std::atomic<bool> hovered{false};
    vorrak::Creatures::PlayableCharacter& player;
    size_t index;
    std::function<void()> onLeftClick;
    std::function<void()> onRightClick;
    mutable std::mutex descriptionMutex;
    std::weak_ptr<ItemDescription> description;
};
