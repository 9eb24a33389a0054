/*
 * Motion and presses update the hover flag, open or close the description box and run the click
 * handlers, while drawing reads the same state. The slot holds its item and its box by weak
 * pointers, so it keeps neither of them alive. Both pointers are reached only under pointerMutex,
 * and the getters hand out strong pointers that remain valid after the lock is released.
 */
#include "gui/item_slot.h"

#include "engine/resource_manager.h"
#include "graphics/renderer.h"
#include "gui/component_container.h"
#include "gui/item_description.h"
#include "items/item.h"

namespace vorrak::GUI {

using vorrak::graphics::Colour;

ItemSlot::ItemSlot() {
    background = ResourceManager::getTexture(ResourceManager::getTextureID("empty_slot.png"));
    hoverFrame = ResourceManager::getTexture(ResourceManager::getTextureID("cursor.png"));
}

void ItemSlot::setItem(std::shared_ptr<Item> const& shown) {
    std::lock_guard lock(pointerMutex);
    item = shown;
}

std::shared_ptr<Item> ItemSlot::getItem() const {
    std::lock_guard lock(pointerMutex);
    return item.lock();
}

std::shared_ptr<ItemDescription> ItemSlot::getDescription() const {
    std::lock_guard lock(pointerMutex);
    return description.lock();
}

void ItemSlot::closeDescription() {
    // getDescription has released the lock by the time the box is marked, and a box that is
    // already gone reads as null and is skipped.
    if (std::shared_ptr<ItemDescription> const box = getDescription()) box->markForRemoval();
}

bool ItemSlot::handleMouseMotion(int x, int y) {
    hovered = contains(x, y);
    std::shared_ptr<Item> const shown = getItem();
    if (!shown) return false;
    if (!hovered) {
        closeDescription();
        return false;
    }
    if (getDescription()) return false;  // an open box stays where it was first placed
    auto box = std::make_shared<ItemDescription>(shown);
    box->setPosition(x, y);
    {
        std::lock_guard lock(pointerMutex);
        description = box;
    }
    // Until this call the local pointer is the box's only owner. Without a parent the box dies on
    // return, the weak pointer expires, and the next motion inside the slot builds another.
    if (ComponentContainer* parent = getParent()) parent->setTooltip(box);
    return false;
}

bool ItemSlot::handleMouseButtonDown(Uint8 button, int x, int y) {
    hovered = contains(x, y);
    closeDescription();
    if (!hovered) return false;
    Handler const* handler = button == SDL_BUTTON_LEFT    ? &onLeftClick
                             : button == SDL_BUTTON_RIGHT ? &onRightClick
                                                          : nullptr;
    // Another button or an unset handler leaves the press unconsumed, although the description has
    // been closed by then.
    if (!handler || !*handler) return false;
    (*handler)(*this);
    return true;
}

void ItemSlot::draw(Renderer& renderer) {
    float const x = float(bounds.x), y = float(bounds.y), w = float(bounds.w), h = float(bounds.h);
    Colour const white(255, 255, 255);
    renderer.drawTexture(background, x, y, w, h, white, 255, 0.0f);
    if (std::shared_ptr<Item> const shown = getItem()) shown->render(renderer, bounds.x, bounds.y, bounds.w, bounds.h, white, 255);
    if (hovered) renderer.drawTexture(hoverFrame, x, y, w, h, white, 255, 0.0f);
    if (selected) renderer.drawTexture(hoverFrame, x, y, w, h, Colour(0, 255, 0), 255, 0.0f);
}

}  // namespace vorrak::GUI
