// The quick bar's data: entries and rows, assign and removeItem, and the save
// record with backpack indices checked on reading.
#include <gtest/gtest.h>

#include "gui/quickbar_data.h"
#include "items/inventory.h"
#include "items/item_ids.h"
#include "items/item_world.h"
#include "support/record_support.h"
#include "support/test_support.h"

using vorrak::serialization::CorruptFileError;
using vorrak::testing::bytes;
using vorrak::testing::hex;
using vorrak::testing::recordBytes;
using Spell = vorrak::ability::SpellID;

namespace {

class QuickBar : public ::testing::Test {
protected:
    static void SetUpTestSuite() { vorrak::testing::loadItemWorld(); }
};

QuickBarSlot spell(Spell::Enum id) {
    QuickBarSlot slot;
    slot.setSpell(id);
    return slot;
}

QuickBarSlot item(std::shared_ptr<Item> const& it) {
    QuickBarSlot slot;
    slot.setItem(it);
    return slot;
}

}  // namespace

TEST_F(QuickBar, RowsKeepTheirLowTwoBits) {
    QuickBarData bar;
    EXPECT_EQ(bar.getRow(), 0);
    for (auto [value, row] : {std::pair{4u, 0}, {255u, 3}, {6u, 2}, {1u, 1}}) {
        bar.setRow(value);
        EXPECT_EQ(bar.getRow(), row) << value;
    }
}

TEST_F(QuickBar, AssignMovesWithinTheRowAndEmptyClearsOnlyItsEntry) {
    QuickBarData bar;
    bar.assign(2, spell(Spell::HASTE));
    bar.setRow(1);
    bar.assign(4, spell(Spell::HASTE));
    bar.setRow(0);
    bar.assign(7, spell(Spell::HASTE));
    EXPECT_TRUE(bar.getSlot(2).isEmpty());
    EXPECT_EQ(bar.getSlot(7).getSpell(), Spell::HASTE);
    EXPECT_EQ(bar.getSlotInRow(4, 1).getSpell(), Spell::HASTE);  // other rows untouched

    bar.assign(3, spell(Spell::LUCK));
    bar.assign(3, QuickBarSlot());
    EXPECT_TRUE(bar.getSlot(3).isEmpty());
    EXPECT_EQ(bar.getSlot(7).getSpell(), Spell::HASTE);
    bar.assign(10, spell(Spell::LUCK));  // no entry 10
    for (size_t n = 0; n < 10; ++n) EXPECT_NE(bar.getSlot(n).getSpell(), Spell::LUCK);

    // Two destroyed items compare equal: assigning one clears the other.
    bar.assign(0, item(vorrak::testing::plainItem(ItemKind::FOOD_BREAD)));
    bar.assign(1, item(vorrak::testing::plainItem(ItemKind::FOOD_BREAD)));
    EXPECT_TRUE(bar.getSlot(0).isEmpty());
    EXPECT_EQ(bar.getSlot(0), bar.getSlot(1));
    bar.assign(5, bar.getSlot(1));
    EXPECT_FALSE(bar.getSlot(0) == bar.getSlot(5));  // cleared to the empty entry, which equals nothing
}

// Entry 9 is the last of a row and the one beyond it changes nothing in any
// row; a move clears the entry's old place in the row shown and only there.
TEST_F(QuickBar, AssignReachesEntryNineAndMovesOnlyWithinTheRowShown) {
    for (unsigned shown : {0u, 1u, 2u}) {
        SCOPED_TRACE(shown);
        QuickBarData bar;
        for (unsigned r = 0; r < QuickBarData::ROWS; ++r) bar.getSlotInRow(3, r) = spell(Spell::HASTE);
        bar.setRow(shown);
        bar.assign(QuickBarData::SLOTS_PER_ROW - 1, spell(Spell::HASTE));
        bar.assign(QuickBarData::SLOTS_PER_ROW, spell(Spell::LUCK));
        for (unsigned r = 0; r < QuickBarData::ROWS; ++r) {
            EXPECT_EQ(bar.getSlotInRow(3, r).isEmpty(), r == shown) << "row " << r;
            EXPECT_EQ(bar.getSlotInRow(QuickBarData::SLOTS_PER_ROW - 1, r).getSpell() == Spell::HASTE, r == shown)
                << "row " << r;
            for (size_t n = 0; n < QuickBarData::SLOTS_PER_ROW; ++n)
                EXPECT_NE(bar.getSlotInRow(n, r).getSpell(), Spell::LUCK) << "row " << r << " entry " << n;
        }
    }
}

TEST_F(QuickBar, RemoveItemClearsItInEveryRow) {
    QuickBarData bar;
    auto bread = vorrak::testing::plainItem(ItemKind::FOOD_BREAD), other = vorrak::testing::plainItem(ItemKind::FOOD_APRICOT);
    bar.getSlotInRow(0, 0) = item(bread);
    bar.getSlotInRow(9, 3) = item(bread);
    bar.getSlotInRow(1, 0) = item(other);
    bar.getSlotInRow(2, 0) = spell(Spell::HASTE);
    bar.removeItem(bread);
    bar.removeItem(nullptr);  // must not clear entries without a live item
    EXPECT_TRUE(bar.getSlotInRow(0, 0).isEmpty());
    EXPECT_TRUE(bar.getSlotInRow(9, 3).isEmpty());
    EXPECT_EQ(bar.getSlotInRow(1, 0).getItem(), other);
    EXPECT_EQ(bar.getSlotInRow(2, 0).getSpell(), Spell::HASTE);
}

