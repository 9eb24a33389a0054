// The inventory: adding and merging (stacks never past 255), taking away,
// equipping with dual wielding and rings, light changes, sorting, identifying,
// resizing and the record.
#include <gtest/gtest.h>

#include "items/inventory.h"
#include "item_world.h"
#include "items/item_ids.h"
#include "support/record_support.h"
#include "support/test_support.h"

using vorrak::serialization::CorruptFileError;
using vorrak::testing::bytes;
using vorrak::testing::hex;
using vorrak::testing::plainItem;
using vorrak::testing::recordBytes;

namespace {

class InventoryTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { vorrak::testing::loadItemWorld(); }
    vorrak::testing::RecordedItemEvents events;
};

std::shared_ptr<Item> stack(ItemID id, int count) {
    auto item = plainItem(id);
    item->setCount(uint8_t(count));
    return item;
}

}  // namespace

TEST_F(InventoryTest, AddingMergesIntoStacksAndFillsTheFirstEmptySlot) {
    Inventory inventory(3);
    auto sword = plainItem(ItemKind::WEAPON_LONGSWORD);
    auto arrows = stack(ItemKind::AMMO_ARROW_NORMAL, 10);
    inventory.getBackpack() = {sword, nullptr, arrows};
    // A matching stack takes them all, even without an empty slot elsewhere.
    inventory.getBackpack()[1] = plainItem(ItemKind::FOOD_BREAD);
    EXPECT_TRUE(inventory.addItem(stack(ItemKind::AMMO_ARROW_NORMAL, 5)));
    EXPECT_EQ(arrows->getCount(), 15);
    inventory.getBackpack()[1] = nullptr;
    // Without a matching stack, the first empty slot, not after the last item.
    auto steel = stack(ItemKind::AMMO_BULLET_STEEL, 3);
    EXPECT_TRUE(inventory.addItem(steel));
    EXPECT_EQ(inventory.getBackpack()[1], steel);
    // Full: refused, nothing changes.
    auto club = plainItem(ItemKind::WEAPON_CLUB_MUNDANE);
    EXPECT_FALSE(inventory.addItem(club));
    EXPECT_FALSE(inventory.contains(club));
    EXPECT_FALSE(inventory.addItem(nullptr));
    // Another durability is another stack.
    auto worn = stack(ItemKind::AMMO_ARROW_NORMAL, 2);
    worn->setProperty(ItemProperty::MAX_DURABILITY, 5);
    worn->setDurability(3);
    EXPECT_FALSE(inventory.addItem(worn));
    EXPECT_EQ(arrows->getCount(), 15);
}

// Stacks fill to 255; the rest takes an empty slot or stays out, and the
// caller treats it as no room.
TEST_F(InventoryTest, MergingNeverTakesAStackPast255) {
    Inventory inventory(4);
    auto first = stack(ItemKind::AMMO_ARROW_NORMAL, 250), second = stack(ItemKind::AMMO_ARROW_NORMAL, 253);
    inventory.getBackpack() = {first, plainItem(ItemKind::WEAPON_LONGSWORD), second, nullptr};
    auto incoming = stack(ItemKind::AMMO_ARROW_NORMAL, 10);
    EXPECT_TRUE(inventory.addItem(incoming));
    EXPECT_EQ(first->getCount(), 255);
    EXPECT_EQ(second->getCount(), 255);
    EXPECT_EQ(inventory.getBackpack()[3], incoming);
    EXPECT_EQ(incoming->getCount(), 3);

    auto more = stack(ItemKind::AMMO_ARROW_NORMAL, 7);
    incoming->setCount(250);
    EXPECT_FALSE(inventory.addItem(more));  // full otherwise
    EXPECT_EQ(incoming->getCount(), 255);
    EXPECT_EQ(more->getCount(), 2);  // what did not fit stays in the item
    EXPECT_FALSE(inventory.contains(more));
}

TEST_F(InventoryTest, TakingAwayFindsTheObjectNotTheKind) {
    Inventory inventory(4);
    auto arrows = stack(ItemKind::AMMO_ARROW_NORMAL, 2), twin = stack(ItemKind::AMMO_ARROW_NORMAL, 2);
    inventory.getBackpack() = {twin, arrows, nullptr, arrows};
    inventory.removeOne(arrows);
    EXPECT_EQ(arrows->getCount(), 1);
    EXPECT_EQ(twin->getCount(), 2);
    inventory.removeOne(arrows);  // the last one empties the first slot holding it
    EXPECT_EQ(inventory.getBackpack()[1], nullptr);
    EXPECT_EQ(inventory.getBackpack()[3], arrows);
    inventory.removeItem(arrows);
    EXPECT_FALSE(inventory.contains(arrows));
    EXPECT_TRUE(inventory.contains(twin));
    EXPECT_EQ(inventory.indexOf(twin), 0);
    inventory.removeOne(plainItem(ItemKind::CANDLE));  // not held: nothing happens
}

