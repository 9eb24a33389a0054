// Light sources: candles, torches and lamps burn down while equipped; the two
// unique ones never do.
#pragma once

#include <array>

#include "engine/sound_ids.h"
#include "items/item_rows.h"

namespace vorrak::items::rows {
namespace light_table {
using enum ItemRarity;

// id, name, type, rarity, price, weight, stacks, handling sound, use sound, bonuses, properties,
// sprite ({} = name + ".png"), picture while equipped
inline constexpr std::array<KindRow, 8> lightRows{{
    {1, "CANDLE",                T::LIGHT_SOURCE, MUNDANE,  2,   25,  STACKS, SOUND_CLOTH_LIGHT, NO_SOUND,       {{A::LIGHT_LEVEL, 3}}, {{P::BURNS_WHEN_EQUIPPED}, {P::MAX_DURABILITY, 75}, {P::DESTROYED_AT_ZERO_DURABILITY}}, "candle.png", "candle_lit.png"},
    {2, "LIGHT_TORCH",           T::LIGHT_SOURCE, MUNDANE,  3,   100, STACKS, SOUND_ARROWS,      NO_SOUND,       {{A::LIGHT_LEVEL, 5}}, {{P::BURNS_WHEN_EQUIPPED}, {P::MAX_DURABILITY, 100}, {P::DESTROYED_AT_ZERO_DURABILITY}}, {}, "torch_lit.png"},
    {3, "LIGHT_LAMP",            T::LIGHT_SOURCE, MUNDANE,  25,  200, SINGLE, SOUND_POTION,      NO_SOUND,       {{A::LIGHT_LEVEL, 7}}, {{P::BURNS_WHEN_EQUIPPED}, {P::MAX_DURABILITY, 150}, {P::REFILLABLE}}, {}, "LIGHT_LAMP_LIT.png"},
    {4, "LIGHT_LAMP_OF_WARNING", T::LIGHT_SOURCE, RARE,     150, 200, SINGLE, SOUND_POTION,      NO_SOUND,       {{A::LIGHT_LEVEL, 7}, {A::AMBUSH_REDUCTION, 20}, {A::FIND_TRAPS, 20}}, {{P::BURNS_WHEN_EQUIPPED}, {P::MAX_DURABILITY, 125}, {P::REFILLABLE}}, {}, "LIGHT_LAMP_OF_WARNING_LIT.png"},
    {5, "LIGHT_LONGBURN_LAMP",   T::LIGHT_SOURCE, UNCOMMON, 90,  200, SINGLE, SOUND_POTION,      NO_SOUND,       {{A::LIGHT_LEVEL, 7}}, {{P::BURNS_WHEN_EQUIPPED}, {P::MAX_DURABILITY, 250}, {P::REFILLABLE}}, {}, "LIGHT_LONGBURN_LAMP_LIT.png"},
    {6, "LIGHT_STAR_FRAGMENT",   T::LIGHT_SOURCE, RARE,     400, 300, SINGLE, SOUND_RING,        NO_SOUND,       {{A::LIGHT_LEVEL, 12}}, {{P::BURNS_WHEN_EQUIPPED}, {P::MAX_DURABILITY, 700}, {P::DESTROYED_AT_ZERO_DURABILITY}}},
    {7, "LIGHT_HOLY_GRAIL",      T::LIGHT_SOURCE, UNIQUE,   700, 300, SINGLE, SOUND_METAL_LIGHT, NO_SOUND,       {{A::LIGHT_LEVEL, 8}, {A::GOLD_FIND, 25}, {A::POISON_RESISTANCE, 25}, {A::MAX_HEALTH, 12}}, {}},
    {8, "LIGHT_ORB_OF_MAGIC",    T::LIGHT_SOURCE, UNIQUE,   700, 400, SINGLE, SOUND_RING,        NO_SOUND,       {{A::LIGHT_LEVEL, 8}, {A::SPELL_CAST_CHANCE, 25}, {A::MAX_MANA, 12}}, {}},
}};

}  // namespace light_table
using light_table::lightRows;

// Eight rows fill ids 1 to 8, so a row's index is its id minus 1: LIGHT_LAMP, id 3, sits at index
// 2. Inserting a light in the middle would shift every later id, while adding one at the end only
// moves the last bound, the array size and the message.
static_assert(rowsRunFrom(lightRows, 1, 8), "rows must run from 1 to 8 with valid names");
// Rows 1 to 6 pair BURNS_WHEN_EQUIPPED with a MAX_DURABILITY, and each also says what follows at
// zero: the three lamps are REFILLABLE, while the candle, torch and star fragment are
// DESTROYED_AT_ZERO_DURABILITY. Rows 7 and 8 have an empty property list, so they have no
// durability to lose. The {} before a lit picture must stay, because without it the lit picture
// would land in the sprite column.
static_assert(kindRowsAreSound(lightRows));

}  // namespace vorrak::items::rows
