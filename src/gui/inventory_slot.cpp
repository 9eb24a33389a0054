/*
 * Shows and fills one inventory place without keeping the item itself: the slot holds a player and
 * an index, and looks the inventory up through the current game at each use. Reading and writing
 * branch on the kind into backpack entries, rings and other equipment. Pointer motion opens a
 * description box that goes to the parent container as its tooltip, while the slot keeps a weak
 * reference to close it again. Drawing layers the background, the item or placeholder, and the
 * hover frame.
 */
#include "gui/inventory_slot.h"

#include "creatures/playable_character.h"
#include "engine/resource_manager.h"
#include "graphics/renderer.h"
#include "gui/component_container.h"
#include "gui/hud_game.h"
#include "gui/item_description.h"
#include "items/inventory.h"
#include "items/item.h"

using vorrak::graphics::Colour;

namespace {

// Doubles as the list of kinds that have an equipment slot: hasEquipmentSlot tests this for null,
// so a case added here also makes getItem ask the inventory for that kind.
char const* placeholderOf(uint8_t kind) {
    switch (kind) {
    case ItemType::LIGHT_SOURCE: return "slots/slot_light.png";
    case ItemType::MELEE_WEAPON: return "slots/slot_righthand.png";
    case ItemType::RANGED_WEAPON: return "slots/slot_ranged_weapon.png";
    case ItemType::ARMOUR: return "slots/slot_armour.png";
    case ItemType::RING: return "slots/slot_ring.png";
    case ItemType::HELM: return "slots/slot_head.png";
    case ItemType::CLOAK: return "slots/slot_cloak.png";
    case ItemType::GLOVES: return "slots/slot_arms.png";
    case ItemType::AMULET: return "slots/slot_neck.png";
    case ItemType::BOOTS: return "slots/slot_feet.png";
    case ItemType::BELT: return "slots/slot_belt.png";
    case ItemType::SHIELD: return "slots/slot_lefthand.png";
    default: return nullptr;
    }
}

bool hasEquipmentSlot(uint8_t kind) { return placeholderOf(kind) != nullptr; }

}  // namespace

char const* InventorySlot::placeholderPath(uint8_t kind) { return placeholderOf(kind); }

InventorySlot::InventorySlot(vorrak::Creatures::PlayableCharacter& owner, size_t entry) : player(owner), index(entry) {
    background = ResourceManager::getTexture(ResourceManager::getTextureID("empty_slot.png"));
    hoverFrame = ResourceManager::getTexture(ResourceManager::getTextureID("cursor.png"));
}

InventorySlot::InventorySlot(vorrak::Creatures::PlayableCharacter& owner, ItemType::Enum slotKind, size_t entry)
    : InventorySlot(owner, entry) {
    // Set before getItem runs, which picks the place by kind. The delegated constructor has left
    // it at BACKPACK, so a backpack entry would be read instead.
    kind = slotKind;
    if (!getItem()) setTooltipText(ResourceManager::getString(getItemTypeStringID(slotKind)));
    if (char const* path = placeholderOf(kind)) setPlaceholderImage(path);
}

// Null while no game is current, so callers check the result before using it.
Inventory* InventorySlot::inventory() const {
    vorrak::GUI::HudGame* game = vorrak::GUI::HudGame::getCurrent();
    return game ? game->getInventory(player) : nullptr;
}

void InventorySlot::setPlaceholderImage(std::string const& path) {
    placeholder = ResourceManager::getTexture(ResourceManager::getTextureID(path));
}

std::shared_ptr<Item> InventorySlot::getItem() const {
    Inventory* held = inventory();
    if (!held) return nullptr;
    if (kind == BACKPACK) return index < held->getBackpackSize() ? held->getBackpackSlot(index) : nullptr;
    if (kind == ItemType::RING) return index < 8 ? held->getRingSlot(index) : nullptr;
    // Kinds without an equipment slot (tools, food, ammunition) hold nothing.
    return hasEquipmentSlot(kind) ? held->getEquipmentSlot(ItemType::Enum(kind)) : nullptr;
}

