// Merchants: the stock of every type from a fixed seed, its rules by depth,
// the record, and the trading formulas of the merchant screen.
#include <gtest/gtest.h>

#include <map>

#include "engine/random.h"
#include "items/item_creation.h"
#include "items/item_ids.h"
#include "items/merchant.h"
#include "item_world.h"
#include "support/record_support.h"
#include "support/test_support.h"

using vorrak::Merchant;
using vorrak::serialization::CorruptFileError;
using vorrak::testing::bytes;
using vorrak::testing::hex;
using vorrak::testing::plainItem;
using vorrak::testing::recordBytes;
namespace Type = vorrak::MerchantType;
namespace trade = vorrak::trade;

namespace {

class MerchantTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { vorrak::testing::loadItemWorld(); }
};

std::vector<int> stockIds(Merchant const& merchant) {
    std::vector<int> ids;
    for (auto const& item : merchant.getStock()) ids.push_back(item->getId());
    return ids;
}

int countOf(Merchant const& merchant, ItemType::Enum type, std::optional<ItemRarity> rarity = std::nullopt) {
    int n = 0;
    for (auto const& item : merchant.getStock())
        if (item->getType() == type && (!rarity || item->getRarity() == *rarity)) ++n;
    return n;
}

// The food and light of the common start of types 1-10: the food count, the
// draws of each food's kind, then the coin.
std::pair<int, int> commonStart(uint64_t seed) {
    globalRandom.seed(seed);
    int const food = globalRandom.uniformInt(0, 5);
    for (int i = 0; i < food; ++i) randomItemId(ItemRarity::MUNDANE, ItemType::FOOD);
    int const light = globalRandom.uniformReal(0.0, 1.0) < 0.5 ? 3 : 0;
    globalRandom.seed(seed);
    return {food, light};
}

}  // namespace

TEST_F(MerchantTest, AFixedSeedGivesTheSameStockForEveryType) {
    for (int type = 0; type < Type::COUNT; ++type) {
        for (int depth : {1, 12, 45}) {
            SCOPED_TRACE("type " + std::to_string(type) + " depth " + std::to_string(depth));
            globalRandom.seed(uint64_t(1000 + type * 50 + depth));
            Merchant a(depth, type);
            globalRandom.seed(uint64_t(1000 + type * 50 + depth));
            Merchant b(depth, type);
            EXPECT_EQ(stockIds(a), stockIds(b));
            EXPECT_EQ(recordBytes([&](auto& s) { s.writeSerializable(a); }),
                      recordBytes([&](auto& s) { s.writeSerializable(b); }));
            EXPECT_FALSE(a.getStock().empty());
            EXPECT_GE(a.getTileKind(), 127);
            EXPECT_LE(a.getTileKind(), 140);
            for (auto const& item : a.getStock()) {
                ASSERT_NE(item, nullptr);
                EXPECT_EQ(item->getProperty(ItemProperty::UNIDENTIFIED), 0) << item->getId();
                EXPECT_EQ(item->getLevelId(), 0);
            }
        }
    }
}

TEST_F(MerchantTest, TypesShowTheirTileKinds) {
    std::map<int, int> const fixed = {{1, 135}, {2, 134}, {3, 131}, {4, 132}, {5, 137},
                                      {6, 136}, {7, 133}, {8, 138}, {9, 139}, {10, 140}};
    for (auto [type, kind] : fixed) EXPECT_EQ(Merchant(1, type).getTileKind(), kind) << type;
    for (uint64_t seed = 1; seed <= 60; ++seed) {
        globalRandom.seed(seed);
        int const peddler = Merchant(5, Type::PEDDLER).getTileKind();
        EXPECT_GE(peddler, 127);
        EXPECT_LE(peddler, 130);
        int const random = Merchant(5, Type::RANDOM).getTileKind();
        EXPECT_GE(random, 131);  // never a peddler (127-130) ...
        EXPECT_LE(random, 139);  // ... nor a goblin (140)
    }
    // Depth first, then type: a swapped call does not make a weaponsmith.
    globalRandom.seed(3);
    EXPECT_EQ(Merchant(40, Type::WEAPONSMITH).getTileKind(), 135);
}

