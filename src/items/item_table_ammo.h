// Arrows and bullets: each shot uses one up and fires the ammunition's own
// archery ability.
#pragma once

#include <array>

#include "engine/sound_ids.h"
#include "items/item_rows.h"

namespace vorrak::items::rows {
namespace ammo_table {
using enum ItemRarity;

// id, name, type, rarity, price, weight, stacks, handling sound, use sound, bonuses, properties
inline constexpr std::array<KindRow, 13> ammoRows{{
    {158, "AMMO_ARROW_NORMAL",     T::AMMO, MUNDANE,  2, 15, STACKS, SOUND_ARROWS,      NO_SOUND,       {}, {{P::CONSUMED_ON_USE}, ammoKind(AmmoKind::ARROWS), effect(SpellID::SHOOT_ARROW)}},
    {159, "AMMO_ARROW_POISON",     T::AMMO, UNCOMMON, 6, 15, STACKS, SOUND_ARROWS,      NO_SOUND,       {}, {{P::CONSUMED_ON_USE}, ammoKind(AmmoKind::ARROWS), effect(SpellID::ARROW_POISON)}},
    {160, "AMMO_ARROW_PIERCING",   T::AMMO, UNCOMMON, 4, 15, STACKS, SOUND_ARROWS,      NO_SOUND,       {}, {{P::CONSUMED_ON_USE}, ammoKind(AmmoKind::ARROWS), effect(SpellID::ARROW_PIERCING)}},
    {161, "AMMO_ARROW_FROST",      T::AMMO, UNCOMMON, 6, 15, STACKS, SOUND_ARROWS,      NO_SOUND,       {}, {{P::CONSUMED_ON_USE}, ammoKind(AmmoKind::ARROWS), effect(SpellID::ARROW_FROST)}},
    {162, "AMMO_ARROW_SHOCK",      T::AMMO, UNCOMMON, 8, 15, STACKS, SOUND_ARROWS,      NO_SOUND,       {}, {{P::CONSUMED_ON_USE}, ammoKind(AmmoKind::ARROWS), effect(SpellID::ARROW_SHOCK)}},
    {163, "AMMO_ARROW_FLAME",      T::AMMO, UNCOMMON, 6, 15, STACKS, SOUND_ARROWS,      NO_SOUND,       {}, {{P::CONSUMED_ON_USE}, ammoKind(AmmoKind::ARROWS), effect(SpellID::ARROW_FLAME)}},
    {164, "AMMO_ARROW_GOLDEN",     T::AMMO, UNCOMMON, 5, 15, STACKS, SOUND_ARROWS,      NO_SOUND,       {}, {{P::CONSUMED_ON_USE}, ammoKind(AmmoKind::ARROWS), effect(SpellID::ARROW_GOLDEN)}},
    {165, "AMMO_ARROW_ARCANE",     T::AMMO, UNCOMMON, 8, 15, STACKS, SOUND_ARROWS,      NO_SOUND,       {}, {{P::CONSUMED_ON_USE}, ammoKind(AmmoKind::ARROWS), effect(SpellID::ARROW_ARCANE)}},
    {166, "AMMO_BULLET_ROCK",      T::AMMO, MUNDANE,  1, 10, STACKS, SOUND_PEBBLE,      NO_SOUND,       {}, {{P::CONSUMED_ON_USE}, ammoKind(AmmoKind::BULLETS), effect(SpellID::BULLET_MUNDANE)}},
    {167, "AMMO_BULLET_STEEL",     T::AMMO, MUNDANE,  2, 15, STACKS, SOUND_METAL_LIGHT, NO_SOUND,       {}, {{P::CONSUMED_ON_USE}, ammoKind(AmmoKind::BULLETS), effect(SpellID::BULLET_STEEL)}},
    {168, "AMMO_BULLET_EXPLOSIVE", T::AMMO, UNCOMMON, 7, 10, STACKS, SOUND_PEBBLE,      NO_SOUND,       {}, {{P::CONSUMED_ON_USE}, ammoKind(AmmoKind::BULLETS), effect(SpellID::BULLET_EXPLOSIVE)}},
    {169, "AMMO_BULLET_HOLY",      T::AMMO, UNCOMMON, 6, 10, STACKS, SOUND_PEBBLE,      NO_SOUND,       {}, {{P::CONSUMED_ON_USE}, ammoKind(AmmoKind::BULLETS), effect(SpellID::BULLET_HOLY)}},
    {170, "AMMO_BULLET_RUNE",      T::AMMO, UNCOMMON, 6, 10, STACKS, SOUND_PEBBLE,      NO_SOUND,       {}, {{P::CONSUMED_ON_USE}, ammoKind(AmmoKind::BULLETS), effect(SpellID::BULLET_RUNE)}},
}};

}  // namespace ammo_table
using ammo_table::ammoRows;

// The two bounds are the first and last id of the table, so the run covers 170 - 158 + 1 = 13 ids,
// the size written in the array type. Adding or removing a kind means changing the rows, that
// size, the last bound and the message text together. std::array rejects a fourteenth row by
// itself, but with one row too few it accepts the list and leaves a blank element at the end, so
// its type alone does not prove the table complete.
static_assert(rowsRunFrom(ammoRows, 158, 170), "rows must run from 158 to 170 with valid names");
// The check can run during the build because ammoRows is constexpr. Every row stacks, has an empty
// bonus list, carries CONSUMED_ON_USE and names one ammoKind and one effect: ids 158 to 165 use
// ARROWS, 166 to 170 use BULLETS. The effect cannot be worked out from the row name, since
// AMMO_ARROW_NORMAL pairs with SHOOT_ARROW and AMMO_BULLET_ROCK with BULLET_MUNDANE, so a copied
// row needs its effect set by hand.
static_assert(kindRowsAreSound(ammoRows));

}  // namespace vorrak::items::rows
