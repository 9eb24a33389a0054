// The kind record, its building operations and the start-up checks, on
// hand-made tables.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/resource_manager.h"
#include "engine/sound_ids.h"
#include "items/item_definition.h"
#include "items/item_kinds.h"
#include "support/test_support.h"

using vorrak::items::AttributeID;

// Exercises the item kind record on its own, without the game's real rows: the default record, the
// lookup by id, the calls that build a record, the brand lookup and the start-up check. Records
// are filled locally and read back through their getters. The lookup test works on the global
// itemDefinitions, so it swaps its own table in and must swap the old one back at the end. The
// check tests instead pass their table and lists as arguments and compare the captured log lines
// with exact text.
TEST(ItemDefinition, DefaultRecordReadsAsNoKind) {
    ItemDefinition kind;
    EXPECT_EQ(kind.getId(), 0);
    EXPECT_EQ(kind.getType(), ItemType::OTHER);
    EXPECT_EQ(kind.getRarity(), ItemRarity::MUNDANE);
    EXPECT_EQ(kind.getWeight(), 1);
    EXPECT_EQ(kind.getPrice(), 0);
    EXPECT_EQ(kind.getTexture(), nullptr);
    EXPECT_FALSE(kind.getHandlingSound());
    EXPECT_FALSE(kind.getUseSound());
    EXPECT_TRUE(kind.getProperties().empty());
    EXPECT_FALSE(kind.getEnchantment());
}

// A stray id past the table reads entry 0, the record of no kind, with a
// warning; before the table is filled it reads a default record.
TEST(ItemDefinition, AStrayIdReadsTheRecordOfNoKind) {
    std::vector<ItemDefinition> table(3);
    // Only entry 2 is filled. Entries 0 and 1 stay default records, and a size of 3 makes 2 the
    // last valid id and 3 the first stray one.
    table[2].init(2, "[ITEM_TWO]", "two.png", SOUND_WOOD, 1, ItemType::TOOL, ItemRarity::RARE, 20, false);
    // From here the local variable keeps whatever the global held before, which the last swap of
    // the test needs to restore it.
    std::swap(itemDefinitions, table);
    vorrak::testing::LogCapture log;
    // Addresses are compared because the default entries 0 and 1 have equal contents; only the
    // address shows which entry was returned.
    EXPECT_EQ(&getItemDefinition(2), &itemDefinitions[2]);
    EXPECT_TRUE(log.texts(LogLevel::WARNING).empty());
    EXPECT_EQ(&getItemDefinition(3), &itemDefinitions[0]);
    EXPECT_EQ(&getItemDefinition(65535), &itemDefinitions[0]);
    EXPECT_EQ(log.texts(LogLevel::WARNING),
              (std::vector<std::string>{"Item definition 3 requested outside the table of 3",
                                        "Item definition 65535 requested outside the table of 3"}));
    std::vector<ItemDefinition> none;
    // The global is now empty and the local none holds the three records. The two swaps at the end
    // undo this in reverse order.
    std::swap(itemDefinitions, none);
    // An empty table has no entry 0 to return, so this reference leads to a record outside the
    // table.
    ItemDefinition const& unfilled = getItemDefinition(2);
    EXPECT_EQ(unfilled.getType(), ItemType::OTHER);
    EXPECT_EQ(unfilled.getId(), 0);
    std::swap(itemDefinitions, none);
    std::swap(itemDefinitions, table);
}

