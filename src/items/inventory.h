// What one hero carries: a backpack of numbered slots and 19 equipment slots,
// each empty or holding one item (a single thing or a stack). Items are found by
// object identity, never by kind.
//
// Changes happen on the game thread; every changing operation takes the frame
// lock (recursive, so callers that hold it already are fine), so the screens
// that draw the slots never see one half-done.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "game/serialization.h"
#include "items/item.h"

class Inventory : public vorrak::serialization::Serializable {
public:
    using ItemPtr = std::shared_ptr<Item>;
    static constexpr size_t EQUIPMENT_SLOTS = 19;
    static constexpr size_t FIRST_RING_SLOT = 11;
    static constexpr size_t RING_SLOTS = 8;
    static constexpr size_t WEAPON_SLOT = 1;
    static constexpr size_t SHIELD_SLOT = 10;
    // The type each equipment slot takes; slots 11-18 are the eight ring slots.
    static constexpr std::array<ItemType::Enum, EQUIPMENT_SLOTS> equipmentSlotTypes{
        ItemType::LIGHT_SOURCE, ItemType::MELEE_WEAPON, ItemType::RANGED_WEAPON, ItemType::ARMOUR, ItemType::HELM,
        ItemType::CLOAK, ItemType::GLOVES, ItemType::AMULET, ItemType::BOOTS, ItemType::BELT, ItemType::SHIELD,
        ItemType::RING, ItemType::RING, ItemType::RING, ItemType::RING, ItemType::RING, ItemType::RING,
        ItemType::RING, ItemType::RING};

    explicit Inventory(unsigned backpackSlots);

    // Grows the backpack with empty slots, or drops the slots from `count` on
    // with the items they hold.
    void resize(unsigned count);
    size_t getBackpackSize() const { return backpack.size(); }
    std::vector<ItemPtr>& getBackpack() { return backpack; }
    std::vector<ItemPtr> const& getBackpack() const { return backpack; }
    ItemPtr const& getBackpackSlot(size_t index) const { return backpack.at(index); }

    // Merges the item into matching stacks (each filled to 255 at most, in slot
    // order), then puts what is left into the first empty slot. False when
    // something is left over: it stays in the item, and the caller treats it as
    // a full backpack.
    bool addItem(ItemPtr const& item);
    // Empties every backpack slot that holds this very object.
    void removeItem(ItemPtr const& item);
    // Takes one thing from the first backpack slot holding the object.
    void removeOne(ItemPtr const& item);
    // Some backpack slot holds the object (equipment is not searched).
    bool contains(ItemPtr const& item) const;
    // The backpack index of the object; -1 when no backpack slot holds it.
    int indexOf(ItemPtr const& item) const;

    std::array<ItemPtr, EQUIPMENT_SLOTS>& getEquipmentSlots() { return equipment; }
    std::array<ItemPtr, EQUIPMENT_SLOTS> const& getEquipmentSlots() const { return equipment; }
    // The first equipment slot of the type (slot 11 for rings); pass only types
    // that have a slot.
    ItemPtr& getEquipmentSlot(ItemType::Enum type);
    // Equipment slot 11 + index (0..7).
    ItemPtr& getRingSlot(size_t index);

    // Puts the item into its type's slot (a second melee weapon of a dual
    // wielder into the shield slot), replacing what was there. The caller moves
    // items between slots; the replaced item is not kept.
    void equip(ItemPtr const& item, bool dualWielding);
    void equipRing(ItemPtr const& item, size_t ringIndex);
    // Empties the first equipment slot holding the object; the item does not
    // go to the backpack.
    void unequip(ItemPtr const& item);

    // Worn items raise maxima, so the wearer is told after every change of an
    // equipment slot made through equip, equipRing and unequip (whatever the
    // path: taken off, broken, run out, swapped) and fits its hit points and
    // mana to the maxima that are left. A copy of the inventory tells no one.
    void setEquipmentObserver(std::function<void()> observer) { equipmentObserver.call = std::move(observer); }
    // Holds the telling back while it lives: a swap of one worn item for
    // another is one change, judged when both halves are done.
    class ChangeScope {
    public:
        explicit ChangeScope(Inventory& inventory) : held(inventory) { ++held.changesOpen; }
        ~ChangeScope() {
            if (--held.changesOpen == 0) held.equipmentChanged();
        }
        ChangeScope(ChangeScope const&) = delete;
        ChangeScope& operator=(ChangeScope const&) = delete;

    private:
        Inventory& held;
    };

    // Items first, by ascending type; empty slots last.
    void sortBackpack();
    // Identifies every backpack item and tells the player.
    void identifyAll();

    // The record: backpack size (16 bits), a presence byte and an Item record
    // per backpack slot, then the same for the 19 equipment slots.
    void serialize(vorrak::serialization::FileOutputStream& stream) const override;
    void deserialize(FileInputStream& stream) override;

private:
    struct Observer {
        Observer() = default;
        Observer(Observer const&) {}
        Observer& operator=(Observer const&) { return *this; }
        std::function<void()> call;
    };
    void equipmentChanged() {
        if (changesOpen == 0 && equipmentObserver.call) equipmentObserver.call();
    }

    std::vector<ItemPtr> backpack;
    std::array<ItemPtr, EQUIPMENT_SLOTS> equipment;
    Observer equipmentObserver;
    int changesOpen = 0;
};
