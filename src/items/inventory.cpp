/*
 * Stores a hero's carried and worn items in two sets of slots and finds an item by comparing
 * pointers, so two equal potions are still two items. Nothing here moves an item between backpack
 * and equipment: a caller that wears one takes it out of the first and calls equip or equipRing
 * itself. Those two and unequip change a slot and then report it, to ItemEvents for light and to
 * the observer through equipmentChanged, which an open ChangeScope postpones.
 */
#include "items/inventory.h"

#include <algorithm>
#include <mutex>

#include "engine/format_translated.h"
#include "engine/frame_lock.h"
#include "engine/log.h"
#include "items/item_events.h"

namespace {

bool givesLight(Item const& item) { return item.getAttributeBonus(AttributeID::LIGHT_LEVEL) != 0; }

void lightChanged() { vorrak::items::ItemEvents::current().lightSourceChanged(); }

}  // namespace

Inventory::Inventory(unsigned backpackSlots) : backpack(backpackSlots) {}

void Inventory::resize(unsigned count) {
    std::lock_guard lock(vorrak::frameLock());
    backpack.resize(count);
}

bool Inventory::addItem(ItemPtr const& item) {
    if (!item) {
        writeLog(LogLevel::WARNING, "Tried to add a nullptr item to an inventory");
        return false;
    }
    std::lock_guard lock(vorrak::frameLock());
    if (item->isStackable()) {
        for (ItemPtr const& stack : backpack) {
            // The pointer test keeps an item that already sits in the backpack from being merged
            // into itself.
            if (!stack || stack == item || !item->canStackWith(*stack)) continue;
            // A stack never passes 255: the rest goes on to the next stack.
            int const moved = std::min<int>(item->getCount(), stack->getStackRoom());
            if (moved <= 0) continue;
            // For example, 10 things meeting a stack of 250 find room for 5: the stack becomes 255
            // and the item keeps 5 for the next match. When everything fits, the item's own count
            // stays as it was and no slot is taken for it.
            stack->addCount(moved);
            if (moved == item->getCount()) return true;
            item->setCount(static_cast<uint8_t>(item->getCount() - moved));
        }
    }
    auto empty = std::find(backpack.begin(), backpack.end(), nullptr);
    if (empty == backpack.end()) return false;
    *empty = item;
    return true;
}

void Inventory::removeItem(ItemPtr const& item) {
    if (!item) return;
    std::lock_guard lock(vorrak::frameLock());
    for (ItemPtr& slot : backpack) {
        if (slot == item) slot.reset();
    }
}

void Inventory::removeOne(ItemPtr const& item) {
    if (!item) return;
    std::lock_guard lock(vorrak::frameLock());
    auto found = std::find(backpack.begin(), backpack.end(), item);
    if (found == backpack.end()) return;
    // The last thing is taken by emptying the slot, because addCount does not let a stack fall
    // below 1.
    if ((*found)->getCount() > 1) {
        (*found)->addCount(-1);
    } else {
        found->reset();
    }
}

bool Inventory::contains(ItemPtr const& item) const { return indexOf(item) >= 0; }

int Inventory::indexOf(ItemPtr const& item) const {
    // Without this test a null item would match the first empty slot and pass for a held one.
    if (!item) return -1;
    auto found = std::find(backpack.begin(), backpack.end(), item);
    return found == backpack.end() ? -1 : static_cast<int>(found - backpack.begin());
}

Inventory::ItemPtr& Inventory::getEquipmentSlot(ItemType::Enum type) {
    for (size_t slot = 0; slot < EQUIPMENT_SLOTS; ++slot) {
        if (equipmentSlotTypes[slot] == type) return equipment[slot];
    }
    // Callers pass only the twelve types with a slot; anything else gets the
    // light slot rather than a reference past the array.
    writeLogf(LogLevel::WARNING, "No equipment slot for item type {}", ItemType::names[type]);
    return equipment[0];
}

Inventory::ItemPtr& Inventory::getRingSlot(size_t index) {
    return equipment[FIRST_RING_SLOT + std::min(index, RING_SLOTS - 1)];
}

