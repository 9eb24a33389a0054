// Item objects: the record byte for byte, hostile records, properties over
// their kind, stacks, durability and its message, names, pictures and moving
// between levels.
#include <gtest/gtest.h>

#include "ability/spell_id.h"
#include "game/save_game.h"
#include "items/appearances.h"
#include "items/item.h"
#include "item_world.h"
#include "items/item_ids.h"
#include "support/record_support.h"
#include "support/test_support.h"
#include "world/dungeon_kind.h"
#include "world/level.h"

using vorrak::serialization::CorruptFileError;
using vorrak::testing::bytes;
using vorrak::testing::hex;
using vorrak::testing::plainItem;
using vorrak::testing::recordBytes;

namespace {

// The item definitions are loaded once for the whole suite and shared, so a test may change its
// own items but not the definitions.
class ItemObject : public ::testing::Test {
protected:
    static void SetUpTestSuite() { vorrak::testing::loadItemWorld(); }
};

// 30 poison arrows on level 2 at (3, -1): one bonus, two own properties.
std::vector<int> const arrowRecord = {
    0x02, 0x00, 0x03, 0x00, 0xFF, 0xFF,  // level 2, (3, -1)
    0x9F, 0x00,                          // ItemID 159
    0x1E,                                // 30 arrows
    0x00, 0x00,                          // durability 0
    0x01, 0x00, 0x0B, 0x05, 0x00,        // 1 bonus: MELEE_HIT_CHANCE +5
    0x02, 0x00, 0x0E, 0x00, 0x00,        // 2 properties: UNIDENTIFIED 0,
    0x0F, 0xF6, 0xFF,                    //               EFFECT_POWER -10
};

}  // namespace

TEST_F(ItemObject, RecordFixtureReadsAndWritesBackByteForByte) {
    std::string const record = bytes(arrowRecord);
    // The fixed part takes 15 bytes: level 2, position 4, kind 2, count 1, durability 2 and two
    // list lengths of 2 each. Every bonus or property adds a one-byte key and a two-byte value, so
    // this record has 15 + 3 + 6 = 24 bytes.
    ASSERT_EQ(record.size(), 15u + 3 * 1 + 3 * 2);
    Item item(*FileInputStream::fromBytes(record));
    EXPECT_EQ(item.getLevelId(), 2);
    EXPECT_EQ(item.getPosition(), Position2D<short>(3, -1));
    EXPECT_EQ(item.getId(), 159);
    EXPECT_EQ(item.getCount(), 30);
    EXPECT_EQ(item.getAttributeBonus(AttributeID::MELEE_HIT_CHANCE), 5);
    EXPECT_EQ(item.getProperty(ItemProperty::EFFECT_POWER), -10);
    // The record has no EFFECT key, so the getter falls back to the definition of kind 159.
    EXPECT_EQ(item.getProperty(ItemProperty::EFFECT), 224);  // the kind's own
    EXPECT_FALSE(item.wasLowDurabilityWarned());
    EXPECT_EQ(hex(recordBytes([&](auto& s) { s.writeSerializable(item); })), hex(record));

    // A new item without bonuses or own properties is 15 bytes.
    auto bread = plainItem(ItemKind::FOOD_BREAD);
    // The two bytes that are not 0 are the kind 9 at offset 6 and the count 1 at offset 8.
    EXPECT_EQ(recordBytes([&](auto& s) { s.writeSerializable(*bread); }),
              bytes({0, 0, 0, 0, 0, 0, 9, 0, 1, 0, 0, 0, 0, 0, 0}));
}

