// Merchants: the stock of every type from a fixed seed, its rules by depth,
// the record, and the trading formulas of the merchant screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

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

// The item tables are loaded once for the suite and shared by its tests, while the random
// generator is one global object that no setup here resets. A test whose result depends on draws
// therefore seeds globalRandom itself before it makes a merchant. Expectations are either plain
// numbers or come from seeding again and repeating the merchant's draws by hand, which works only
// while nothing else draws in between.
class MerchantTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { vorrak::testing::loadItemWorld(); }
};

// Keeps the stock order, so comparing two results also catches the same kinds made in a different
// sequence. Stack sizes are left out; stockOf includes them.
std::vector<int> stockIds(Merchant const& merchant) {
    std::vector<int> ids;
    for (auto const& item : merchant.getStock()) ids.push_back(item->getId());
    return ids;
}

// Counts stock entries, not pieces: a stack of ten arrows adds one. Without a rarity the type
// alone decides, and the empty optional is tested first so that it is not dereferenced.
int countOf(Merchant const& merchant, ItemType::Enum type, std::optional<ItemRarity> rarity = std::nullopt) {
    int n = 0;
    for (auto const& item : merchant.getStock())
        if (item->getType() == type && (!rarity || item->getRarity() == *rarity)) ++n;
    return n;
}

// The food and light of the common start of types 1-10: the food count, the
// draws of each food's kind, then the coin.
std::pair<int, int> commonStart(uint64_t seed) {
    // Plays the opening draws ahead of the merchant to learn how many foods and lights it will
    // get, then rewinds. The caller must make the merchant directly afterwards, and of a type
    // whose tile kind takes no draw, or the two sequences no longer line up.
    globalRandom.seed(seed);
    int const food = globalRandom.uniformInt(0, 5);
    // The kinds are thrown away; the calls matter for the draws they use up, so that the coin
    // below is read from the same place in the sequence as in the merchant. This counts on the
    // creation of a food taking no draws of its own.
    for (int i = 0; i < food; ++i) randomItemId(ItemRarity::MUNDANE, ItemType::FOOD);
    int const light = globalRandom.uniformReal(0.0, 1.0) < 0.5 ? 3 : 0;
    // Rewinds to the seed, so the merchant made next repeats the draws just used.
    globalRandom.seed(seed);
    return {food, light};
}

}  // namespace

