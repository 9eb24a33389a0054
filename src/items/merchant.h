// A trader met in the dungeon: the stock for sale and the foreground tile kind
// that shows it on the map. The running game keeps every merchant in one list
// (merchant id = index + 1); the stock is made once, from the merchant's type
// and depth, and afterwards changes only by trading.
//
// Game thread only: merchants are made, traded with and saved there.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "game/serialization.h"
#include "items/item.h"

namespace vorrak {

// What a merchant sells; RANDOM asks for one of WEAPONSMITH..GENIE.
namespace MerchantType {
enum Enum : int {
    PEDDLER = 0, WEAPONSMITH, ALCHEMIST, GENERAL_STORE, MAGIC_SHOP, JEWELLER, WEAPON_DEALER, ARMOURER,
    CURIO_DEALER, GENIE, GOBLIN, RANDOM,
};
inline constexpr int COUNT = 12;
}  // namespace MerchantType

class Merchant : public serialization::Serializable {
public:
    using ItemPtr = std::shared_ptr<Item>;
    // A new merchant of the type (0..11) at the depth (low 8 bits used), its
    // stock generated and identified. Note the order: depth, then type.
    Merchant(int depth, int type);
    // A merchant read from its record (CorruptFileError on a damaged one).
    explicit Merchant(FileInputStream& stream);

    uint8_t getTileKind() const { return tileKind; }
    std::vector<ItemPtr>& getStock() { return stock; }
    std::vector<ItemPtr> const& getStock() const { return stock; }

    // The record: tile kind, the stock count (16 bits), then per entry a
    // presence byte and the Item record.
    void serialize(serialization::FileOutputStream& stream) const override;
    void deserialize(FileInputStream& stream) override;

private:
    void generateStock(uint8_t depth, int type);
    // count items of the type, some better than MUNDANE deeper down.
    void addRandomStock(uint8_t depth, ItemType::Enum type, int count);
    void generatePeddlerStock();
    // n items drawn by rarity and type; one item of a kind (with a stack count).
    void addRandom(int n, ItemRarity rarity, ItemType::Enum type);
    void addItem(ItemID id, int times = 1, uint8_t count = 1);

    uint8_t tileKind = 0;
    std::vector<ItemPtr> stock;
};

// The trading formulas of the merchant screen, as pure functions of what they
// depend on. Standing is the player's standing with merchants.
namespace trade {
// What a merchant pays for the item (a stack of ammunition as a whole, else
// one thing); never below 0.
int sellPrice(Item const& item, bool merchantTrait, bool charisma, bool gemCutting, int16_t standing);
// What the whole stack costs; never below half its value.
int buyPrice(Item const& item, bool merchantTrait, bool charisma, int16_t standing);
// The percent chance of stealing an item of that buy price; at most 90, and 0
// or less means every attempt is caught.
int stealChance(int16_t pickPockets, uint8_t depth, int price, int16_t standing);
// A purchase mends a bad standing by one; a caught theft costs ten.
int16_t standingAfterPurchase(int16_t standing);
inline constexpr int CAUGHT_THIEF_STANDING = -10;
}  // namespace trade

}  // namespace vorrak