TEST_F(MerchantTest, PeddlersCarryOneBundleWhateverTheDepth) {
    for (uint64_t seed = 1; seed <= 80; ++seed) {
        globalRandom.seed(seed);
        Merchant peddler(uint8_t(seed), Type::PEDDLER);
        size_t const n = peddler.getStock().size();
        EXPECT_TRUE(n == 2 || n == 4) << n;
        if (n == 4) {
            int const ammo = countOf(peddler, ItemType::AMMO);
            EXPECT_EQ(ammo, 3);
            for (auto const& item : peddler.getStock())
                if (item->getType() == ItemType::AMMO) {
                    EXPECT_EQ(item->getCount(), 10);
                }
        }
    }
}

TEST_F(MerchantTest, BetterWeaponsComeWithDepth) {
    struct Case {
        int depth, mundane;
    };
    for (Case c : {Case{1, 20}, Case{7, 20}, Case{40, 15}, Case{80, 10}, Case{200, 10}}) {
        for (uint64_t seed = 1; seed <= 5; ++seed) {
            globalRandom.seed(seed);
            Merchant smith(c.depth, Type::WEAPONSMITH);
            EXPECT_EQ(countOf(smith, ItemType::MELEE_WEAPON), 20) << c.depth;
            EXPECT_EQ(countOf(smith, ItemType::MELEE_WEAPON, ItemRarity::MUNDANE), c.mundane) << c.depth;
            EXPECT_EQ(countOf(smith, ItemType::AMMO), 4);
        }
    }
    // Rings are RARE below depth 20.
    for (uint64_t seed = 1; seed <= 20; ++seed) {
        globalRandom.seed(seed);
        Merchant alchemist(19, Type::ALCHEMIST);
        int const rings = countOf(alchemist, ItemType::RING);
        EXPECT_GE(rings, 1);
        EXPECT_LE(rings, 4);
        EXPECT_EQ(countOf(alchemist, ItemType::RING, ItemRarity::RARE), rings);
    }
}

TEST_F(MerchantTest, GeneralStoreGrowsWithDepth) {
    struct Case {
        int depth;
        size_t better;  // uncommon + rare + legendary
    };
    for (Case c : {Case{0, 2}, Case{4, 2}, Case{39, 9 + 3 + 1}, Case{40, 16}, Case{120, 16}}) {
        auto [food, light] = commonStart(uint64_t(c.depth) + 7);
        Merchant store(c.depth, Type::GENERAL_STORE);
        EXPECT_EQ(store.getStock().size(), size_t(food + light) + 2 + 12 + c.better) << c.depth;
    }
}

TEST_F(MerchantTest, RecordFixtureEmptyMerchantAndHostileRecords) {
    globalRandom.seed(1);
    Merchant merchant(3, Type::GOBLIN);
    merchant.getStock().clear();
    EXPECT_EQ(recordBytes([&](auto& s) { s.writeSerializable(merchant); }), bytes({140, 0, 0}));

    std::vector<int> fixture = {135, 0x02, 0x00, 0x01};
    std::vector<int> const bread = {0, 0, 0, 0, 0, 0, 9, 0, 3, 0, 0, 0, 0, 1, 0, 14, 0, 0};
    fixture.insert(fixture.end(), bread.begin(), bread.end());
    fixture.push_back(0x01);
    fixture.insert(fixture.end(), bread.begin(), bread.end());
    std::string const record = bytes(fixture);
    Merchant back(*FileInputStream::fromBytes(record));
    EXPECT_EQ(back.getTileKind(), 135);
    ASSERT_EQ(back.getStock().size(), 2u);
    EXPECT_EQ(back.getStock()[1]->getCount(), 3);
    EXPECT_NE(back.getStock()[0], back.getStock()[1]);
    EXPECT_EQ(hex(recordBytes([&](auto& s) { s.writeSerializable(back); })), hex(record));

    // An entry marked absent is dropped: the stock never holds an empty entry.
    std::string withGap = bytes({135, 0x02, 0x00, 0x00, 0x01});
    withGap += bytes(bread);
    Merchant gap(*FileInputStream::fromBytes(withGap));
    EXPECT_EQ(gap.getStock().size(), 1u);

    std::string badKind = record;
    badKind[0] = char(126);
    EXPECT_THROW(Merchant(*FileInputStream::fromBytes(badKind)), CorruptFileError);
    std::string huge = record;
    huge[1] = char(0xFF), huge[2] = char(0xFF);
    EXPECT_THROW(Merchant(*FileInputStream::fromBytes(huge)), CorruptFileError);
    EXPECT_THROW(Merchant(*FileInputStream::fromBytes(record.substr(0, record.size() - 2))), CorruptFileError);
}