TEST_F(InventoryTest, EquippingByTypeDualWieldingAndRings) {
    Inventory inventory(4);
    auto first = plainItem(ItemKind::WEAPON_LONGSWORD), second = plainItem(ItemKind::WEAPON_DAGGER);
    inventory.equip(second, true);  // the weapon slot is empty: slot 1
    EXPECT_EQ(inventory.getEquipmentSlots()[1], second);
    inventory.equip(first, true);  // now the shield slot
    EXPECT_EQ(inventory.getEquipmentSlots()[10], first);
    inventory.equip(first, false);  // without dual wielding: the weapon slot
    EXPECT_EQ(inventory.getEquipmentSlots()[1], first);

    auto ring = plainItem(ItemKind::MAGIC_RING_GOLD), other = plainItem(ItemKind::MAGIC_RING_MOONSTONE);
    inventory.equip(ring, false);
    EXPECT_EQ(inventory.getEquipmentSlots()[11], ring);
    inventory.equip(other, false);  // always the first ring slot
    EXPECT_EQ(inventory.getEquipmentSlots()[11], other);
    inventory.equipRing(ring, 3);
    EXPECT_EQ(inventory.getEquipmentSlots()[14], ring);
    inventory.equipRing(other, 5);  // leaves slot 11
    EXPECT_EQ(inventory.getEquipmentSlots()[11], nullptr);
    EXPECT_EQ(inventory.getRingSlot(5), other);
    EXPECT_EQ(inventory.getEquipmentSlot(ItemType::RING), inventory.getEquipmentSlots()[11]);
    EXPECT_EQ(&inventory.getEquipmentSlot(ItemType::HELM), &inventory.getEquipmentSlots()[4]);

    inventory.unequip(ring);
    EXPECT_EQ(inventory.getEquipmentSlots()[14], nullptr);
    EXPECT_FALSE(inventory.contains(ring));  // not back in the backpack
    inventory.equip(nullptr, false);
    inventory.unequip(nullptr);
    inventory.equip(plainItem(ItemKind::FOOD_BREAD), false);  // food has no slot
    EXPECT_EQ(events.lightChanges, 0);
}

TEST_F(InventoryTest, LightSourcesHaveTheLightMapRebuilt) {
    Inventory inventory(2);
    auto torch = plainItem(ItemKind::LIGHT_TORCH);
    inventory.equip(torch, false);
    EXPECT_EQ(inventory.getEquipmentSlots()[0], torch);
    EXPECT_EQ(events.lightChanges, 1);
    inventory.unequip(torch);
    EXPECT_EQ(events.lightChanges, 2);
    inventory.unequip(torch);  // also when no slot held it
    EXPECT_EQ(events.lightChanges, 3);
    auto glowing = plainItem(ItemKind::MAGIC_RING_GOLD);
    glowing->addAttributeBonus(AttributeID::LIGHT_LEVEL, 2);
    inventory.equipRing(glowing, 0);
    EXPECT_EQ(events.lightChanges, 5);
}

TEST_F(InventoryTest, SortingPutsItemsByTypeThenEmptySlots) {
    Inventory inventory(5);
    auto ring = plainItem(ItemKind::MAGIC_RING_GOLD), sword = plainItem(ItemKind::WEAPON_LONGSWORD), torch = plainItem(ItemKind::LIGHT_TORCH);
    inventory.getBackpack() = {nullptr, ring, sword, nullptr, torch};
    inventory.sortBackpack();
    EXPECT_EQ(inventory.getBackpack(), (std::vector<std::shared_ptr<Item>>{torch, sword, ring, nullptr, nullptr}));

    Inventory big(60);
    for (size_t i = 0; i < 60; i += 2) big.getBackpack()[i] = plainItem(ItemID(1 + (i * 37) % NUMBER_OF_ITEM_KINDS));
    big.sortBackpack();
    for (size_t i = 1; i < 30; ++i) EXPECT_LE(big.getBackpack()[i - 1]->getType(), big.getBackpack()[i]->getType());
    for (size_t i = 30; i < 60; ++i) EXPECT_EQ(big.getBackpack()[i], nullptr);
}

TEST_F(InventoryTest, IdentifyingTellsThePlayerEvenWithNothingToIdentify) {
    Inventory inventory(3);
    auto potion = plainItem(ItemKind::POTION), equippedScroll = plainItem(ItemKind::SPELL_SCROLL);
    inventory.getBackpack()[2] = potion;
    inventory.equip(equippedScroll, false);  // no slot: stays out; equipment is not visited anyway
    inventory.identifyAll();
    EXPECT_EQ(potion->getProperty(ItemProperty::UNIDENTIFIED), 0);
    EXPECT_EQ(equippedScroll->getProperty(ItemProperty::UNIDENTIFIED), 1);
    inventory.identifyAll();
    ASSERT_EQ(events.lines.size(), 2u);
    EXPECT_EQ(events.lines[1].text, "Everything you carry is identified.");
    EXPECT_EQ(events.lines[1].colour, vorrak::graphics::Colour(255, 255, 0));
}