// A backpack entry is simply written, null included, and costs no energy. For an equipment slot,
// null brings back the tooltip naming the kind, while an item goes through the equipping rules and
// the player pays energy for it.
void InventorySlot::setItem(std::shared_ptr<Item> const& item) {
    Inventory* held = inventory();
    if (!held) return;
    if (kind == BACKPACK) {
        if (index < held->getBackpackSize()) held->getBackpack()[index] = item;
        setTooltipText("");
        return;
    }
    if (!item) {
        setTooltipText(ResourceManager::getString(getItemTypeStringID(ItemType::Enum(kind))));
        return;
    }
    if (kind == ItemType::RING) {
        if (index < 8) held->equipRing(item, index);
    } else {
        // A stack of 5 becomes a copy of 4 and an item of 1. The copy is made before setCount(1),
        // which changes the caller's own object, so the rest can still be counted.
        if (item->getCount() > 1) {
            // One piece is equipped; the rest goes back to the player.
            auto rest = std::make_shared<Item>(*item);
            rest->setCount(uint8_t(item->getCount() - 1));
            item->setCount(1);
            player.pickUpItem(rest, false);
        }
        held->equip(item, player.getTraitLevel(TraitID::DUAL_WEAPON_FIGHTING) != 0);
    }
    player.spendEnergy(vorrak::Creatures::PlayableCharacter::EQUIP_ENERGY);
    setTooltipText("");
}

std::shared_ptr<ItemDescription> InventorySlot::getDescription() const {
    std::lock_guard lock(descriptionMutex);
    return description.lock();
}

// The box is taken out under the lock and marked after the lock is released, so the box's code
// doesn't run with the mutex held.
void InventorySlot::closeDescription() {
    std::shared_ptr<ItemDescription> shown;
    {
        std::lock_guard lock(descriptionMutex);
        shown = description.lock();
        description.reset();
    }
    if (shown) shown->markForRemoval();
}

bool InventorySlot::handleMouseMotion(int x, int y) {
    hovered = contains(x, y);
    // While a box is alive, further motion inside the slot leaves it where it first opened; an
    // empty slot opens none.
    if (hovered && !getDescription()) {
        if (std::shared_ptr<Item> const item = getItem()) {
            auto box = std::make_shared<ItemDescription>(item);
            box->setPosition(x, y);
            {
                std::lock_guard lock(descriptionMutex);
                description = box;
            }
            if (ComponentContainer* parent = getParent()) parent->setTooltip(box);
        }
    } else if (!hovered) {
        closeDescription();
    }
    return false;
}

bool InventorySlot::handleMouseButtonDown(Uint8 button, int, int) {
    // Comes before the hover test, so a click elsewhere that reaches this slot closes the box too.
    closeDescription();
    bool const wasHovered = hovered;
    if (!wasHovered) return false;
    if (button == SDL_BUTTON_LEFT && onLeftClick) onLeftClick();
    if (button == SDL_BUTTON_RIGHT && onRightClick) onRightClick();
    return true;
}

void InventorySlot::draw(Renderer& renderer) {
    float const x = float(bounds.x), y = float(bounds.y), w = float(bounds.w), h = float(bounds.h);
    Colour const white(255, 255, 255);
    renderer.drawTexture(background, x, y, w, h, white, 255, 0.0f);
    std::shared_ptr<Item> shown = getItem();
    uint8_t alpha = 255;
    if (!shown && kind == ItemType::SHIELD) {
        // A two-handed weapon stands in the empty shield hand, faded.
        if (Inventory* held = inventory()) {
            auto const& weapon = held->getEquipmentSlot(ItemType::MELEE_WEAPON);
            if (weapon && weapon->getProperty(ItemProperty::TWO_HANDED) != 0) {
                shown = weapon;
                alpha = 128;
            }
        }
    }
    if (shown) {
        if (kind == BACKPACK) shown->render(renderer, bounds.x, bounds.y, bounds.w, bounds.h, white, alpha);
        else shown->drawEquipped(renderer, bounds.x, bounds.y, bounds.w, bounds.h, white, alpha);
    } else if (placeholder) {
        // The tint is greenish when highlighted and dark red otherwise. Highlighting shows on the
        // placeholder alone: a slot with an item looks the same either way.
        renderer.drawTexture(placeholder, x, y, w, h, highlighted ? Colour(20, 70, 50) : Colour(70, 20, 20), 255, 0.0f);
    }
    if (hovered) renderer.drawTexture(hoverFrame, x, y, w, h, white, 255, 0.0f);
}
