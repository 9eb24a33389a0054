/*
 * Makes the merchants, fills their stock, saves and loads them, and works out what trading and
 * stealing come to. A new merchant first settles its type, then takes its tile kind from that
 * type, then fills its stock by type and depth through a few helpers that append to the same list.
 * Loading fills the same tile kind and stock from a record in place of drawing them. The trade
 * functions at the end touch no merchant: they turn an item or price, the hero's traits and the
 * standing into a number.
 */
#include "items/merchant.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/random.h"
#include "items/item_creation.h"
#include "items/item_ids.h"
#include "world/tile_rules.h"

namespace vorrak {

namespace {

using R = ItemRarity;
using T = ItemType;

// Comparing with "<= n" gives an n percent chance, and n of 0 can never succeed.
int merchantD100() { return globalRandom.uniformInt(1, 100); }
// A coin: one real draw, heads below a half.
bool coin() { return globalRandom.uniformReal(0.0, 1.0) < 0.5; }

namespace fg = level::tiles::fg;

// The tile kinds of types 1..10 (PEDDLER draws one of the first four looks).
constexpr uint8_t tileKinds[MerchantType::COUNT] = {
    fg::MERCHANT_1,  fg::MERCHANT_9,  fg::MERCHANT_8,      fg::MERCHANT_5,
    fg::MERCHANT_6,  fg::MERCHANT_11, fg::MERCHANT_10,     fg::MERCHANT_7,
    fg::MERCHANT_12, fg::MERCHANT_GENIE, fg::MERCHANT_GOBLIN, fg::EMPTY};

}  // namespace

Merchant::Merchant(int depth, int type) {
    if (type < 0 || type >= MerchantType::COUNT) {
        writeLogf(LogLevel::WARNING, "Unknown merchant type {}, a random one is made", type);
        type = MerchantType::RANDOM;
    }
    // An unknown type was turned into RANDOM just above, so both cases are drawn here. The type
    // must be settled before the next two steps, because the look and the stock both depend on it.
    if (type == MerchantType::RANDOM) {
        type = MerchantType::WEAPONSMITH + globalRandom.uniformInt(0, MerchantType::GENIE - MerchantType::WEAPONSMITH);
    }
    // Adding 0 to 3 works only while the first four merchant looks have consecutive tile kinds.
    tileKind = type == MerchantType::PEDDLER ? uint8_t(fg::MERCHANT_1 + globalRandom.uniformInt(0, 3)) : tileKinds[type];
    generateStock(static_cast<uint8_t>(depth), type);
    // Merchants sell only identified items.
    for (ItemPtr const& item : stock) item->setProperty(ItemProperty::UNIDENTIFIED, 0);
}

Merchant::Merchant(FileInputStream& stream) { deserialize(stream); }

// Times is the number of separate stock entries and count the size of each: (AMMO_BULLET_ROCK, 2,
// 10) adds two stacks of ten, not one of twenty.
void Merchant::addItem(ItemID id, int times, uint8_t count) {
    for (int i = 0; i < times; ++i) stock.push_back(createItem(id, count));
}

// Each item is drawn anew, so the same kind may turn up twice. An n of 0 adds nothing, which lets
// callers pass a depth formula that starts at 0.
void Merchant::addRandom(int n, ItemRarity rarity, ItemType::Enum type) {
    for (int i = 0; i < n; ++i) stock.push_back(createItem(randomItemId(rarity, type), 1));
}

void Merchant::generateStock(uint8_t depth, int type) {
    // Peddlers leave here, so they get neither the food nor the light sources that the other types
    // start with.
    if (type == MerchantType::PEDDLER) {
        generatePeddlerStock();
        return;
    }
    addRandom(globalRandom.uniformInt(0, 5), R::MUNDANE, T::FOOD);
    if (coin()) addRandom(3, R::MUNDANE, T::LIGHT_SOURCE);

    switch (type) {
    case MerchantType::WEAPONSMITH:
        addRandomStock(depth, T::MELEE_WEAPON, 20);
        addRandomStock(depth, T::ARMOUR, 2);
        addRandomStock(depth, T::CLOAK, 1);
        addRandomStock(depth, T::HELM, 2);
        addRandomStock(depth, T::BOOTS, 2);
        addRandomStock(depth, T::SHIELD, 3);
        addRandomStock(depth, T::RANGED_WEAPON, 2);
        addItem(ItemKind::AMMO_ARROW_NORMAL, 2);
        addItem(ItemKind::AMMO_BULLET_ROCK);
        addItem(ItemKind::AMMO_BULLET_STEEL);
        break;
    case MerchantType::ALCHEMIST:
        addItem(ItemKind::POTION, 8);
        addRandom(4, R::UNCOMMON, T::GEM);
        addRandom(4, R::MUNDANE, T::TOOL);
        addItem(ItemKind::SPELL_SCROLL, 3);
        addRandomStock(depth, T::RING, globalRandom.uniformInt(1, 4));
        break;
    case MerchantType::GENERAL_STORE: {
        // The fixed numbers are the formulas' values at depth 40 (40 / 5 + 2 is 10, 40 / 10 is 4,
        // 40 / 20 is 2), so the stock stops growing there without a jump. Depth 39 gives 9, 3 and
        // 1.
        bool const deep = depth > 39;
        addRandom(2, R::MUNDANE, T::TOOL);
        addRandom(12, R::MUNDANE, T::OTHER);
        addRandom(deep ? 10 : depth / 5 + 2, R::UNCOMMON, T::OTHER);
        addRandom(deep ? 4 : depth / 10, R::RARE, T::OTHER);
        addRandom(deep ? 2 : depth / 20, R::LEGENDARY, T::OTHER);
        break;
    }
    case MerchantType::MAGIC_SHOP:
        addItem(ItemKind::CRYSTAL_BLUE, 3);
        addRandom(2, R::UNCOMMON, T::GEM);
        addItem(ItemKind::POTION, 6);
        for (int i = 0; i < 2; ++i) {
            addRandom(1, R::UNCOMMON, T::MAGIC);
            addRandom(1, R::RARE, T::MAGIC);
        }
        addItem(ItemKind::SPELL_SCROLL, 7);
        addRandomStock(depth, T::RING, globalRandom.uniformInt(3, 8));
        addRandomStock(depth, T::ARMOUR, 2);
        addRandomStock(depth, T::MELEE_WEAPON, 2);
        break;
    case MerchantType::JEWELLER:
        addItem(ItemKind::LIGHT_TORCH);
        addItem(ItemKind::CANDLE);
        addItem(ItemKind::TOOL_WATERSKIN);
        addItem(ItemKind::TOOL_TRAP_TOOL_KIT);
        addRandomStock(depth, T::AMULET, globalRandom.uniformInt(3, 8));
        addRandomStock(depth, T::RING, globalRandom.uniformInt(3, 8));
        addItem(ItemKind::CRYSTAL_BLUE, 2);
        addItem(ItemKind::POTION, 2);
        addRandom(4, R::MUNDANE, T::TOOL);
        addItem(ItemKind::TOOL_SILVER_KEY);
        addItem(ItemKind::TOOL_GOLD_KEY);
        addRandom(2, R::UNCOMMON, T::MAGIC);
        break;
    case MerchantType::WEAPON_DEALER:
        addItem(ItemKind::POTION, 2);
        addRandomStock(depth, T::MELEE_WEAPON, 8);
        addRandomStock(depth, T::SHIELD, 4);
        addRandomStock(depth, T::RANGED_WEAPON, 2);
        addItem(ItemKind::AMMO_ARROW_NORMAL);
        addRandom(3, R::UNCOMMON, T::AMMO);
        addRandom(4, R::UNCOMMON, T::MELEE_WEAPON);
        addRandom(1, R::RARE, T::MELEE_WEAPON);
        break;
    case MerchantType::ARMOURER:
        addRandomStock(depth, T::ARMOUR, 4);
        addRandomStock(depth, T::SHIELD, 4);
        addRandomStock(depth, T::CLOAK, 2);
        addRandomStock(depth, T::HELM, 4);
        addRandomStock(depth, T::BOOTS, 3);
        addRandom(1, R::UNCOMMON, T::BELT);
        addRandom(1, R::UNCOMMON, T::HELM);
        addRandom(1, R::UNCOMMON, T::BOOTS);
        addRandom(1, R::UNCOMMON, T::ARMOUR);
        addRandom(1, R::RARE, T::ARMOUR);
        break;
    case MerchantType::CURIO_DEALER:
        addItem(ItemKind::CRYSTAL_BLUE, 4);
        // The two rolls are separate, so a curio dealer may have the key, the star fragment, both
        // or neither.
        if (merchantD100() <= 32) addItem(ItemKind::TOOL_KEY_SKELETON);
        if (merchantD100() <= 24) addItem(ItemKind::LIGHT_STAR_FRAGMENT);
        addItem(ItemKind::ENCHANTED_CLOAK_UNCOMMON);
        addRandom(4, R::MUNDANE, T::MAGIC);
        addRandom(2, R::UNCOMMON, T::MAGIC);
        addRandom(1, R::RARE, T::MAGIC);
        addRandom(1, R::UNCOMMON, T::AMULET);
        addRandom(3, R::RARE, T::RING);
        addRandom(1, coin() ? R::LEGENDARY : R::UNIQUE, T::OTHER);
        break;
    case MerchantType::GENIE:
        addRandom(5, R::MUNDANE, T::FOOD);
        addItem(ItemKind::TOOL_WATERSKIN);
        addItem(ItemKind::LIGHT_LAMP_OF_WARNING);
        addRandom(4, R::MUNDANE, T::MAGIC);
        addRandom(3, R::UNCOMMON, T::MAGIC);
        for (int i = 0; i < 3; ++i) {
            addItem(ItemKind::CRYSTAL_BLUE);
            addRandom(1, R::UNCOMMON, T::GEM);
        }
        addRandom(8, R::UNCOMMON, T::OTHER);
        addRandom(2, R::RARE, T::OTHER);
        addRandom(1, coin() ? R::LEGENDARY : R::UNIQUE, T::OTHER);
        addRandomStock(depth, T::TOOL, 4);
        break;
    case MerchantType::GOBLIN:
        for (ItemID id : {ItemKind::FOOD_MEAT, ItemKind::FOOD_DRUMSTICK, ItemKind::FOOD_BEER,
                          ItemKind::ARMOUR_ORCISH_PLATE, ItemKind::WEAPON_ORCISH_GLAIVE, ItemKind::WEAPON_SCIMITAR,
                          ItemKind::WEAPON_BARDICHE, ItemKind::ARMOUR_LEATHER_HIDE, ItemKind::HELM_LEATHER})
            addItem(id);
        addRandom(3, R::MUNDANE, T::OTHER);
        addRandom(1, R::UNCOMMON, T::OTHER);
        addItem(ItemKind::TOOL_PICKAXE);
        addItem(ItemKind::TOOL_ROPE);
        addItem(ItemKind::TOOL_SHOVEL);
        addItem(ItemKind::TOOL_SILVER_KEY, 3);
        break;
    default:
        break;
    }
}

void Merchant::addRandomStock(uint8_t depth, ItemType::Enum type, int count) {
    // Rings skip the split below and are at least RARE. The LEGENDARY chance is depth / 20
    // percent: none above depth 20, and 2 percent at depth 40.
    if (type == T::RING) {
        for (int i = 0; i < count; ++i) addRandom(1, merchantD100() <= depth / 20 ? R::LEGENDARY : R::RARE, T::RING);
        return;
    }
    // At most half of the items can be better than MUNDANE, and none before depth 8. For 20
    // weapons, depth 20 gives 2 better ones and 18 plain; depth 100 would allow 12 but is held to
    // 10. A count of 1 halves to 0, so a single cloak is always plain.
    int const better = std::min(depth / 8, count / 2);
    addRandom(count - better, R::MUNDANE, type);
    for (int i = 0; i < better; ++i) {
        ItemRarity rarity = R::LEGENDARY;
        // The first roll decides LEGENDARY and only a miss leads to the second, between RARE and
        // UNCOMMON. At depth 40 that is 2 percent LEGENDARY, then 18 percent of the rest RARE.
        if (merchantD100() > depth / 20) rarity = merchantD100() <= depth / 10 + 14 ? R::RARE : R::UNCOMMON;
        addRandom(1, rarity, type);
    }
}

void Merchant::generatePeddlerStock() {
    // The draw gives 0 to 11 and default stands for 11, so a new outfit needs both the upper bound
    // and the case labels changed. The last two pair a weapon with ammunition it can fire.
    switch (globalRandom.uniformInt(0, 11)) {
    case 0: addItem(ItemKind::TOOL_WATERSKIN); addRandom(1, R::MUNDANE, T::FOOD); break;
    case 1: addItem(ItemKind::LIGHT_TORCH, 2); break;
    case 2: addItem(ItemKind::SPELL_SCROLL, 2); break;
    case 3: addItem(ItemKind::TOOL_SILVER_KEY); addItem(ItemKind::TOOL_GOLD_KEY); break;
    case 4: addRandom(2, R::MUNDANE, T::TOOL); break;
    case 5: addRandom(2, R::UNCOMMON, T::GEM); break;
    case 6: addRandom(2, R::MUNDANE, T::ARMOUR); break;
    case 7: addItem(ItemKind::FOOD_APPLE, 2); break;
    case 8: addRandom(2, R::MUNDANE, T::FOOD); break;
    case 9: addItem(ItemKind::CANDLE, 2); break;
    case 10: addItem(ItemKind::RANGED_SLING_MUNDANE); addItem(ItemKind::AMMO_BULLET_ROCK, 2, 10); addItem(ItemKind::AMMO_BULLET_STEEL, 1, 10); break;
    default: addItem(ItemKind::RANGED_CROSSBOW_MUNDANE); addItem(ItemKind::AMMO_ARROW_NORMAL, 2, 10); addItem(ItemKind::AMMO_ARROW_PIERCING, 1, 10); break;
    }
}

// The record is the tile kind, a 16-bit entry count, then a presence byte before each item. The
// merchant's type is not written, only the look. Any change in this order must be made in
// deserialize as well.
void Merchant::serialize(serialization::FileOutputStream& stream) const {
    stream.writeU8(tileKind);
    stream.writeU16(static_cast<uint16_t>(stock.size()));
    for (ItemPtr const& item : stock) {
        stream.writeU8(item ? 1 : 0);
        if (item) stream.writeSerializable(*item);
    }
}

void Merchant::deserialize(FileInputStream& stream) {
    tileKind = stream.readU8();
    // The merchants' foreground kinds run from the first look to the goblin's.
    if (tileKind < fg::MERCHANT_1 || tileKind > fg::MERCHANT_GOBLIN) {
        stream.corrupt("merchant tile kind " + std::to_string(tileKind));
    }
    uint16_t const n = stream.readU16();
    // Every entry takes at least its presence byte, so 10 entries cannot fit in 9 bytes. Testing
    // this first avoids reserving room for a count the data cannot back. When the number of bytes
    // left is unknown, the check after the loop has to catch a short record.
    if (auto left = stream.bytesLeft(); left && *left < n) stream.corrupt("merchant stock cut short");
    // Items gather in a local list, and stock is replaced only by the last statement.
    std::vector<ItemPtr> read;
    read.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        // The game never writes an empty entry; the screen expects none, so one is dropped.
        if (stream.readU8() != 0) read.push_back(std::make_shared<Item>(stream));
    }
    if (stream.hasReadPastEnd()) stream.corrupt("merchant record cut short");
    stock = std::move(read);
}