TEST_F(InventoryTest, ResizingDropsTheItemsOfDroppedSlots) {
    Inventory inventory(44);
    auto kept = plainItem(ItemKind::WEAPON_LONGSWORD), lost = plainItem(ItemKind::FOOD_BREAD);
    inventory.getBackpack()[10] = kept;
    inventory.getBackpack()[43] = lost;
    inventory.resize(55);
    EXPECT_EQ(inventory.getBackpackSize(), 55u);
    EXPECT_EQ(inventory.getBackpack()[43], lost);
    inventory.resize(20);
    EXPECT_EQ(inventory.getBackpackSize(), 20u);
    EXPECT_TRUE(inventory.contains(kept));
    EXPECT_FALSE(inventory.contains(lost));
}

TEST_F(InventoryTest, RecordFixtureAndHostileRecords) {
    // Two backpack slots (bread in the second), a torch in slot 0.
    std::vector<int> fixture = {0x02, 0x00, 0x00, 0x01};
    std::vector<int> const bread = {0, 0, 0, 0, 0, 0, 9, 0, 1, 0, 0, 0, 0, 0, 0};
    std::vector<int> const torch = {0, 0, 0, 0, 0, 0, 2, 0, 1, 100, 0, 1, 0, 25, 5, 0, 0, 0};
    fixture.insert(fixture.end(), bread.begin(), bread.end());
    fixture.push_back(0x01);
    fixture.insert(fixture.end(), torch.begin(), torch.end());
    for (int i = 1; i < 19; ++i) fixture.push_back(0x00);
    std::string const record = bytes(fixture);

    Inventory inventory(44);  // a fresh player's
    inventory.deserialize(*FileInputStream::fromBytes(record));
    ASSERT_EQ(inventory.getBackpackSize(), 2u);
    EXPECT_EQ(inventory.getBackpack()[0], nullptr);
    ASSERT_NE(inventory.getBackpack()[1], nullptr);
    EXPECT_EQ(inventory.getBackpack()[1]->getId(), 9);
    ASSERT_NE(inventory.getEquipmentSlots()[0], nullptr);
    EXPECT_EQ(inventory.getEquipmentSlots()[0]->getDurability(), 100);
    EXPECT_EQ(hex(recordBytes([&](auto& s) { s.writeSerializable(inventory); })), hex(record));

    // The size of a 44-slot record with two items and a torch.
    Inventory full(44);
    full.getBackpack()[3] = plainItem(ItemKind::FOOD_BREAD);
    full.getBackpack()[40] = plainItem(ItemKind::WEAPON_LONGSWORD);
    full.equip(plainItem(ItemKind::LIGHT_TORCH), false);
    size_t const itemRecords = 15 + (15 + 3 * getItemDefinition(ItemKind::WEAPON_LONGSWORD).getAttributeBonuses().size()) + 18;
    EXPECT_EQ(recordBytes([&](auto& s) { s.writeSerializable(full); }).size(), 2 + 44 + 19 + itemRecords);

    // Hostile: a count the record cannot hold, a damaged item, a cut-off record.
    std::string huge = record;
    huge[0] = char(0xFF), huge[1] = char(0xFF);
    EXPECT_THROW(Inventory(1).deserialize(*FileInputStream::fromBytes(huge)), CorruptFileError);
    std::string badItem = record;
    badItem[4 + 6] = 0;  // bread's kind 0
    EXPECT_THROW(Inventory(1).deserialize(*FileInputStream::fromBytes(badItem)), CorruptFileError);
    EXPECT_THROW(Inventory(1).deserialize(*FileInputStream::fromBytes(record.substr(0, record.size() - 1))),
                 CorruptFileError);
}

// The wearer hears of every change of an equipment slot, a swap held in one
// scope counting as one change told when the scope closes, and of nothing that
// leaves the slots as they were.
TEST_F(InventoryTest, TheWearerIsToldOfEachChangeOfItsEquipment) {
    Inventory inventory(4);
    int told = 0;
    inventory.setEquipmentObserver([&told] { ++told; });
    auto sword = plainItem(ItemKind::WEAPON_LONGSWORD);
    auto club = plainItem(ItemKind::WEAPON_CLUB_MUNDANE);
    inventory.equip(sword, false);
    EXPECT_EQ(told, 1);
    inventory.unequip(club);  // not worn: nothing changes
    EXPECT_EQ(told, 1);
    inventory.equipRing(plainItem(ItemKind::MAGIC_RING_GOLD), 0);
    EXPECT_EQ(told, 2);
    {
        Inventory::ChangeScope swap(inventory);
        inventory.unequip(sword);
        inventory.equip(club, false);
        EXPECT_EQ(told, 2) << "held back while the swap is open";
    }
    EXPECT_EQ(told, 3);
    inventory.unequip(club);
    EXPECT_EQ(told, 4) << "told again once the scope has closed";
}
