// Lists that several dungeon kinds draw from. A draw indexes the list, so the
// order of the entries is part of what a seed makes. Internal to src/world.
#pragma once

#include <array>
#include <cstdint>

#include "items/item_ids.h"
#include "world/tile_rules.h"

namespace vorrak {

// The pits of the poisoned kinds (forgotten swamp, goblin lair): a hidden
// poison pool twice as often as an open hole.
inline constexpr std::array<uint8_t, 3> poisonPoolPitKinds{
    level::tiles::fg::PIT_POISON_POOL_HIDDEN, level::tiles::fg::PIT_HOLE, level::tiles::fg::PIT_POISON_POOL_HIDDEN};

// A hoard's treasures (a dragon's, a thieves' vault's) besides coins, keys,
// potions and chests: rings, necklaces, armour, boots, crystals, staves, blades.
inline constexpr std::array<ItemID, 8> hoardTreasures{
    ItemKind::MAGIC_RING_GOLD,    ItemKind::MAGIC_NECKLACE_LEGENDARY, ItemKind::ARMOUR_GOLD_DRAGON,
    ItemKind::ARMOUR_SCALE_MAIL_UNCOMMON, ItemKind::BOOTS_VALOR, ItemKind::CRYSTAL_BLUE,
    ItemKind::MAGIC_STAFF_COMMON, ItemKind::WEAPON_CLAYMORE_UNCOMMON};

}  // namespace vorrak