TEST(ItemDefinition, InitMakesWearingTypesRepairable) {
    struct Case {
        ItemType::Enum type;
        int16_t repairable;
    };
    // The first five types expect init to set REPAIRABLE, the last three expect it unset, HELM
    // among them. A missing property reads 0, the same as a stored zero.
    for (Case c : {Case{ItemType::SHIELD, 1}, Case{ItemType::MELEE_WEAPON, 1}, Case{ItemType::ARMOUR, 1},
                   Case{ItemType::GLOVES, 1}, Case{ItemType::BOOTS, 1}, Case{ItemType::RING, 0},
                   Case{ItemType::HELM, 0}, Case{ItemType::TOOL, 0}}) {
        ItemDefinition kind;
        EXPECT_TRUE(kind.init(7, "[ITEM_X]", "x.png", SOUND_RING, 5, c.type, ItemRarity::RARE, 20, false));
        EXPECT_EQ(kind.getProperty(ItemProperty::REPAIRABLE), c.repairable) << ItemType::names[c.type];
        // init is given the bare file name; the items/ folder is expected in front of it.
        EXPECT_EQ(kind.getSpritePath(), "items/x.png");
        EXPECT_EQ(kind.getHandlingSound(), SOUND_RING);
    }
}

TEST(ItemDefinition, BonusesMergePerAttributeAndPropertiesReadFirstPair) {
    ItemDefinition kind;
    kind.addAttributeBonus(AttributeID::ARMOUR, 10);
    kind.addAttributeBonus(AttributeID::LUCK, 3);
    // 10 + (-15) gives -5. The size of 2 below shows that the second ARMOUR call changed the
    // existing entry and did not append a third.
    kind.addAttributeBonus(AttributeID::ARMOUR, -15);
    ASSERT_EQ(kind.getAttributeBonuses().size(), 2u);
    EXPECT_EQ(kind.getAttributeBonus(AttributeID::ARMOUR), -5);
    EXPECT_EQ(kind.getAttributeBonus(AttributeID::MAX_MANA), 0);

    kind.addProperty(ItemProperty::EFFECT, 88);
    // Unlike bonuses, repeated properties are not summed: the reading stays at 88, so the pair
    // added first wins.
    kind.addProperty(ItemProperty::EFFECT, 99);
    EXPECT_EQ(kind.getProperty(ItemProperty::EFFECT), 88);
    EXPECT_EQ(kind.getProperty(ItemProperty::NUTRITION), 0);

    kind.setDamage(4, 14);
    // 14 * 256 + 4 = 3588: the maximum sits in the high byte and the minimum in the low byte.
    EXPECT_EQ(kind.getProperty(ItemProperty::DAMAGE), 3588);
    EXPECT_EQ(damageMinimum(3588), 4);
    EXPECT_EQ(damageMaximum(3588), 14);
    // The widest range still packs into the signed 16-bit value and back.
    EXPECT_EQ(damageMinimum(packDamage(255, 255)), 255);
    // Two times 255 sets all 16 bits, which is -1 as a signed value, so unpacking must mask the
    // byte and not let the sign spread through the shift.
    EXPECT_EQ(damageMaximum(packDamage(255, 255)), 255);
}

TEST(ItemDefinition, BrandIsTheEnchantmentKeysPresenceNotItsValue) {
    ItemDefinition flaming;
    // 0 is a real brand, so a caller may not take a zero value for "no brand"; only a missing key
    // means that.
    flaming.addProperty(ItemProperty::ENCHANTMENT, 0);
    EXPECT_EQ(flaming.getEnchantment(), WeaponEnchantment::FLAMING);
    ItemDefinition arcane;
    arcane.addProperty(ItemProperty::ENCHANTMENT, 11);
    EXPECT_EQ(arcane.getEnchantment(), WeaponEnchantment::ARCANE);
    EXPECT_FALSE(ItemDefinition{}.getEnchantment());
}

TEST(ItemDefinition, EnumerationNamesMatchTheirValues) {
    EXPECT_EQ(ItemType::names[ItemType::LIGHT_SOURCE], "LIGHT_SOURCE");
    EXPECT_EQ(ItemType::names[ItemType::MELEE_WEAPON], "MELEE_WEAPON");
    EXPECT_EQ(ItemType::names[ItemType::OTHER], "OTHER");
    EXPECT_EQ(itemRarityNames[static_cast<size_t>(ItemRarity::SPECIAL)], "SPECIAL");
    EXPECT_EQ(weaponEnchantmentNames[static_cast<size_t>(WeaponEnchantment::DEMON_SLAYER)], "DEMON_SLAYER");
    EXPECT_EQ(weaponEnchantmentNames[static_cast<size_t>(WeaponEnchantment::ARCANE)], "ARCANE");
}