void Inventory::equip(ItemPtr const& item, bool dualWielding) {
    if (!item) {
        writeLog(LogLevel::WARNING, "Tried to equip nullptr item");
        return;
    }
    std::lock_guard lock(vorrak::frameLock());
    // Only a second weapon goes to the shield slot: with slot 1 empty, a dual wielder's weapon
    // takes the path below, which finds slot 1 by type.
    if (item->getType() == ItemType::MELEE_WEAPON && dualWielding && equipment[WEAPON_SLOT]) {
        equipment[SHIELD_SLOT] = item;
    } else {
        auto slot = std::find(equipmentSlotTypes.begin(), equipmentSlotTypes.end(), item->getType());
        if (slot == equipmentSlotTypes.end()) {
            writeLogf(LogLevel::WARNING, "Tried to equip item {} that has no equipment slot", item->getId());
            return;
        }
        equipment[size_t(slot - equipmentSlotTypes.begin())] = item;
    }
    if (givesLight(*item)) lightChanged();
    equipmentChanged();
}

void Inventory::equipRing(ItemPtr const& item, size_t ringIndex) {
    if (!item || ringIndex >= RING_SLOTS) {
        writeLog(LogLevel::WARNING, "Tried to equip a ring without a ring or a ring slot");
        return;
    }
    std::lock_guard lock(vorrak::frameLock());
    auto held = std::find(equipment.begin(), equipment.end(), item);
    // The ring first leaves the slot it was worn in, so moving it to another ring slot does not
    // leave it in two.
    if (held != equipment.end()) held->reset();
    if (givesLight(*item)) lightChanged();
    equipment[FIRST_RING_SLOT + ringIndex] = item;
    if (givesLight(*item)) lightChanged();
    equipmentChanged();
}

void Inventory::unequip(ItemPtr const& item) {
    if (!item) return;
    std::lock_guard lock(vorrak::frameLock());
    auto held = std::find(equipment.begin(), equipment.end(), item);
    bool const worn = held != equipment.end();
    if (worn) held->reset();
    // The light is reported even when the item was not worn; the observer hears only of a slot
    // that was really emptied.
    if (givesLight(*item)) lightChanged();
    if (worn) equipmentChanged();
}

void Inventory::sortBackpack() {
    std::lock_guard lock(vorrak::frameLock());
    // Unstable on purpose: items of one type keep no particular order.
    std::sort(backpack.begin(), backpack.end(), [](ItemPtr const& a, ItemPtr const& b) {
        // An empty slot sorts before nothing, not even another empty one, which gives std::sort
        // the strict order it requires.
        return a && (!b || b->getType() > a->getType());
    });
}

void Inventory::identifyAll() {
    {
        // The lock covers just the slots; this block gives it back before the message goes out.
        // The 0 becomes the item's own value and hides the kind's.
        std::lock_guard lock(vorrak::frameLock());
        for (ItemPtr const& item : backpack) {
            if (item && !item->isIdentified()) item->setProperty(ItemProperty::UNIDENTIFIED, 0);
        }
    }
    vorrak::items::ItemEvents::current().message(vorrak::formatTranslated("[INVENTORY_WAS_IDENTIFIED]"),
                                                 vorrak::graphics::Colour(255, 255, 0));
}

void Inventory::serialize(vorrak::serialization::FileOutputStream& stream) const {
    // The number of equipment slots is fixed and not written. An empty inventory of 40 slots takes
    // 2 + 40 + 19 = 61 bytes.
    stream.writeU16(static_cast<uint16_t>(backpack.size()));
    auto writeSlot = [&](ItemPtr const& item) {
        stream.writeU8(item ? 1 : 0);
        if (item) stream.writeSerializable(*item);
    };
    for (ItemPtr const& item : backpack) writeSlot(item);
    for (ItemPtr const& item : equipment) writeSlot(item);
}

void Inventory::deserialize(FileInputStream& stream) {
    uint16_t const n = stream.readU16();
    // Every slot takes at least its presence byte: a count the rest of the
    // record cannot hold is damage, refused before the backpack grows.
    if (auto left = stream.bytesLeft(); left && *left < uint64_t(n) + EQUIPMENT_SLOTS) {
        stream.corrupt("inventory of " + std::to_string(n) + " slots cut short");
    }
    std::lock_guard lock(vorrak::frameLock());
    backpack.resize(n);
    for (ItemPtr& slot : backpack) {
        if (stream.readU8() != 0) slot = std::make_shared<Item>(stream);
    }
    // Items go straight into the slots here, so neither the light event nor the observer fires
    // during a load.
    for (ItemPtr& slot : equipment) {
        if (stream.readU8() != 0) slot = std::make_shared<Item>(stream);
    }
    if (stream.hasReadPastEnd()) stream.corrupt("inventory record cut short");
}
