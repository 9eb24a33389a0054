// Food and drink, the blue crystal and the gems.
#pragma once

#include <array>

#include "engine/sound_ids.h"
#include "items/item_rows.h"

namespace vorrak::items::rows {
namespace provision_table {
using enum ItemRarity;

// id, name, type, rarity, price, weight, stacks, handling sound, use sound, bonuses, properties,
// sprite (name + ".png" when left out)
inline constexpr std::array<KindRow, 34> provisionRows{{
    {9,  "FOOD_BREAD",       T::FOOD,  MUNDANE,  10,  250, STACKS, SOUND_CLOTH_2,     SOUND_BITE,     {}, {{P::CONSUMED_ON_USE}, {P::VEGETARIAN_FOOD}, {P::NUTRITION, 120}}},
    {10, "FOOD_APRICOT",     T::FOOD,  MUNDANE,  10,  100, STACKS, SOUND_CLOTH_LIGHT, SOUND_BITE,     {}, {{P::CONSUMED_ON_USE}, {P::VEGETARIAN_FOOD}, {P::NUTRITION, 10}, {P::HYDRATION, 5}}, "food_apricot.png"},
    {11, "FOOD_MEAT",        T::FOOD,  MUNDANE,  20,  400, STACKS, SOUND_CLOTH_2,     SOUND_BITE,     {}, {{P::CONSUMED_ON_USE}, {P::NUTRITION, 120}}, "food_meat.png"},
    {12, "FOOD_DRUMSTICK",   T::FOOD,  MUNDANE,  15,  300, STACKS, SOUND_CLOTH_2,     SOUND_BITE,     {}, {{P::CONSUMED_ON_USE}, {P::NUTRITION, 100}}, "food_drumstick.png"},
    {13, "FOOD_MAGIC_APPLE", T::FOOD,  SPECIAL,  0,   100, STACKS, SOUND_CLOTH_LIGHT, SOUND_BITE,     {}, {{P::CONSUMED_ON_USE}, {P::VEGETARIAN_FOOD}, {P::NUTRITION, 40}, {P::HYDRATION, 5}}, "food_magic_apple.png"},
    {14, "FOOD_FISH",        T::FOOD,  MUNDANE,  10,  200, STACKS, SOUND_CLOTH_LIGHT, SOUND_BITE,     {}, {{P::CONSUMED_ON_USE}, {P::NUTRITION, 80}}, "food_fish.png"},
    {15, "FOOD_STRAWBERRY",  T::FOOD,  MUNDANE,  3,   25,  STACKS, SOUND_CLOTH_LIGHT, SOUND_BITE,     {}, {{P::CONSUMED_ON_USE}, {P::VEGETARIAN_FOOD}, {P::NUTRITION, 25}, {P::HYDRATION, 12}}},
    {16, "FOOD_PEAR",        T::FOOD,  MUNDANE,  3,   100, STACKS, SOUND_CLOTH_LIGHT, SOUND_BITE,     {}, {{P::CONSUMED_ON_USE}, {P::VEGETARIAN_FOOD}, {P::NUTRITION, 35}, {P::HYDRATION, 15}}},
    {17, "FOOD_PINEAPPLE",   T::FOOD,  MUNDANE,  10,  250, STACKS, SOUND_CLOTH_LIGHT, SOUND_BITE,     {}, {{P::CONSUMED_ON_USE}, {P::VEGETARIAN_FOOD}, {P::NUTRITION, 45}, {P::HYDRATION, 20}}},
    {18, "FOOD_CHERRY",      T::FOOD,  MUNDANE,  3,   15,  STACKS, SOUND_CLOTH_LIGHT, SOUND_BITE,     {}, {{P::CONSUMED_ON_USE}, {P::VEGETARIAN_FOOD}, {P::NUTRITION, 10}, {P::HYDRATION, 5}}},
    {19, "FOOD_TOMATO",      T::FOOD,  MUNDANE,  3,   100, STACKS, SOUND_CLOTH_LIGHT, SOUND_BITE,     {}, {{P::CONSUMED_ON_USE}, {P::VEGETARIAN_FOOD}, {P::NUTRITION, 15}, {P::HYDRATION, 7}}},
    {20, "FOOD_ORANGE",      T::FOOD,  MUNDANE,  3,   100, STACKS, SOUND_CLOTH_LIGHT, SOUND_BITE,     {}, {{P::CONSUMED_ON_USE}, {P::VEGETARIAN_FOOD}, {P::NUTRITION, 37}, {P::HYDRATION, 15}}},
    {21, "FOOD_TOFU",        T::FOOD,  MUNDANE,  10,  100, STACKS, SOUND_CLOTH_LIGHT, SOUND_BITE,     {}, {{P::CONSUMED_ON_USE}, {P::VEGETARIAN_FOOD}, {P::NUTRITION, 50}}},
    {22, "FOOD_APPLE",       T::FOOD,  MUNDANE,  3,   100, STACKS, SOUND_CLOTH_LIGHT, SOUND_BITE,     {}, {{P::CONSUMED_ON_USE}, {P::VEGETARIAN_FOOD}, {P::NUTRITION, 35}, {P::HYDRATION, 5}}},
    {23, "FOOD_CHEESE",      T::FOOD,  MUNDANE,  5,   200, STACKS, SOUND_CLOTH_LIGHT, SOUND_BITE,     {}, {{P::CONSUMED_ON_USE}, {P::VEGETARIAN_FOOD}, {P::NUTRITION, 80}}},
    {24, "FOOD_BEER",        T::FOOD,  MUNDANE,  8,   200, STACKS, SOUND_BOTTLE,      SOUND_GULP,     {}, {{P::CONSUMED_ON_USE}, {P::VEGETARIAN_FOOD}, {P::HYDRATION, 50}, effect(SpellID::INTOXICATE), {P::EFFECT_POWER, 15}}},
    {25, "FOOD_WINE",        T::FOOD,  MUNDANE,  16,  300, STACKS, SOUND_BOTTLE,      SOUND_GULP,     {}, {{P::CONSUMED_ON_USE}, {P::VEGETARIAN_FOOD}, {P::HYDRATION, 40}, effect(SpellID::INTOXICATE), {P::EFFECT_POWER, 25}}},
    {26, "FOOD_CIDER",       T::FOOD,  MUNDANE,  12,  300, STACKS, SOUND_BOTTLE,      SOUND_GULP,     {}, {{P::CONSUMED_ON_USE}, {P::VEGETARIAN_FOOD}, {P::HYDRATION, 50}, effect(SpellID::INTOXICATE), {P::EFFECT_POWER, 20}}},
    {27, "FOOD_SCHNAPPS",    T::FOOD,  MUNDANE,  16,  250, STACKS, SOUND_BOTTLE,      SOUND_GULP,     {}, {{P::CONSUMED_ON_USE}, {P::VEGETARIAN_FOOD}, {P::HYDRATION, 40}, effect(SpellID::INTOXICATE), {P::EFFECT_POWER, 35}}},
    {28, "FOOD_HONEY",       T::FOOD,  MUNDANE,  15,  100, STACKS, SOUND_CLOTH_LIGHT, SOUND_BITE,     {}, {{P::CONSUMED_ON_USE}, {P::VEGETARIAN_FOOD}, {P::NUTRITION, 30}}},
    {29, "FOOD_GRAPES",      T::FOOD,  MUNDANE,  5,   30,  STACKS, SOUND_CLOTH_LIGHT, SOUND_BITE,     {}, {{P::CONSUMED_ON_USE}, {P::VEGETARIAN_FOOD}, {P::NUTRITION, 15}, {P::HYDRATION, 20}}},
    {30, "CRYSTAL_BLUE",     T::MAGIC, MUNDANE,  10,  100, STACKS, SOUND_RING,        NO_SOUND,       {}, {{P::CONSUMED_ON_USE}, effect(SpellID::MANA_CRYSTAL)}},
    {31, "GEM_AMBER",        T::GEM,   UNCOMMON, 400, 80,  STACKS, SOUND_RING,        NO_SOUND,       {}, {}, "gem_amber.png"},
    {32, "GEM_DIAMOND",      T::GEM,   UNCOMMON, 500, 80,  STACKS, SOUND_RING,        NO_SOUND,       {}, {}, "gem_diamond.png"},
    {33, "GEM_EMERALD",      T::GEM,   UNCOMMON, 550, 80,  STACKS, SOUND_RING,        NO_SOUND,       {}, {}, "gem_emerald.png"},
    {34, "GEM_JADE",         T::GEM,   UNCOMMON, 370, 80,  STACKS, SOUND_RING,        NO_SOUND,       {}, {}, "gem_jade.png"},
    {35, "GEM_MOONSTONE",    T::GEM,   UNCOMMON, 400, 80,  STACKS, SOUND_RING,        NO_SOUND,       {}, {}, "gem_moonstone.png"},
    {36, "GEM_ONYX",         T::GEM,   UNCOMMON, 370, 80,  STACKS, SOUND_RING,        NO_SOUND,       {}, {}},
    {37, "GEM_OPAL",         T::GEM,   UNCOMMON, 300, 80,  STACKS, SOUND_RING,        NO_SOUND,       {}, {}, "gem_opal.png"},
    {38, "GEM_RUBY",         T::GEM,   UNCOMMON, 600, 80,  STACKS, SOUND_RING,        NO_SOUND,       {}, {}, "gem_ruby.png"},
    {39, "GEM_SAPPHIRE",     T::GEM,   UNCOMMON, 450, 80,  STACKS, SOUND_RING,        NO_SOUND,       {}, {}, "gem_sapphire.png"},
    {40, "GEM_TIGEREYE",     T::GEM,   UNCOMMON, 200, 80,  STACKS, SOUND_RING,        NO_SOUND,       {}, {}, "gem_tigereye.png"},
    {41, "GEM_TOPAZ",        T::GEM,   UNCOMMON, 250, 80,  STACKS, SOUND_RING,        NO_SOUND,       {}, {}, "gem_topaz.png"},
    {42, "GEM_TURQUOISE",    T::GEM,   UNCOMMON, 325, 80,  STACKS, SOUND_RING,        NO_SOUND,       {}, {}, "gem_turquoise.png"},
}};

}  // namespace provision_table
using provision_table::provisionRows;

// The array size and the two bounds describe one range and have to change together: 42 - 9 + 1 is
// 34, the length given to std::array. To append a row with id 43, make the size 35 and the last
// bound 43. A surplus row fails to compile by itself, but a size larger than the number of rows
// written leaves value-initialised rows at the end, so the size is not proof that every row was
// filled in. Because the table is constexpr, this check runs in the compiler and a gap in the ids
// stops the build.
static_assert(rowsRunFrom(provisionRows, 9, 42), "rows must run from 9 to 42 with valid names");
// Item::use reads these properties, so a change to a row changes play. Bread has nutrition and no
// effect: it feeds the hero and one is taken off the stack. An apricot has nutrition and hydration
// and passes through both feeding steps. Wine also carries INTOXICATE, so it gives its water at
// once, but the item itself is used up by casting the readied spell. Rarity matters to Merchant,
// which asks for gems as UNCOMMON and for random food as MUNDANE; a gem given another rarity no
// longer fits those requests.
static_assert(kindRowsAreSound(provisionRows));

}  // namespace vorrak::items::rows