namespace trade {

int sellPrice(Item const& item, bool merchantTrait, bool charisma, bool gemCutting, int16_t standing) {
    // The four starting shares are one quarter with its raises multiplied in: 1.15 for the
    // merchant trait gives 0.2875, 1.25 for gem cutting gives 0.3125, and both give 0.359375.
    // Charisma then adds a tenth, and standing moves the result by that many percent. A gem of
    // price 600 sold with gem cutting alone brings 187.5, cut to 187.
    float f = merchantTrait ? 0.2875f : 0.25f;
    if (gemCutting && item.getType() == ItemType::GEM) f = merchantTrait ? 0.359375f : 0.3125f;
    if (charisma) f = f * 1.1f;
    f = f + (float(standing) * 0.01f) * f;
    float value = float(item.getPrice());
    // Only ammunition is paid by the stack; for other types the price is for one piece.
    if (item.getType() == ItemType::AMMO) value = value * float(item.getCount());
    // A standing below -100 would turn the share negative, so the price stops at 0.
    return std::max(0, static_cast<int>(value * f));
}

int buyPrice(Item const& item, bool merchantTrait, bool charisma, int16_t standing) {
    float factor = 1.0f;
    if (charisma && merchantTrait) {
        // Both discounts multiplied: 0.85 times 0.9.
        factor = 0.765f;
    } else if (merchantTrait) {
        factor = 0.85f;
    } else if (charisma) {
        factor = 0.9f;
    }
    float const m = (1.0f - float(standing) * 0.01f) * factor;
    int const total = int(item.getPrice()) * item.getCount();
    // No discount goes below half the total. At a total of 100 with both traits and standing 40,
    // 0.6 times 0.765 would give 45, so the price is 50. Unlike selling, the count is multiplied
    // in for every type.
    return std::max(static_cast<int>(float(total) * m), total / 2);
}

int stealChance(int16_t pickPockets, uint8_t depth, int price, int16_t standing) {
    // Depth 1 costs nothing and each level further down takes one point. With 60 pick pockets at
    // depth 5, a price of 120 and standing 5, the chance is 60 - 4 - 20 + 5, or 41.
    int chance = pickPockets - (depth - 1);
    if (price >= 400) {
        chance -= 50;
    } else if (price >= 250) {
        chance -= 30;
    } else if (price >= 100) {
        chance -= 20;
    } else if (price >= 31) {
        chance -= 10;
    } else {
        chance += 10;
    }
    chance += standing;
    // Only the top is limited, so some risk remains for the best thief. The result can be
    // negative: skill 10 at depth 5 against a price of 400 gives -44 at standing 0.
    return std::min(chance, 90);
}

// Buying mends a bad standing one point at a time, -3 to -2, and stops at 0; it never earns a
// positive one.
int16_t standingAfterPurchase(int16_t standing) { return standing < 0 ? int16_t(standing + 1) : standing; }

}  // namespace trade

}  // namespace vorrak
