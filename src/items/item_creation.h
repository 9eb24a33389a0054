// Making items: every item that enters play is made by createItem, its kind
// usually chosen by randomItemId. The random parts of an item (bonuses, spell,
// potion or mushroom effect, power, lore perk, ammunition count) are decided
// here, from the global generator, in a fixed order: a game seeded alike makes
// the same items.
//
// Game thread only (they draw from the global generator in the game's order).
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "items/item.h"

namespace vorrak::items {

inline constexpr std::array<ItemID, 3> coinItemIds{ItemKind::COINS_SMALL, ItemKind::COINS_MEDIUM,
                                                   ItemKind::COINS_LARGE};
inline constexpr std::array<ItemID, 7> specialArrowItemIds{ItemKind::AMMO_ARROW_ARCANE, ItemKind::AMMO_ARROW_FLAME,
                                                           ItemKind::AMMO_ARROW_FROST, ItemKind::AMMO_ARROW_GOLDEN,
                                                           ItemKind::AMMO_ARROW_PIERCING, ItemKind::AMMO_ARROW_SHOCK,
                                                           ItemKind::AMMO_ARROW_POISON};

// Random attribute bonus ranges by AttributeID (rarer items go above the maximum).
inline constexpr std::array<int8_t, NUMBER_OF_ATTRIBUTES> randomBonusMinimum{
    2, 2, 2, 2, 2, 2, 2, 2, 2, 0, 1, 5, 1, 1, 5, 1, 5, 5, 1, 15,
    15, 15, 15, 10, 15, 1, 1, 1, 15, 15, 25, 25, 5, 15, 15, 10, 20, 1, 20, 5};
inline constexpr std::array<int8_t, NUMBER_OF_ATTRIBUTES> randomBonusMaximum{
    10, 10, 10, 10, 10, 10, 20, 15, 20, 0, 5, 20, 5, 5, 20, 5, 15, 10, 6, 20,
    20, 20, 20, 20, 20, 3, 6, 5, 40, 40, 50, 40, 10, 40, 40, 20, 40, 1, 40, 10};

}  // namespace vorrak::items

// A new item of kind id (1..318) with all its random parts decided. Count 1
// makes one thing (ammunition then gets 6 to 21); a larger count makes a stack
// of a stackable kind.
std::shared_ptr<Item> createItem(ItemID id, uint8_t count);
// A kind of the rarity and type from the random lists. SPECIAL asks for a
// rarity by fixed chances, OTHER for any type.
ItemID randomItemId(ItemRarity rarity, ItemType::Enum type);
// One of the types 0..17 that has kinds of the rarity.
ItemType::Enum randomItemTypeForRarity(ItemRarity rarity);
// Every kind of the type, MUNDANE ones first and SPECIAL ones last; no draw.
std::vector<ItemID> getItemIdsOfType(ItemType::Enum type);
std::shared_ptr<Item> createRandomCoins();
std::shared_ptr<Item> createRandomSpecialArrows();
// One random attribute bonus that suits the item's type and rarity.
void addRandomAttributeBonus(std::shared_ptr<Item> const& item);
