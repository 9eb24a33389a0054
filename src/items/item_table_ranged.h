// Bows, crossbows, slings and the musket. They never wear out.
#pragma once

#include <array>

#include "engine/sound_ids.h"
#include "items/item_rows.h"

namespace vorrak::items::rows {
namespace ranged_table {
using enum ItemRarity;

// id, name, rarity, price, weight, damage min and max, ammunition, random bonuses,
// handling sound, bonuses, sprite
inline constexpr std::array<RangedRow, 18> rangedRows{{
    {140, "RANGED_SHORTBOW_MUNDANE",     MUNDANE,  30,   300,  3,  7,  AmmoKind::ARROWS,  0, SOUND_WOOD,   {{A::RANGED_CRITICAL_CHANCE, 3}}},
    {141, "RANGED_SHORTBOW_UNCOMMON",    UNCOMMON, 120,  300,  3,  7,  AmmoKind::ARROWS,  1, SOUND_WOOD,   {{A::RANGED_CRITICAL_CHANCE, 3}}},
    {142, "RANGED_SHORTBOW_RARE",        RARE,     480,  300,  3,  7,  AmmoKind::ARROWS,  2, SOUND_WOOD,   {{A::RANGED_CRITICAL_CHANCE, 4}}},
    {143, "RANGED_LONGBOW_MUNDANE",      MUNDANE,  60,   400,  4,  10, AmmoKind::ARROWS,  0, SOUND_WOOD,   {{A::RANGED_CRITICAL_CHANCE, 5}}},
    {144, "RANGED_LONGBOW_UNCOMMON",     UNCOMMON, 240,  400,  4,  10, AmmoKind::ARROWS,  1, SOUND_WOOD,   {{A::RANGED_CRITICAL_CHANCE, 5}}},
    {145, "RANGED_LONGBOW_RARE",         RARE,     720,  400,  4,  10, AmmoKind::ARROWS,  2, SOUND_WOOD,   {{A::RANGED_CRITICAL_CHANCE, 6}}},
    {146, "RANGED_BOW_BONE",             UNIQUE,   900,  350,  5,  12, AmmoKind::ARROWS,  0, SOUND_WOOD,   {{A::RANGED_CRITICAL_CHANCE, 10}, {A::RANGED_DAMAGE_BONUS, 10}}},
    {147, "RANGED_CROSSBOW_MUNDANE",     MUNDANE,  80,   1800, 6,  12, AmmoKind::ARROWS,  0, SOUND_CLOTH_2, {{A::RANGED_CRITICAL_CHANCE, 8}}},
    {148, "RANGED_CROSSBOW_UNCOMMON",    UNCOMMON, 320,  1800, 6,  12, AmmoKind::ARROWS,  1, SOUND_CLOTH_2, {{A::RANGED_CRITICAL_CHANCE, 8}}},
    {149, "RANGED_CROSSBOW_RARE",        RARE,     960,  1800, 6,  12, AmmoKind::ARROWS,  2, SOUND_CLOTH_2, {{A::RANGED_CRITICAL_CHANCE, 9}}},
    {150, "RANGED_SLING_MUNDANE",        MUNDANE,  5,    100,  3,  5,  AmmoKind::BULLETS, 0, SOUND_CLOTH,  {{A::RANGED_CRITICAL_CHANCE, 1}}},
    {151, "RANGED_SLING_UNCOMMON",       UNCOMMON, 20,   100,  3,  5,  AmmoKind::BULLETS, 1, SOUND_BELT,   {{A::RANGED_CRITICAL_CHANCE, 1}}},
    {152, "RANGED_SLING_RARE",           RARE,     100,  100,  3,  5,  AmmoKind::BULLETS, 2, SOUND_BELT,   {{A::RANGED_CRITICAL_CHANCE, 2}}},
    {153, "RANGED_GREAT_SLING_MUNDANE",  MUNDANE,  15,   200,  4,  7,  AmmoKind::BULLETS, 0, SOUND_WOOD,   {{A::RANGED_CRITICAL_CHANCE, 2}}},
    {154, "RANGED_GREAT_SLING_UNCOMMON", UNCOMMON, 60,   200,  4,  7,  AmmoKind::BULLETS, 1, SOUND_WOOD,   {{A::RANGED_CRITICAL_CHANCE, 2}}},
    {155, "RANGED_LONGBOW_TRUESTRIKE",   UNIQUE,   1000, 400,  4,  10, AmmoKind::ARROWS,  0, SOUND_WOOD,   {{A::RANGED_HIT_CHANCE, 100}}},
    {156, "RANGED_CONJURED_SHORTBOW",    SPECIAL,  0,    0,    3,  8,  AmmoKind::ARROWS,  0, SOUND_WOOD,   {}},
    {157, "RANGED_MUSKET",               UNIQUE,   1200, 1200, 14, 32, AmmoKind::BULLETS, 0, SOUND_WOOD,   {{A::RANGED_CRITICAL_CHANCE, 15}}},
}};

}  // namespace ranged_table
using ranged_table::rangedRows;

// Eighteen rows cover ids 140 to 157, since 157 - 140 + 1 is 18. A weapon added at the end needs
// the array size and the upper bound raised by one each, while one put in the middle would shift
// every later id. Keep the names in step with their ids, as both are part of what is checked while
// compiling.
static_assert(rowsRunFrom(rangedRows, 140, 157), "rows must run from 140 to 157 with valid names");
// The random bonuses column follows rarity throughout the table: 0 for MUNDANE, 1 for UNCOMMON, 2
// for RARE, and 0 again for UNIQUE and SPECIAL, whose figures are fixed by their rows. A new tier
// of a bow should keep that pattern, with minimum damage no higher than maximum.
// RANGED_SLING_MUNDANE and RANGED_CROSSBOW_MUNDANE are also named directly in the peddler's stock,
// each sold with ammunition of its own kind, so changing the ammunition here means changing that
// stock too.
static_assert(rangedRowsAreSound(rangedRows));

}  // namespace vorrak::items::rows