TEST_F(QuickBar, RecordFixtureWithBackpackIndices) {
    Inventory backpack(44);
    auto bread = vorrak::testing::plainItem(ItemKind::FOOD_BREAD);
    backpack.getBackpack()[43] = bread;
    std::vector<int> fixture = {0x02, 0x05, 0x01};  // row 2, saved row 1 (flag 5)
    fixture.insert(fixture.end(), {0x01, 43});     // row 0 entry 0: backpack slot 43
    fixture.insert(fixture.end(), {0x02, 0x95, 0x00});  // entry 1: HASTE (149)
    for (int i = 2; i < 40; ++i) fixture.push_back(0);
    std::string const record = bytes(fixture);

    QuickBarData bar;
    bar.deserialize(*FileInputStream::fromBytes(record), &backpack);
    EXPECT_EQ(bar.getRow(), 2);
    EXPECT_EQ(bar.savedRow, 1);
    EXPECT_EQ(bar.getSlotInRow(0, 0).getItem(), bread);
    EXPECT_EQ(bar.getSlotInRow(1, 0).getSpell(), Spell::HASTE);
    std::string expected = record;
    expected[1] = 1;  // the writer writes 1 for a saved row
    EXPECT_EQ(hex(recordBytes([&](auto& s) { bar.serialize(s, &backpack); })), hex(expected));

    // Flag 0: no saved row, and the next byte is the first entry's kind.
    std::string noSaved = bytes({0x00, 0x00, 0x02, 0x03, 0x00});
    noSaved.append(39, '\0');
    QuickBarData plain;
    plain.deserialize(*FileInputStream::fromBytes(noSaved), &backpack);
    EXPECT_FALSE(plain.savedRow);
    EXPECT_EQ(plain.getSlotInRow(0, 0).getSpell(), Spell::MAGE_ARMOUR);
    EXPECT_EQ(recordBytes([&](auto& s) { plain.serialize(s, &backpack); }).size(), 42u + 2);
}

TEST_F(QuickBar, ItemsOutsideTheBackpackAreSavedEmptyWithAWarning) {
    Inventory backpack(4);
    auto sword = vorrak::testing::plainItem(ItemKind::WEAPON_LONGSWORD);
    backpack.equip(sword, false);
    QuickBarData bar;
    bar.getSlotInRow(3, 0) = item(sword);
    vorrak::testing::LogCapture log;
    std::string const record = recordBytes([&](auto& s) { bar.serialize(s, &backpack); });
    EXPECT_EQ(record, std::string(42, '\0'));
    EXPECT_EQ(log.texts(LogLevel::WARNING),
              std::vector<std::string>{"Failed to serialize quickbar slot item: Longsword"});
    EXPECT_EQ(bar.getSlotInRow(3, 0).getItem(), sword);  // the entry in memory stays
    // A character without a backpack saves item entries empty as well.
    EXPECT_EQ(recordBytes([&](auto& s) { bar.serialize(s, nullptr); }), std::string(42, '\0'));
}

TEST_F(QuickBar, HostileRecordsAreRefused) {
    Inventory backpack(44);
    auto withEntry = [](std::vector<int> head, std::vector<int> entry) {
        head.insert(head.end(), entry.begin(), entry.end());
        std::string s = bytes(head);
        s.append(39, '\0');
        return s;
    };
    struct Case {
        char const* name;
        std::string record;
        Inventory const* backpack;
    };
    Case const cases[] = {
        {"row 4", withEntry({0x04, 0x00}, {0x00}), &backpack},
        {"saved row 7", withEntry({0x00, 0x01, 0x07}, {0x00}), &backpack},
        {"saved row 4", withEntry({0x00, 0x01, 0x04}, {0x00}), &backpack},
        {"backpack slot 44", withEntry({0x00, 0x00}, {0x01, 44}), &backpack},
        {"item without a backpack", withEntry({0x00, 0x00}, {0x01, 0}), nullptr},
        {"spell one past the table", withEntry({0x00, 0x00}, {0x02, Spell::COUNT & 0xff, Spell::COUNT >> 8}), &backpack},
        {"cut short", bytes({0x00, 0x00, 0x00}), &backpack},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        QuickBarData bar;
        EXPECT_THROW(bar.deserialize(*FileInputStream::fromBytes(c.record), c.backpack), CorruptFileError);
    }
    // Row 3 and saved row 3 are the last a bar holds: read, not refused.
    QuickBarData last;
    EXPECT_NO_THROW(last.deserialize(*FileInputStream::fromBytes(withEntry({0x03, 0x01, 0x03}, {0x00})), &backpack));
    EXPECT_EQ(last.getRow(), 3);
    EXPECT_EQ(last.savedRow, 3);
    // An empty backpack slot makes an entry that counts as empty; an unknown
    // kind byte has no payload and leaves the entry empty.
    QuickBarData bar;
    EXPECT_NO_THROW(bar.deserialize(*FileInputStream::fromBytes(withEntry({0x00, 0x00}, {0x01, 5})), &backpack));
    EXPECT_TRUE(bar.getSlotInRow(0, 0).isEmpty());
    std::string unknownKind = bytes({0x00, 0x00, 0x07});
    unknownKind.append(39, '\0');
    EXPECT_NO_THROW(bar.deserialize(*FileInputStream::fromBytes(unknownKind), &backpack));
}
