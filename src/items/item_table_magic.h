// Coins, the phylactery, wands, rods, staves, scrolls, potions, magic
// trinkets, tools and herbs.
#pragma once

#include <array>

#include "engine/sound_ids.h"
#include "items/item_rows.h"

namespace vorrak::items::rows {
namespace magic_table {
using enum ItemRarity;

// id, name, type, rarity, price, weight, stacks, handling sound, use sound, bonuses, properties,
// sprite (name + ".png" when left out)
inline constexpr std::array<KindRow, 37> magicRows{{
    {282, "COINS_SMALL",          T::OTHER, SPECIAL,   0,    0,    SINGLE, SOUND_COINS_SMALL,  NO_SOUND,        {}, {}, "coins_small.png"},
    {283, "COINS_MEDIUM",         T::OTHER, SPECIAL,   0,    0,    SINGLE, SOUND_COINS_MEDIUM, NO_SOUND,        {}, {}, "coins_medium.png"},
    {284, "COINS_LARGE",          T::OTHER, SPECIAL,   0,    0,    SINGLE, SOUND_COINS_LARGE,  NO_SOUND,        {}, {}, "coins_large.png"},
    {285, "PHYLACTERY",           T::OTHER, SPECIAL,   0,    0,    SINGLE, SOUND_WOOD,         NO_SOUND,        {}, {}, "SPECIAL_PHYLACTERY.png"},
    {286, "MAGIC_WAND_COMMON",    T::MAGIC, UNCOMMON,  200,  150,  SINGLE, SOUND_WOOD,         NO_SOUND,        {}, {{P::BREAK_CHANCE_ON_USE, 20}, {P::MIN_SPELL_LEVEL, 1}, {P::MAX_SPELL_LEVEL, 5}, {P::SHOW_EFFECT_ICON}}},
    {287, "MAGIC_WAND_ELDER",     T::MAGIC, UNCOMMON,  300,  150,  SINGLE, SOUND_WOOD,         NO_SOUND,        {}, {{P::BREAK_CHANCE_ON_USE, 10}, {P::MIN_SPELL_LEVEL, 1}, {P::MAX_SPELL_LEVEL, 5}, {P::SHOW_EFFECT_ICON}}},
    {288, "MAGIC_WAND_ANCIENT",   T::MAGIC, RARE,      500,  150,  SINGLE, SOUND_WOOD,         NO_SOUND,        {}, {{P::BREAK_CHANCE_ON_USE, 5}, {P::MIN_SPELL_LEVEL, 1}, {P::MAX_SPELL_LEVEL, 5}, {P::SHOW_EFFECT_ICON}}},
    {289, "MAGIC_ROD_COMMON",     T::MAGIC, UNCOMMON,  300,  250,  SINGLE, SOUND_WOOD,         NO_SOUND,        {}, {{P::BREAK_CHANCE_ON_USE, 20}, {P::MIN_SPELL_LEVEL, 6}, {P::MAX_SPELL_LEVEL, 10}, {P::SHOW_EFFECT_ICON}}},
    {290, "MAGIC_ROD_ELDER",      T::MAGIC, RARE,      500,  250,  SINGLE, SOUND_WOOD,         NO_SOUND,        {}, {{P::BREAK_CHANCE_ON_USE, 10}, {P::MIN_SPELL_LEVEL, 6}, {P::MAX_SPELL_LEVEL, 10}, {P::SHOW_EFFECT_ICON}}},
    {291, "MAGIC_ROD_ANCIENT",    T::MAGIC, RARE,      700,  250,  SINGLE, SOUND_WOOD,         NO_SOUND,        {}, {{P::BREAK_CHANCE_ON_USE, 5}, {P::MIN_SPELL_LEVEL, 6}, {P::MAX_SPELL_LEVEL, 10}, {P::SHOW_EFFECT_ICON}}},
    {292, "MAGIC_STAFF_COMMON",   T::MAGIC, RARE,      500,  400,  SINGLE, SOUND_WOOD,         NO_SOUND,        {}, {{P::BREAK_CHANCE_ON_USE, 20}, {P::MIN_SPELL_LEVEL, 11}, {P::MAX_SPELL_LEVEL, 14}, {P::SHOW_EFFECT_ICON}}},
    {293, "MAGIC_STAFF_ELDER",    T::MAGIC, LEGENDARY, 700,  400,  SINGLE, SOUND_WOOD,         NO_SOUND,        {}, {{P::BREAK_CHANCE_ON_USE, 10}, {P::MIN_SPELL_LEVEL, 11}, {P::MAX_SPELL_LEVEL, 14}, {P::SHOW_EFFECT_ICON}}},
    {294, "MAGIC_STAFF_ANCIENT",  T::MAGIC, LEGENDARY, 1000, 400,  SINGLE, SOUND_WOOD,         NO_SOUND,        {}, {{P::BREAK_CHANCE_ON_USE, 5}, {P::MIN_SPELL_LEVEL, 11}, {P::MAX_SPELL_LEVEL, 14}, {P::SHOW_EFFECT_ICON}}},
    {295, "SPELL_SCROLL",         T::MAGIC, MUNDANE,   30,   10,   STACKS, SOUND_PAGE_FLIP,    NO_SOUND,        {}, {{P::CONSUMED_ON_USE}, {P::SHOW_EFFECT_ICON}, {P::UNIDENTIFIED}, {P::MIN_SPELL_LEVEL, 1}, {P::MAX_SPELL_LEVEL, 15}}},
    {296, "POTION",               T::MAGIC, MUNDANE,   30,   100,  STACKS, SOUND_POTION,       SOUND_GULP,      {}, {{P::HYDRATION, 15}, {P::UNIDENTIFIED}, {P::CONSUMED_ON_USE}, {P::SHOW_EFFECT_ICON}}, "potions/potion0.png"},
    {297, "MAGIC_ROYAL_KEY",      T::MAGIC, RARE,      500,  50,   STACKS, SOUND_RING,         NO_SOUND,        {}, {{P::BREAK_CHANCE_ON_USE, 5}, effect(SpellID::GREATER_OPEN_LOCK)}},
    {298, "MAGIC_HAND_OF_DEATH",  T::MAGIC, UNIQUE,    400,  200,  SINGLE, SOUND_CLOTH,        NO_SOUND,        {}, {{P::BREAK_CHANCE_ON_USE, 10}, effect(SpellID::ZOMBIFY)}},
    {299, "MAGIC_HEAD_OF_MEDUSA", T::MAGIC, LEGENDARY, 450,  1000, SINGLE, SOUND_CLOTH,        NO_SOUND,        {}, {{P::BREAK_CHANCE_ON_USE, 10}, effect(SpellID::PETRIFY)}},
    {300, "MAGIC_GENIE_LAMP",     T::MAGIC, UNIQUE,    350,  400,  SINGLE, SOUND_METAL_MEDIUM, SOUND_GENIE,     {}, {{P::BREAK_CHANCE_ON_USE, 25}, {P::MERCHANT_ID, -1}}},
    {301, "MAGIC_FAN",            T::MAGIC, RARE,      300,  300,  SINGLE, SOUND_CLOTH,        NO_SOUND,        {}, {{P::BREAK_CHANCE_ON_USE, 15}, effect(SpellID::HURRICANE)}},
    {302, "MAGIC_CRYSTAL_BALL",   T::MAGIC, RARE,      300,  500,  SINGLE, SOUND_PEBBLE,       NO_SOUND,        {}, {{P::BREAK_CHANCE_ON_USE, 15}, effect(SpellID::STAR_SIGHT)}},
    {303, "MAGIC_EYE_OF_UDJAT",   T::MAGIC, RARE,      2000, 100,  SINGLE, SOUND_RING,         NO_SOUND,        {}, {{P::CONSUMED_ON_USE}, effect(SpellID::EYE_OF_UDJAT)}},
    {304, "MAGIC_HEARTSTONE",     T::MAGIC, UNCOMMON,  200,  100,  SINGLE, SOUND_BOTTLE,       NO_SOUND,        {}, {{P::CONSUMED_ON_USE}, effect(SpellID::HEARTSTONE)}},
    {305, "TOOL_GOLD_KEY",        T::TOOL,  UNCOMMON,  50,   25,   STACKS, SOUND_RING,         NO_SOUND,        {}, {effect(SpellID::GREATER_OPEN_LOCK), {P::CONSUMED_ON_USE}}},
    {306, "TOOL_SILVER_KEY",      T::TOOL,  MUNDANE,   15,   25,   STACKS, SOUND_RING,         NO_SOUND,        {}, {effect(SpellID::OPEN_LOCK), {P::CONSUMED_ON_USE}}},
    {307, "TOOL_KEY_SKELETON",    T::TOOL,  RARE,      150,  25,   STACKS, SOUND_RING,         NO_SOUND,        {}, {effect(SpellID::OPEN_LOCK), {P::BREAK_CHANCE_ON_USE, 10}}},
    {308, "TOOL_PICKAXE",         T::TOOL,  MUNDANE,   15,   1000, SINGLE, SOUND_WOOD,         NO_SOUND,        {}, {effect(SpellID::BREAK_BOULDER), {P::MAX_DURABILITY, 100}, {P::MIN_DURABILITY_COST, 2}, {P::MAX_DURABILITY_COST, 12}, {P::DESTROYED_AT_ZERO_DURABILITY}, {P::REPAIRABLE}}},
    {309, "TOOL_ROPE",            T::TOOL,  MUNDANE,   10,   300,  STACKS, SOUND_CLOTH,        NO_SOUND,        {}, {effect(SpellID::FEATHER_FALL), {P::CONSUMED_ON_USE}}},
    {310, "TOOL_SHOVEL",          T::TOOL,  MUNDANE,   12,   500,  SINGLE, SOUND_WOOD,         NO_SOUND,        {}, {effect(SpellID::UNEARTH_TREASURE), {P::MAX_DURABILITY, 100}, {P::MIN_DURABILITY_COST, 3}, {P::MAX_DURABILITY_COST, 12}, {P::DESTROYED_AT_ZERO_DURABILITY}, {P::REPAIRABLE}}},
    {311, "TOOL_FISHING_ROD",     T::TOOL,  MUNDANE,   15,   300,  SINGLE, SOUND_WOOD,         NO_SOUND,        {}, {effect(SpellID::FISHING), {P::MAX_DURABILITY, 100}, {P::MIN_DURABILITY_COST, 3}, {P::MAX_DURABILITY_COST, 12}, {P::DESTROYED_AT_ZERO_DURABILITY}, {P::REPAIRABLE}}},
    {312, "TOOL_TRAP_TOOL_KIT",   T::TOOL,  UNCOMMON,  100,  600,  SINGLE, SOUND_METAL_LIGHT,  NO_SOUND,        {}, {effect(SpellID::REMOVE_TRAP), {P::MAX_DURABILITY, 100}, {P::MIN_DURABILITY_COST, 3}, {P::MAX_DURABILITY_COST, 12}, {P::DESTROYED_AT_ZERO_DURABILITY}, {P::REPAIRABLE}}},
    {313, "TOOL_OIL",             T::TOOL,  MUNDANE,   3,    100,  STACKS, SOUND_POTION,       NO_SOUND,        {}, {effect(SpellID::REFILL_LAMP), {P::CONSUMED_ON_USE}}},
    {314, "TOOL_LORE_BOOK",       T::TOOL,  RARE,      150,  500,  SINGLE, SOUND_CLOTH_LIGHT,  SOUND_PAGE_FLIP, {}, {{P::CONSUMED_ON_USE}, {P::LORE_PERK, RANDOM_LORE_PERK}}},
    {315, "TOOL_WATERSKIN",       T::TOOL,  MUNDANE,   10,   500,  SINGLE, SOUND_BOTTLE,       SOUND_GULP,      {}, {{P::MAX_DURABILITY, 6}, {P::HYDRATION, 60}, {P::MIN_DURABILITY_COST, 1}, {P::MAX_DURABILITY_COST, 1}}},
    {316, "HERB",                 T::HERB,  MUNDANE,   10,   25,   STACKS, SOUND_CLOTH,        NO_SOUND,        {}, {effect(SpellID::HEALING_HERBS), {P::CONSUMED_ON_USE}}},
    {317, "MUSHROOM",             T::HERB,  MUNDANE,   5,    15,   STACKS, SOUND_CLOTH_2,      SOUND_BITE,      {}, {{P::NUTRITION, 15}, {P::UNIDENTIFIED}, {P::VEGETARIAN_FOOD}, {P::CONSUMED_ON_USE}}, "mushrooms/mushroom_black.png"},
    {318, "HERB_CLOVES",          T::HERB,  MUNDANE,   10,   25,   STACKS, SOUND_CLOTH,        NO_SOUND,        {}, {effect(SpellID::LUCK), {P::CONSUMED_ON_USE}}},
}};

}  // namespace magic_table
using magic_table::magicRows;

// The span is 318 - 282 + 1 = 37, matching the array size. While the ids stay consecutive, a row's
// index is its id minus 282, so MAGIC_GENIE_LAMP, id 300, is at index 18. The rows also sit in
// blocks by type: 4 OTHER, 19 MAGIC, 11 TOOL and 3 HERB. A new tool placed beside the other tools
// would renumber the herbs after it, whereas one added after 318 keeps every existing id but
// leaves its block. Either way the last bound, the array size and the message change together.
static_assert(rowsRunFrom(magicRows, 282, 318), "rows must run from 282 to 318 with valid names");
// From id 286 on, each row limits its use in exactly one way: BREAK_CHANCE_ON_USE, CONSUMED_ON_USE
// or MAX_DURABILITY. Keys show the difference, as silver and skeleton keys share OPEN_LOCK, but
// one is consumed and the other has a break chance of 10. Wands, rods and staves split the spell
// levels without overlap into 1 to 5, 6 to 10 and 11 to 14, while scrolls span 1 to 15. Properties
// come in no fixed order, with effect first in some rows and last in others, so code reading them
// must search by kind and not by position.
static_assert(kindRowsAreSound(magicRows));

}  // namespace vorrak::items::rows