TEST_F(MerchantTest, PricesFollowTraitsStandingAndStacks) {
    auto worth100 = plainItem(ItemKind::TOOL_TRAP_TOOL_KIT);  // TOOL_TRAP_TOOL_KIT, price 100
    ASSERT_EQ(worth100->getPrice(), 100);
    struct Case {
        bool merchant, charisma;
        int16_t standing;
        int buy, sell;
    };
    Case const cases[] = {
        {false, false, 0, 100, 25}, {true, true, 0, 76, 31},     {true, false, 0, 85, 28},
        {false, true, 0, 90, 27},   {false, false, 150, 50, 62}, {false, false, -50, 150, 12},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(std::to_string(c.merchant) + std::to_string(c.charisma) + " " + std::to_string(c.standing));
        EXPECT_EQ(trade::buyPrice(*worth100, c.merchant, c.charisma, c.standing), c.buy);
        EXPECT_EQ(trade::sellPrice(*worth100, c.merchant, c.charisma, false, c.standing), c.sell);
    }
    EXPECT_EQ(trade::sellPrice(*worth100, false, false, false, -200), 0);  // never below 0

    // Ammunition sells as a stack, anything else by the thing; buying takes the stack.
    auto arrows = plainItem(ItemKind::AMMO_ARROW_NORMAL);
    arrows->setCount(5);
    EXPECT_EQ(trade::sellPrice(*arrows, false, false, false, 0), 2);
    auto candles = plainItem(ItemKind::CANDLE);
    candles->setCount(5);
    EXPECT_EQ(trade::sellPrice(*candles, false, false, false, 0), 0);  // one candle of 2 gold
    EXPECT_EQ(trade::buyPrice(*candles, false, false, 0), 10);

    // Gem cutting raises what gems fetch, and only gems.
    auto ruby = plainItem(ItemKind::GEM_RUBY);  // price 600
    EXPECT_EQ(trade::sellPrice(*ruby, false, false, true, 0), 187);
    EXPECT_EQ(trade::sellPrice(*ruby, true, false, true, 0), 215);
    EXPECT_EQ(trade::sellPrice(*worth100, false, false, true, 0), 25);
}

TEST_F(MerchantTest, StealChanceAndStanding) {
    EXPECT_EQ(trade::stealChance(40, 1, 20, 0), 50);
    EXPECT_EQ(trade::stealChance(40, 11, 20, 0), 40);
    EXPECT_EQ(trade::stealChance(40, 1, 500, 0), -10);
    EXPECT_EQ(trade::stealChance(40, 1, 30, 0), 50);
    EXPECT_EQ(trade::stealChance(40, 1, 31, 0), 30);
    EXPECT_EQ(trade::stealChance(40, 1, 100, 5), 25);
    EXPECT_EQ(trade::stealChance(40, 1, 250, 0), 10);
    EXPECT_EQ(trade::stealChance(40, 1, 399, 0), 10);
    EXPECT_EQ(trade::stealChance(40, 1, 400, 0), -10);  // 400 is the dearest band's bound
    EXPECT_EQ(trade::stealChance(40, 1, 99, 0), 30);
    EXPECT_EQ(trade::stealChance(200, 1, 10, 50), 90);  // never above 90
    EXPECT_EQ(trade::standingAfterPurchase(-3), -2);
    EXPECT_EQ(trade::standingAfterPurchase(0), 0);
    EXPECT_EQ(trade::standingAfterPurchase(7), 7);
}