namespace {

// A small table of four kinds where entry 2 was never filled.
std::vector<ItemDefinition> tableWithGap() {
    // Entries 0 and 2 keep the default id 0; for entry 0 that equals its index, for entry 2 it
    // does not.
    std::vector<ItemDefinition> table(5);
    table[1].init(1, "[ITEM_ONE]", "one.png", SOUND_RING, 1, ItemType::RING, ItemRarity::RARE, 20, false);
    table[3].init(3, "[ITEM_THREE]", "three.png", SOUND_WOOD, 1, ItemType::TOOL, ItemRarity::MUNDANE, 20, false);
    table[4].init(4, "[ITEM_FOUR]", "four.png", SOUND_WOOD, 1, ItemType::TOOL, ItemRarity::MUNDANE, 20, false);
    return table;
}

}  // namespace

TEST(ItemDefinitionCheck, UnfilledKindIsAnErrorAndNeverFiled) {
    vorrak::testing::LogCapture log;
    RandomItemLists lists;
    checkItemDefinitions(tableWithGap(), lists);
    EXPECT_EQ(log.texts(LogLevel::ERROR),
              std::vector<std::string>{"Item with ID 2 not initialized! (is 0)\nPrevious ID: '[ITEM_ONE]'"});
    // The default record reads MUNDANE and OTHER, so this is the list the unfilled entry would
    // land in if it were filed.
    EXPECT_TRUE(lists[size_t(ItemRarity::MUNDANE)][ItemType::OTHER].empty());
    EXPECT_EQ(lists[size_t(ItemRarity::RARE)][ItemType::RING], std::vector<ItemID>{1});
    EXPECT_EQ(lists[size_t(ItemRarity::MUNDANE)][ItemType::TOOL], (std::vector<ItemID>{3, 4}));
}

TEST(ItemDefinitionCheck, InconsistentDurabilityIsWarnedWithTheKindsKey) {
    auto table = tableWithGap();
    // Closes the gap at entry 2, so that no error is logged and only the durability warnings
    // remain.
    table[2].init(2, "[ITEM_TWO]", "two.png", SOUND_WOOD, 1, ItemType::TOOL, ItemRarity::MUNDANE, 20, false);
    // No durability but costs it, is repaired and breaks at zero.
    table[3].addProperty(ItemProperty::MAX_DURABILITY_COST, 4);
    // Has to be added by hand, because init leaves a TOOL without it.
    table[3].addProperty(ItemProperty::REPAIRABLE, 1);
    table[3].addProperty(ItemProperty::DESTROYED_AT_ZERO_DURABILITY, 1);
    // Durable, but its cost range is upside down.
    table[4].addProperty(ItemProperty::MAX_DURABILITY, 100);
    table[4].addProperty(ItemProperty::MAX_DURABILITY_COST, 5);
    table[4].addProperty(ItemProperty::MIN_DURABILITY_COST, 8);

    vorrak::testing::LogCapture log;
    RandomItemLists lists;
    checkItemDefinitions(table, lists);
    EXPECT_TRUE(log.texts(LogLevel::ERROR).empty());
    EXPECT_EQ(log.texts(LogLevel::WARNING),
              (std::vector<std::string>{
                  "Suspicious item initialization: [ITEM_THREE] costs durability but has no max durability.",
                  "Suspicious item initialization: [ITEM_THREE] is repairable but has no max durability.",
                  "Suspicious item initialization: [ITEM_THREE] is destroyed when at 0 durability but has no max "
                  "durability.",
                  "Suspicious item initialization: [ITEM_FOUR] has more minimum than maximum durability cost.",
              }));
    // A warning does not keep a kind out of the lists: 3 and 4 are filed like 2.
    EXPECT_EQ(lists[size_t(ItemRarity::MUNDANE)][ItemType::TOOL], (std::vector<ItemID>{2, 3, 4}));
}