TEST_F(ItemObject, HostileRecordsAreRefused) {
    struct Case {
        char const* name;
        // Counted from the start of the record: 6 is the kind, 8 the count, 11 the number of
        // bonuses, 13 the bonus key, 16 the number of properties, 18 and 21 the property keys. A
        // second bonus in the fixture would move everything from 16 on by 3.
        size_t offset;
        std::vector<int> replacement;
    };
    // Each case spoils one spot of a record that reads well in the test above. "effect 360" turns
    // the key at 18 into 1, EFFECT, and its value into 0x0168 = 360; "same key twice" repeats at
    // 21 the 0x0E already standing at 18.
    Case const cases[] = {
        {"kind 0", 6, {0x00, 0x00}},
        {"kind 319", 6, {0x3F, 0x01}},
        {"empty stack", 8, {0x00}},
        {"41 bonuses", 11, {0x29, 0x00}},
        {"attribute 40", 13, {0x28}},
        {"property key 28", 18, {0x1C}},
        {"effect 360", 18, {0x01, 0x68, 0x01}},
        {"negative effect", 18, {0x01, 0xFF, 0xFF}},
        {"same key twice", 21, {0x0E}},
        {"29 properties", 16, {0x1D, 0x00}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        std::string record = bytes(arrowRecord);
        for (size_t i = 0; i < c.replacement.size(); ++i) record[c.offset + i] = char(c.replacement[i]);
        EXPECT_THROW(Item(*FileInputStream::fromBytes(record)), CorruptFileError);
    }
    SCOPED_TRACE("cut short");
    std::string const record = bytes(arrowRecord);
    // Without its last byte the second property's value is only half there.
    EXPECT_THROW(Item(*FileInputStream::fromBytes(record.substr(0, record.size() - 1))), CorruptFileError);
    // No effect at all (one past the last spell) is a valid value.
    std::string noEffect = record;
    // The first property becomes EFFECT with the value COUNT, low byte first like the other
    // numbers of the record. COUNT must pass although 360 above is refused.
    noEffect[18] = 0x01;
    noEffect[19] = char(vorrak::ability::SpellID::COUNT & 0xff);
    noEffect[20] = char(vorrak::ability::SpellID::COUNT >> 8);
    EXPECT_NO_THROW(Item(*FileInputStream::fromBytes(noEffect)));
}

TEST_F(ItemObject, OwnPropertiesHideTheKindsAndBrandsAreTheKeysPresence) {
    auto potion = plainItem(ItemKind::POTION);
    EXPECT_EQ(potion->getProperty(ItemProperty::UNIDENTIFIED), 1);
    potion->setProperty(ItemProperty::UNIDENTIFIED, 0);
    // The second call must replace the entry, not add another, so one own property is left. The
    // stored 0 counts as a value: it hides the kind's 1 instead of falling back to it.
    potion->setProperty(ItemProperty::UNIDENTIFIED, 0);
    EXPECT_EQ(potion->getProperty(ItemProperty::UNIDENTIFIED), 0);
    EXPECT_EQ(potion->getOwnProperties().size(), 1u);
    EXPECT_EQ(getItemDefinition(ItemKind::POTION).getProperty(ItemProperty::UNIDENTIFIED), 1);

    EXPECT_EQ(plainItem(ItemKind::WEAPON_FLAME_BLADE)->getEnchantment(), WeaponEnchantment::FLAMING);  // FLAMING is 0
    auto sword = plainItem(ItemKind::WEAPON_LONGSWORD);
    EXPECT_EQ(sword->getEnchantment(), std::nullopt);
    // Because FLAMING is 0, a test for a non-zero value would miss it; having the key is what
    // makes the sword enchanted.
    sword->setProperty(ItemProperty::ENCHANTMENT, 0);
    EXPECT_EQ(sword->getEnchantment(), WeaponEnchantment::FLAMING);

    EXPECT_EQ(sword->getType(), ItemType::MELEE_WEAPON);
    // Item has a getType of its own with another result type, so the base version has to be called
    // by its full name.
    EXPECT_EQ(sword->GameObject::getType(), GameObject::ITEM);
    EXPECT_EQ(sword->getDurability(), getItemDefinition(ItemKind::WEAPON_LONGSWORD).getProperty(ItemProperty::MAX_DURABILITY));
    auto arrows = plainItem(ItemKind::AMMO_ARROW_NORMAL);
    arrows->setCount(12);
    // The weight grows with the stack, 12 * 15 = 180, while the price stays 2 for the same twelve
    // arrows.
    EXPECT_EQ(arrows->getTotalWeight(), 12 * 15);
    EXPECT_EQ(arrows->getPrice(), 2);
}

// A stack holds 1 to 255 things and never wraps.
TEST_F(ItemObject, StackCountsStayWithinOneTo255) {
    auto arrows = plainItem(ItemKind::AMMO_ARROW_NORMAL);
    arrows->setCount(250);
    vorrak::testing::LogCapture log;
    // 250 + 10 = 260 stops at 255, where a single byte would wrap to 4. Taking 300 away then stops
    // at 1, not 0, so addCount cannot empty a stack. Each of these two cuts logs a warning; the
    // later calls stay in range, 1 + 4 - 1 = 4.
    arrows->addCount(10);
    EXPECT_EQ(arrows->getCount(), 255);
    arrows->addCount(-300);
    EXPECT_EQ(arrows->getCount(), 1);
    EXPECT_EQ(log.texts(LogLevel::WARNING).size(), 2u);
    arrows->addCount(4);
    arrows->addCount(-1);
    EXPECT_EQ(arrows->getCount(), 4);
}

TEST_F(ItemObject, StackingComparesKindDurabilityAndEffectOnly) {
    auto a = plainItem(ItemKind::AMMO_ARROW_NORMAL), b = plainItem(ItemKind::AMMO_ARROW_NORMAL);
    EXPECT_TRUE(a->canStackWith(*b));
    b->setDurability(0);
    // Durability is held within the item's maximum, so b gets a maximum of 10 before 5 is set.
    b->setProperty(ItemProperty::MAX_DURABILITY, 10);
    b->setDurability(5);
    EXPECT_FALSE(a->canStackWith(*b));  // other durability

    auto known = plainItem(ItemKind::POTION), unknown = plainItem(ItemKind::POTION);
    known->setProperty(ItemProperty::EFFECT, 149);
    unknown->setProperty(ItemProperty::EFFECT, 149);
    known->setProperty(ItemProperty::UNIDENTIFIED, 0);
    EXPECT_TRUE(known->canStackWith(*unknown));
    unknown->setProperty(ItemProperty::EFFECT, 3);
    EXPECT_FALSE(known->canStackWith(*unknown));
    EXPECT_FALSE(plainItem(ItemKind::WEAPON_LONGSWORD)->canStackWith(*plainItem(ItemKind::WEAPON_LONGSWORD)));  // not a stackable kind
}

TEST_F(ItemObject, DurabilityIsBoundedAndWarnsOnceWhenLow) {
    vorrak::testing::RecordedItemEvents events;
    auto pickaxe = plainItem(ItemKind::TOOL_PICKAXE);  // maximum 100
    ASSERT_EQ(pickaxe->getDurability(), 100);
    pickaxe->setDurability(500);
    EXPECT_EQ(pickaxe->getDurability(), 100);
    pickaxe->setDurability(-5);
    EXPECT_EQ(pickaxe->getDurability(), 0);

    // The fall went from 100 to 0 in one step and is judged from the 100, so even an item at 0 has
    // given no warning.
    EXPECT_TRUE(events.lines.empty());

    // The test looks at the durability before the change.
    pickaxe = plainItem(ItemKind::TOOL_PICKAXE);
    pickaxe->setDurability(21);
    pickaxe->setDurability(20);
    EXPECT_TRUE(events.lines.empty());  // judged from 21
    // A fifth of 100 is 20, and this change starts from 20, which already counts as low. The text
    // names the new value, 19.
    pickaxe->setDurability(19);
    ASSERT_EQ(events.lines.size(), 1u);
    EXPECT_EQ(events.lines[0].text, "Your Pickaxe is wearing out (19/100).");
    EXPECT_EQ(events.lines[0].colour, vorrak::graphics::Colour(150, 150, 150));
    pickaxe->setDurability(18);
    pickaxe->setDurability(80);  // a rise that starts low keeps the flag
    // This fall starts from 80, above a fifth, but a fall does not clear the flag, so the next
    // step from 20 to 19 stays silent.
    pickaxe->setDurability(20);
    pickaxe->setDurability(19);
    EXPECT_EQ(events.lines.size(), 1u);
    pickaxe->setDurability(90);  // starts low too: the flag stays
    pickaxe->setDurability(20);
    pickaxe->setDurability(19);
    EXPECT_EQ(events.lines.size(), 1u);
    pickaxe->setDurability(90);
    pickaxe->setDurability(95);  // starts above a fifth: clears it
    pickaxe->setDurability(20);
    EXPECT_EQ(events.lines.size(), 1u);
    pickaxe->setDurability(19);
    EXPECT_EQ(events.lines.size(), 2u);

    auto bread = plainItem(ItemKind::FOOD_BREAD);  // no durability
    // Bread has a maximum of 0, so 50 is cut to 0, and neither call gives a warning.
    bread->setDurability(50);
    bread->reduceDurability(10);
    EXPECT_EQ(bread->getDurability(), 0);
    EXPECT_EQ(events.lines.size(), 2u);
}

TEST_F(ItemObject, IdentifiedScrollsAndPotionsNameTheirSpell) {
    auto scroll = plainItem(ItemKind::SPELL_SCROLL);
    scroll->setProperty(ItemProperty::EFFECT, 3);  // MAGE_ARMOUR
    EXPECT_EQ(scroll->getName(), "Spell Scroll");
    scroll->setProperty(ItemProperty::UNIDENTIFIED, 0);
    EXPECT_EQ(scroll->getName(), "Spell Scroll (Arcane Armour)");
    auto potion = plainItem(ItemKind::POTION);
    potion->setProperty(ItemProperty::EFFECT, 149);
    potion->setProperty(ItemProperty::UNIDENTIFIED, 0);
    EXPECT_EQ(potion->getName(), "Potion (Haste)");
    auto mushroom = plainItem(ItemKind::MUSHROOM);
    mushroom->setProperty(ItemProperty::EFFECT, 280);
    mushroom->setProperty(ItemProperty::UNIDENTIFIED, 0);
    // The mushroom is identified and has an effect, yet its name leaves the spell out.
    EXPECT_EQ(mushroom->getName(), "Mushroom");
}

TEST_F(ItemObject, PotionWithoutAnAppearanceShowsTheKindsPicture) {
    auto potion = plainItem(ItemKind::POTION);
    potion->setProperty(ItemProperty::EFFECT, 2);  // no potion effect has spell 2
    // The test rests on this: with an appearance for spell 2, the potion would have a picture of
    // its own.
    EXPECT_EQ(getPotionAppearance(2), nullptr);
    EXPECT_EQ(potion->getTexture(), getItemDefinition(ItemKind::POTION).getTexture());
    EXPECT_EQ(plainItem(ItemKind::WEAPON_LONGSWORD)->getTexture(), getItemDefinition(ItemKind::WEAPON_LONGSWORD).getTexture());
}

TEST_F(ItemObject, MovingBetweenLevelsMovesTheItemBetweenTheirLists) {
    auto game = std::make_unique<SaveGame>();
    game->addLevel(std::make_unique<Level>(1, vorrak::dungeon::MAZEHOLD, 10, 1));
    game->addLevel(std::make_unique<Level>(2, vorrak::dungeon::MAZEHOLD, 10, 2));
    // Moving the unique_ptr hands over the game without moving the object, so these raw pointers
    // stay good until the current game is replaced at the end.
    Level* first = game->getLevel(1);
    Level* second = game->getLevel(2);
    SaveGame::setCurrent(std::move(game));

    auto item = plainItem(ItemKind::WEAPON_LONGSWORD);
    // A new item is on level 0 and in no list, so this first move only adds it.
    item->setPosition({2, 2}, 1);
    EXPECT_EQ(first->getItems(), std::vector{item});
    item->setPosition({3, 4}, 1);  // same level: no list changes
    EXPECT_EQ(first->getItems(), std::vector{item});
    EXPECT_EQ(first->getItemsAt({3, 4}), std::vector{item});
    item->setPosition({5, 5}, 2);
    EXPECT_TRUE(first->getItems().empty());
    EXPECT_EQ(second->getItemsAt({5, 5}), std::vector{item});
    // Level 0 stands for no level: the item leaves the second list and joins none.
    item->setPosition({0, 0}, 0);
    EXPECT_TRUE(second->getItems().empty());
    EXPECT_EQ(item->getLevel(), nullptr);

    // An item without a shared owner moves its place only.
    Item loose(getItemDefinition(ItemKind::WEAPON_LONGSWORD));
    vorrak::testing::LogCapture log;
    loose.setPosition({1, 1}, 1);
    EXPECT_TRUE(first->getItems().empty());
    EXPECT_EQ(loose.getLevelId(), 1);
    // The current game is global, so it is cleared for the tests that follow.
    SaveGame::setCurrent(nullptr);
}

TEST_F(ItemObject, CopyIsANewObjectWithEveryField) {
    auto pickaxe = plainItem(ItemKind::TOOL_PICKAXE);
    pickaxe->addAttributeBonus(AttributeID::STRENGTH, 3);
    pickaxe->setProperty(ItemProperty::EFFECT_POWER, 7);
    pickaxe->setDurability(20);
    pickaxe->setDurability(10);  // warned
    auto copy = std::make_shared<Item>(*pickaxe);
    // Equal records cover every written field at once. The warned flag is not part of the record
    // and is checked separately below.
    EXPECT_EQ(recordBytes([&](auto& s) { s.writeSerializable(*copy); }),
              recordBytes([&](auto& s) { s.writeSerializable(*pickaxe); }));
    EXPECT_TRUE(copy->wasLowDurabilityWarned());
    copy->setCount(2);
    EXPECT_EQ(pickaxe->getCount(), 1);
}
