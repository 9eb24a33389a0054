// Records of the item subsystem read from a damaged or hostile file: random
// damage to valid records either loads or ends as a corrupt file, never a
// crash, a hang or a huge allocation (the sanitizers watch), and what loads
// writes back to a record that loads the same.
#include <gtest/gtest.h>

#include <functional>

#include "engine/random.h"
#include "gui/quickbar_data.h"
#include "items/inventory.h"
#include "items/item_creation.h"
#include "items/item_ids.h"
#include "items/merchant.h"
#include "item_world.h"
#include "support/record_support.h"

using vorrak::serialization::CorruptFileError;
using vorrak::testing::recordBytes;

namespace {

class HostileRecords : public ::testing::Test {
protected:
    static void SetUpTestSuite() { vorrak::testing::loadItemWorld(); }

    // Damages `record` 2000 times (one to four bytes overwritten, or the record
    // cut) and hands each result to `read`, which returns the record it wrote
    // back, or throws CorruptFileError.
    static void damage(std::string const& record, std::function<std::string(std::string const&)> const& read) {
        Xoshiro256StarStar random;
        random.seed(2024);
        int loaded = 0;
        for (int round = 0; round < 2000; ++round) {
            std::string damaged = record;
            if (round % 10 == 9) {
                damaged.resize(random.uniformInt<size_t>(0, record.size() - 1));
            } else {
                for (int n = random.uniformInt(1, 4); n > 0; --n)
                    damaged[random.uniformInt<size_t>(0, record.size() - 1)] = char(random.uniformInt(0, 255));
            }
            try {
                std::string const again = read(damaged);
                EXPECT_EQ(read(again), again);
                ++loaded;
            } catch (CorruptFileError const&) {
            }
        }
        EXPECT_GT(loaded, 0);
    }
};

}  // namespace

TEST_F(HostileRecords, DamagedItemInventoryMerchantAndQuickBarRecords) {
    globalRandom.seed(8);
    vorrak::Merchant merchant(30, vorrak::MerchantType::MAGIC_SHOP);
    damage(recordBytes([&](auto& s) { s.writeSerializable(merchant); }), [](std::string const& bytes) {
        vorrak::Merchant back(*FileInputStream::fromBytes(bytes));
        return recordBytes([&](auto& s) { s.writeSerializable(back); });
    });

    Inventory inventory(12);
    for (size_t i = 0; i < 6; ++i) inventory.getBackpack()[i * 2] = merchant.getStock()[i];
    inventory.equip(createItem(ItemKind::WEAPON_LONGSWORD, 1), false);
    inventory.equip(createItem(ItemKind::LIGHT_TORCH, 1), false);
    std::string const inventoryRecord = recordBytes([&](auto& s) { s.writeSerializable(inventory); });
    damage(inventoryRecord, [](std::string const& bytes) {
        Inventory back(0);
        back.deserialize(*FileInputStream::fromBytes(bytes));
        return recordBytes([&](auto& s) { s.writeSerializable(back); });
    });

    QuickBarData bar;
    bar.getSlotInRow(0, 0).setItem(inventory.getBackpack()[2]);
    bar.getSlotInRow(5, 2).setSpell(vorrak::ability::SpellID::HASTE);
    bar.savedRow = 1;
    damage(recordBytes([&](auto& s) { bar.serialize(s, &inventory); }), [&](std::string const& bytes) {
        QuickBarData back;
        back.deserialize(*FileInputStream::fromBytes(bytes), &inventory);
        return recordBytes([&](auto& s) { back.serialize(s, &inventory); });
    });
}
