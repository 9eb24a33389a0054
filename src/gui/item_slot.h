// A square slot that shows one item (or nothing) over the slot picture, tells
// its owner about left and right clicks, can be selected, and shows the item's
// description beside the pointer while hovered.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include "gui/gui_component.h"

class Item;
class ItemDescription;
class Texture;

namespace vorrak::GUI {

class ItemSlot : public GUIComponent {
public:
    using Handler = std::function<void(ItemSlot&)>;

    ItemSlot();

    void setItem(std::shared_ptr<Item> const& shown);
    std::shared_ptr<Item> getItem() const;
    void setOnClick(Handler const& handler) { onLeftClick = handler; }
    void setOnRightClick(Handler const& handler) { onRightClick = handler; }
    void setSelected(bool value) { selected = value; }
    bool isSelected() const { return selected; }
    bool isHovered() const { return hovered; }
    std::shared_ptr<ItemDescription> getDescription() const;

    bool handleMouseMotion(int x, int y) override;
    bool handleMouseButtonDown(Uint8 button, int x, int y) override;
    void draw(Renderer& renderer) override;

private:
    void closeDescription();

    Texture* background = nullptr;
    Texture* hoverFrame = nullptr;
    std::atomic<bool> hovered{false};
    std::atomic<bool> selected{false};
    Handler onLeftClick;
    Handler onRightClick;
    // The item and the box are replaced on the input thread while the slot draws.
    mutable std::mutex pointerMutex;
    std::weak_ptr<ItemDescription> description;
    std::weak_ptr<Item> item;
};

}  // namespace vorrak::GUI