TEST_F(MerchantTest, AFixedSeedGivesTheSameStockForEveryType) {
    for (int type = 0; type < Type::COUNT; ++type) {
        for (int depth : {1, 12, 45}) {
            SCOPED_TRACE("type " + std::to_string(type) + " depth " + std::to_string(depth));
            // No two cases share a seed: types lie 50 apart and the depths stay below 50, so type
            // 2 at depth 45 gets 1000 + 100 + 45 = 1145.
            globalRandom.seed(uint64_t(1000 + type * 50 + depth));
            Merchant a(depth, type);
            globalRandom.seed(uint64_t(1000 + type * 50 + depth));
            Merchant b(depth, type);
            EXPECT_EQ(stockIds(a), stockIds(b));
            // The records are compared as well because they can differ where the kinds agree, for
            // instance in a stack's count.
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
    // No seed is set here: for types 1 to 10 the tile kind must not depend on the state of the
    // generator.
    for (auto [type, kind] : fixed) EXPECT_EQ(Merchant(1, type).getTileKind(), kind) << type;
    for (uint64_t seed = 1; seed <= 60; ++seed) {
        globalRandom.seed(seed);
        int const peddler = Merchant(5, Type::PEDDLER).getTileKind();
        EXPECT_GE(peddler, 127);
        EXPECT_LE(peddler, 130);
        // Goes on from wherever the peddler's draws left the generator; the bounds must hold from
        // any state, so it needs no seed of its own.
        int const random = Merchant(5, Type::RANDOM).getTileKind();
        EXPECT_GE(random, 131);  // never a peddler (127-130) ...
        EXPECT_LE(random, 139);  // ... nor a goblin (140)
    }
    // Depth first, then type: a swapped call does not make a weaponsmith.
    globalRandom.seed(3);
    // With the arguments swapped this would ask for type 40 at depth 1, so the weaponsmith's 135
    // proves which one is read as the type.
    EXPECT_EQ(Merchant(40, Type::WEAPONSMITH).getTileKind(), 135);
}

TEST_F(MerchantTest, PeddlersCarryOneBundleWhateverTheDepth) {
    for (uint64_t seed = 1; seed <= 80; ++seed) {
        globalRandom.seed(seed);
        // The seed doubles as the depth, so depths 1 to 80 are covered along with 80 different
        // states of the generator.
        Merchant peddler(uint8_t(seed), Type::PEDDLER);
        size_t const n = peddler.getStock().size();
        // Ten of the twelve bundles hold two entries. The other two hold a ranged weapon with
        // three stacks of ammunition, which makes four, so a stock of four must contain
        // ammunition.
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
    // The mundane count is 20 less min(depth / 8, 10). Depth 7 gives 0 better weapons and leaves
    // 20, depth 40 gives 5 and leaves 15, depth 80 gives 10. Depth 200 would give 25 but stops at
    // half the stock, so 10 remain.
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
        // Depth 19 is the last at which depth / 20 is 0, and a d100 starting at 1 can't be 0 or
        // less, so no ring comes out LEGENDARY.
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
    // The sum is (depth / 5 + 2) uncommon, depth / 10 rare and depth / 20 legendary, in whole
    // numbers. Depth 4 gives 2 + 0 + 0, depth 39 gives 9 + 3 + 1 = 13. From depth 40 on it stays
    // at 10 + 4 + 2 = 16.
    for (Case c : {Case{0, 2}, Case{4, 2}, Case{39, 9 + 3 + 1}, Case{40, 16}, Case{120, 16}}) {
        auto [food, light] = commonStart(uint64_t(c.depth) + 7);
        Merchant store(c.depth, Type::GENERAL_STORE);
        // Besides the food and light there are 2 tools and 12 mundane things at any depth, so only
        // the last term changes with it.
        EXPECT_EQ(store.getStock().size(), size_t(food + light) + 2 + 12 + c.better) << c.depth;
    }
}

TEST_F(MerchantTest, RecordFixtureEmptyMerchantAndHostileRecords) {
    globalRandom.seed(1);
    Merchant merchant(3, Type::GOBLIN);
    // Emptied by hand so that the record shows its bare frame: the tile kind and a two-byte count
    // of zero.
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
    // Two identical entries must become two separate items; sharing one would let a change to the
    // first stack alter the second.
    EXPECT_NE(back.getStock()[0], back.getStock()[1]);
    // Reading and writing again must give back the same bytes. Both sides pass through hex so that
    // a failure prints legibly.
    EXPECT_EQ(hex(recordBytes([&](auto& s) { s.writeSerializable(back); })), hex(record));

    // An entry marked absent is dropped: the stock never holds an empty entry.
    std::string withGap = bytes({135, 0x02, 0x00, 0x00, 0x01});
    // The count still says two entries, but the first is marked absent and has no item bytes after
    // its mark, so the bytes of one item complete the record.
    withGap += bytes(bread);
    Merchant gap(*FileInputStream::fromBytes(withGap));
    EXPECT_EQ(gap.getStock().size(), 1u);

    std::string badKind = record;
    // 126 lies just below 127, the lowest tile kind a merchant has.
    badKind[0] = char(126);
    EXPECT_THROW(Merchant(*FileInputStream::fromBytes(badKind)), CorruptFileError);
    std::string huge = record;
    // Sets both bytes of the count, which then claims 65535 entries while the bytes of two follow.
    // Reading has to end in the file error and not in a stock padded with empty entries.
    huge[1] = char(0xFF), huge[2] = char(0xFF);
    EXPECT_THROW(Merchant(*FileInputStream::fromBytes(huge)), CorruptFileError);
    // Cuts the last two bytes, so the record ends inside its second item, after the first was read
    // whole.
    EXPECT_THROW(Merchant(*FileInputStream::fromBytes(record.substr(0, record.size() - 2))), CorruptFileError);
}

TEST_F(MerchantTest, PricesFollowTraitsStandingAndStacks) {
    auto worth100 = plainItem(ItemKind::TOOL_TRAP_TOOL_KIT);  // TOOL_TRAP_TOOL_KIT, price 100
    // The table below reads as percentages because the price is 100; if the item's price changes,
    // the test stops here instead of failing line by line.
    ASSERT_EQ(worth100->getPrice(), 100);
    struct Case {
        bool merchant, charisma;
        int16_t standing;
        int buy, sell;
    };
    // Fractions are dropped. Both traits together multiply: 100 × 0.85 × 0.90 = 76.5 gives 76,
    // where adding the two discounts would give 75. Selling starts from a quarter of the price,
    // 25. Standing 150 halves the buying price and lifts the selling price to 62; standing -50
    // makes them 150 and 12.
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
    // A quarter of one candle's 2 gold is 0.5 and drops to 0. Priced as a stack the five would
    // fetch 10 / 4, which is 2, so the 0 shows that the count is ignored.
    EXPECT_EQ(trade::sellPrice(*candles, false, false, false, 0), 0);  // one candle of 2 gold
    EXPECT_EQ(trade::buyPrice(*candles, false, false, 0), 10);

    // Gem cutting raises what gems fetch, and only gems.
    auto ruby = plainItem(ItemKind::GEM_RUBY);  // price 600
    // A quarter of 600 is 150, and a quarter more for gem cutting makes 187.5, cut to 187. The
    // merchant trait multiplies on top: 187.5 × 1.15 = 215.6, cut to 215 at the very end.
    EXPECT_EQ(trade::sellPrice(*ruby, false, false, true, 0), 187);
    EXPECT_EQ(trade::sellPrice(*ruby, true, false, true, 0), 215);
    EXPECT_EQ(trade::sellPrice(*worth100, false, false, true, 0), 25);
}

TEST_F(MerchantTest, StealChanceAndStanding) {
    // The third argument picks a band. With 40 and 1 in front and no standing, 20 and 30 give 50,
    // 31 and 99 give 30, 250 and 399 give 10, 400 and 500 give -10. A second argument of 11 in
    // place of 1 costs 10 points. The result is capped at 90 but may fall below 0.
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
    // A purchase mends a bad standing by one point towards 0 and stops there; a neutral or good
    // standing gains nothing from it.
    EXPECT_EQ(trade::standingAfterPurchase(-3), -2);
    EXPECT_EQ(trade::standingAfterPurchase(0), 0);
    EXPECT_EQ(trade::standingAfterPurchase(7), 7);
}

namespace {

// The stock every type is to get, written out from the merchants' lists and
// replayed against the same generator: each fixed item, each item of a rarity
// and type and each drawn count in the order its merchant makes them. A list
// out of order, a wrong count or kind, or a draw too many or too few shows as
// a different stock.
class StockReplay {
public:
    explicit StockReplay(uint8_t depth) : depth(depth) {}

    // times makes separate stock entries and count sets the size of each stack: fixed(166, 2, 10)
    // is two stacks of ten. The items really pass through createItem, though just their kind and
    // count are kept, because it has random parts that move the generator.
    void fixed(ItemID id, int times = 1, uint8_t count = 1) {
        for (int i = 0; i < times; ++i) take(createItem(id, count));
    }
    void random(int n, ItemRarity rarity, ItemType::Enum type) {
        // Each item is drawn and created before the next is drawn. Drawing all the kinds first
        // would change the sequence.
        for (int i = 0; i < n; ++i) take(createItem(randomItemId(rarity, type), 1));
    }
    // Some of a type better than MUNDANE deeper down; rings are RARE or LEGENDARY.
    void stock(ItemType::Enum type, int count) {
        if (type == ItemType::RING) {
            // Each ring takes its rarity roll before its kind is drawn. At depth 255 the bound is
            // 12, so rolls 1 to 12 are LEGENDARY.
            for (int i = 0; i < count; ++i)
                random(1, globalRandom.uniformInt(1, 100) <= depth / 20 ? ItemRarity::LEGENDARY : ItemRarity::RARE,
                       ItemType::RING);
            return;
        }
        // At depth 45 a stock of 20 gets min(5, 10) = 5 better items after 15 mundane ones. A
        // count of 1 has a half of 0, so a single cloak stays mundane at any depth.
        int const better = std::min(depth / 8, count / 2);
        random(count - better, ItemRarity::MUNDANE, type);
        for (int i = 0; i < better; ++i) {
            ItemRarity rarity = ItemRarity::LEGENDARY;
            // The second d100 is rolled only when the first misses, so a legendary item uses one
            // roll and the others two. At depth 45 a first roll of 1 or 2 is LEGENDARY; otherwise
            // a second roll up to 4 + 14 = 18 is RARE and a higher one UNCOMMON.
            if (globalRandom.uniformInt(1, 100) > depth / 20)
                rarity = globalRandom.uniformInt(1, 100) <= depth / 10 + 14 ? ItemRarity::RARE : ItemRarity::UNCOMMON;
            random(1, rarity, type);
        }
    }
    static bool coin() { return globalRandom.uniformReal(0.0, 1.0) < 0.5; }
    static int uniform(int a, int b) { return globalRandom.uniformInt(a, b); }

    std::vector<std::pair<int, int>> made;  // kind and count, in stock order
    uint8_t const depth;

private:
    void take(std::shared_ptr<Item> const& item) { made.emplace_back(item->getId(), item->getCount()); }
};

using R = ItemRarity;
using T = ItemType;

// The expected stock of a merchant of the type made at the depth from the
// generator as it stands (the tile kind's draw already taken).
// The curio dealer's two d100s (skeleton key, star fragment) go to `curioRolls`.
std::vector<std::pair<int, int>> expectedStock(int type, uint8_t depth, std::vector<int>* curioRolls = nullptr) {
    StockReplay s(depth);
    if (type == Type::PEDDLER) {
        switch (StockReplay::uniform(0, 11)) {
        case 0: s.fixed(ItemKind::TOOL_WATERSKIN); s.random(1, R::MUNDANE, T::FOOD); break;
        case 1: s.fixed(ItemKind::LIGHT_TORCH, 2); break;
        case 2: s.fixed(ItemKind::SPELL_SCROLL, 2); break;
        case 3: s.fixed(ItemKind::TOOL_SILVER_KEY); s.fixed(ItemKind::TOOL_GOLD_KEY); break;
        case 4: s.random(2, R::MUNDANE, T::TOOL); break;
        case 5: s.random(2, R::UNCOMMON, T::GEM); break;
        case 6: s.random(2, R::MUNDANE, T::ARMOUR); break;
        case 7: s.fixed(ItemKind::FOOD_APPLE, 2); break;
        case 8: s.random(2, R::MUNDANE, T::FOOD); break;
        case 9: s.fixed(ItemKind::CANDLE, 2); break;
        case 10: s.fixed(150); s.fixed(166, 2, 10); s.fixed(167, 1, 10); break;
        default: s.fixed(147); s.fixed(158, 2, 10); s.fixed(160, 1, 10); break;
        }
        // Peddlers skip the common food and light, so the function must return before those draws.
        return s.made;
    }
    s.random(StockReplay::uniform(0, 5), R::MUNDANE, T::FOOD);
    // The coin is tossed whatever the food count was, even 0, and must be drawn after the foods.
    if (StockReplay::coin()) s.random(3, R::MUNDANE, T::LIGHT_SOURCE);
    switch (type) {
    case Type::WEAPONSMITH:
        s.stock(T::MELEE_WEAPON, 20); s.stock(T::ARMOUR, 2); s.stock(T::CLOAK, 1); s.stock(T::HELM, 2);
        s.stock(T::BOOTS, 2); s.stock(T::SHIELD, 3); s.stock(T::RANGED_WEAPON, 2);
        s.fixed(158, 2); s.fixed(166); s.fixed(167);
        break;
    case Type::ALCHEMIST:
        s.fixed(296, 8); s.random(4, R::UNCOMMON, T::GEM); s.random(4, R::MUNDANE, T::TOOL); s.fixed(295, 3);
        // The number of rings is an argument, so it is drawn before any ring's rarity or kind; the
        // other drawn counts below work the same way.
        s.stock(T::RING, StockReplay::uniform(1, 4));
        break;
    case Type::GENERAL_STORE:
        s.random(2, R::MUNDANE, T::TOOL); s.random(12, R::MUNDANE, T::OTHER);
        // The caps equal what the formulas give at depth 40 (10, 4 and 2), so the numbers don't
        // jump there, they just stop growing.
        s.random(depth > 39 ? 10 : depth / 5 + 2, R::UNCOMMON, T::OTHER);
        s.random(depth > 39 ? 4 : depth / 10, R::RARE, T::OTHER);
        s.random(depth > 39 ? 2 : depth / 20, R::LEGENDARY, T::OTHER);
        break;
    case Type::MAGIC_SHOP:
        s.fixed(30, 3); s.random(2, R::UNCOMMON, T::GEM); s.fixed(296, 6);
        for (int i = 0; i < 2; ++i) { s.random(1, R::UNCOMMON, T::MAGIC); s.random(1, R::RARE, T::MAGIC); }
        s.fixed(295, 7); s.stock(T::RING, StockReplay::uniform(3, 8)); s.stock(T::ARMOUR, 2); s.stock(T::MELEE_WEAPON, 2);
        break;
    case Type::JEWELLER:
        s.fixed(2); s.fixed(1); s.fixed(315); s.fixed(312);
        s.stock(T::AMULET, StockReplay::uniform(3, 8)); s.stock(T::RING, StockReplay::uniform(3, 8));
        s.fixed(30, 2); s.fixed(296, 2); s.random(4, R::MUNDANE, T::TOOL); s.fixed(306); s.fixed(305);
        s.random(2, R::UNCOMMON, T::MAGIC);
        break;
    case Type::WEAPON_DEALER:
        s.fixed(296, 2); s.stock(T::MELEE_WEAPON, 8); s.stock(T::SHIELD, 4); s.stock(T::RANGED_WEAPON, 2); s.fixed(158);
        s.random(3, R::UNCOMMON, T::AMMO); s.random(4, R::UNCOMMON, T::MELEE_WEAPON); s.random(1, R::RARE, T::MELEE_WEAPON);
        break;
    case Type::ARMOURER:
        s.stock(T::ARMOUR, 4); s.stock(T::SHIELD, 4); s.stock(T::CLOAK, 2); s.stock(T::HELM, 4); s.stock(T::BOOTS, 3);
        s.random(1, R::UNCOMMON, T::BELT); s.random(1, R::UNCOMMON, T::HELM); s.random(1, R::UNCOMMON, T::BOOTS);
        s.random(1, R::UNCOMMON, T::ARMOUR); s.random(1, R::RARE, T::ARMOUR);
        break;
    case Type::CURIO_DEALER:
        s.fixed(30, 4);
        for (auto [bound, id] : {std::pair{32, 307}, std::pair{24, 6}}) {
            // Both rolls are made in any case, and an item's creation comes between them when the
            // first one succeeds.
            int const roll = StockReplay::uniform(1, 100);
            if (curioRolls) curioRolls->push_back(roll);
            if (roll <= bound) s.fixed(ItemID(id));
        }
        s.fixed(248); s.random(4, R::MUNDANE, T::MAGIC); s.random(2, R::UNCOMMON, T::MAGIC); s.random(1, R::RARE, T::MAGIC);
        s.random(1, R::UNCOMMON, T::AMULET); s.random(3, R::RARE, T::RING);
        // The coin chooses the rarity before the kind is drawn, and this last piece is never below
        // LEGENDARY.
        s.random(1, StockReplay::coin() ? R::LEGENDARY : R::UNIQUE, T::OTHER);
        break;
    case Type::GENIE:
        s.random(5, R::MUNDANE, T::FOOD); s.fixed(315); s.fixed(4); s.random(4, R::MUNDANE, T::MAGIC);
        s.random(3, R::UNCOMMON, T::MAGIC);
        for (int i = 0; i < 3; ++i) { s.fixed(30); s.random(1, R::UNCOMMON, T::GEM); }
        s.random(8, R::UNCOMMON, T::OTHER); s.random(2, R::RARE, T::OTHER);
        s.random(1, StockReplay::coin() ? R::LEGENDARY : R::UNIQUE, T::OTHER);
        s.stock(T::TOOL, 4);
        break;
    case Type::GOBLIN:
        for (ItemID id : {11, 12, 24, 209, 108, 78, 77, 186, 226}) s.fixed(id);
        s.random(3, R::MUNDANE, T::OTHER); s.random(1, R::UNCOMMON, T::OTHER);
        s.fixed(308); s.fixed(309); s.fixed(310); s.fixed(306, 3);
        break;
    default:
        // The failure doesn't end the function: the common start made so far is still returned and
        // the caller's comparison runs on.
        ADD_FAILURE() << "no list for type " << type;
    }
    return s.made;
}

std::vector<std::pair<int, int>> stockOf(Merchant const& merchant) {
    std::vector<std::pair<int, int>> made;
    for (auto const& item : merchant.getStock()) made.emplace_back(item->getId(), item->getCount());
    return made;
}

}  // namespace

// Every type's list, its drawn counts and its depth rules, item by item in the
// merchant's own order, at depths on both sides of each step (8 for a better
// item, 20 for a legendary one, 40 for the general store's cap), and the
// generator left where the last draw of the stock put it.
TEST_F(MerchantTest, EachTypeMakesItsListInOrder) {
    for (int type = Type::PEDDLER; type <= Type::GOBLIN; ++type) {
        // The pairs 7 and 8, 19 and 20, 39 and 40 straddle the steps, and 255 is the largest depth
        // a uint8_t holds.
        for (int depth : {1, 7, 8, 19, 20, 39, 40, 45, 120, 255}) {
            for (uint64_t seed : {11u, 12u, 13u}) {
                SCOPED_TRACE("type " + std::to_string(type) + " depth " + std::to_string(depth) + " seed " +
                             std::to_string(seed));
                globalRandom.seed(seed);
                Merchant merchant(depth, type);
                // Takes one more number after the stock is complete. The replay must yield the
                // same one, which exposes a stray draw at the very end that no item would show.
                uint64_t const after = globalRandom.next();
                globalRandom.seed(seed);
                if (type == Type::PEDDLER) StockReplay::uniform(0, 3);  // the peddler's look
                EXPECT_EQ(stockOf(merchant), expectedStock(type, uint8_t(depth)));
                EXPECT_EQ(globalRandom.next(), after) << "the same draws, no more and no fewer";
            }
        }
    }
    // RANDOM draws one of the types 1..9, then makes that type's merchant.
    for (uint64_t seed = 1; seed <= 30; ++seed) {
        globalRandom.seed(seed);
        Merchant merchant(12, Type::RANDOM);
        globalRandom.seed(seed);
        // The types 1 to 9 have fixed tile kinds, so this draw is the only one before the common
        // start.
        int const drawn = Type::WEAPONSMITH + StockReplay::uniform(0, 8);
        EXPECT_EQ(stockOf(merchant), expectedStock(drawn, 12)) << seed;
    }
}

// The curio dealer's skeleton key comes at a d100 of 32 or less and its star
// fragment at 24 or less: seeds that roll each bound and the number above it.
TEST_F(MerchantTest, CurioDealersRarePiecesComeAtTheirBounds) {
    // Each pair holds which roll it is (0 for item 307, 1 for item 6) and the number it must show.
    std::set<std::pair<int, int>> wanted{{0, 32}, {0, 33}, {1, 24}, {1, 25}};
    for (uint64_t seed = 1; seed <= 5000 && !wanted.empty(); ++seed) {
        globalRandom.seed(seed);
        Merchant curio(5, Type::CURIO_DEALER);
        globalRandom.seed(seed);
        std::vector<int> rolls;
        auto const expected = expectedStock(Type::CURIO_DEALER, 5, &rolls);
        ASSERT_EQ(rolls.size(), 2u);
        // Seeds that roll none of the numbers still missing are skipped, so the stock is compared
        // just where a bound is at stake.
        if (!wanted.count({0, rolls[0]}) && !wanted.count({1, rolls[1]})) continue;
        EXPECT_EQ(stockOf(curio), expected) << "seed " << seed << " rolls " << rolls[0] << " " << rolls[1];
        wanted.erase({0, rolls[0]});
        wanted.erase({1, rolls[1]});
    }
    // Without this the test would pass even if some number never came up within the 5000 seeds.
    EXPECT_TRUE(wanted.empty());
}
