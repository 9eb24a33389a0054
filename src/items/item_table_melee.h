// Melee weapons. Kinds made in rarity steps (names ending _MUNDANE, _UNCOMMON,
// _RARE, _LEGENDARY) keep damage, class, grip and weight across the steps; the
// higher steps cost more, add random bonuses and sometimes last longer.
#pragma once

#include <array>

#include "engine/sound_ids.h"
#include "items/item_rows.h"

namespace vorrak::items::rows {
namespace melee_table {
using enum ItemRarity;
using enum WeaponClass;
using enum WeaponEnchantment;
using enum Grip;

// id, name, rarity, price, weight, damage min and max, durability, class, grip (H1/H2 hands,
// F finesse), random bonuses, brand, handling sound, hit, crit, further bonuses, sprite
inline constexpr std::array<MeleeRow, 97> meleeRows{{
    {43,  "WEAPON_MORNINGSTAR_MUNDANE",        MUNDANE,   40,   400,  3,  5,  300, BLUNT,   H1,  0, NO_BRAND,     SOUND_METAL_HEAVY,  5,   3,  {}},
    {44,  "WEAPON_MORNINGSTAR_UNCOMMON",       UNCOMMON,  160,  400,  3,  5,  300, BLUNT,   H1,  1, NO_BRAND,     SOUND_METAL_HEAVY,  5,   3,  {}},
    {45,  "WEAPON_MORNINGSTAR_RARE",           RARE,      640,  400,  3,  5,  600, BLUNT,   H1,  1, NO_BRAND,     SOUND_METAL_HEAVY,  10,  3,  {}},
    {46,  "WEAPON_DAGGER",                     MUNDANE,   10,   100,  1,  4,  150, SWORD,   H1F, 0, NO_BRAND,     SOUND_METAL_LIGHT,  10,  5,  {}},
    {47,  "WEAPON_ELVEN_DAGGER",               UNCOMMON,  120,  75,   2,  5,  250, SWORD,   H1F, 0, NO_BRAND,     SOUND_METAL_LIGHT,  15,  8,  {}},
    {48,  "WEAPON_ACCURATE_DAGGER",            UNIQUE,    800,  100,  2,  6,  300, SWORD,   H1F, 0, NO_BRAND,     SOUND_METAL_LIGHT,  50,  10, {}},
    {49,  "WEAPON_CLUB_MUNDANE",               MUNDANE,   3,    300,  1,  5,  120, BLUNT,   H1,  0, NO_BRAND,     SOUND_WOOD,         -5,  2,  {}},
    {50,  "WEAPON_CLUB_UNCOMMON",              UNCOMMON,  30,   300,  1,  5,  120, BLUNT,   H1,  1, NO_BRAND,     SOUND_WOOD,         -5,  2,  {}},
    {51,  "WEAPON_CLUB_RARE",                  RARE,      150,  300,  1,  5,  240, BLUNT,   H1,  2, NO_BRAND,     SOUND_WOOD,         -3,  3,  {}},
    {52,  "WEAPON_GIANT_CLUB",                 MUNDANE,   20,   900,  4,  9,  200, BLUNT,   H2,  0, NO_BRAND,     SOUND_WOOD,         -10, 4,  {}, "weapon_giant_club.png"},
    {53,  "WEAPON_GIANT_SPIKED_CLUB_MUNDANE",  MUNDANE,   35,   1000, 5,  10, 250, BLUNT,   H2,  0, NO_BRAND,     SOUND_WOOD,         -10, 5,  {}},
    {54,  "WEAPON_GIANT_SPIKED_CLUB_UNCOMMON", UNCOMMON,  140,  1000, 5,  10, 250, BLUNT,   H2,  1, NO_BRAND,     SOUND_WOOD,         -10, 5,  {}},
    {55,  "WEAPON_GIANT_SPIKED_CLUB_RARE",     RARE,      560,  1000, 5,  10, 400, BLUNT,   H2,  2, NO_BRAND,     SOUND_WOOD,         -8,  6,  {}},
    {56,  "WEAPON_HANDAXE_MUNDANE",            MUNDANE,   25,   250,  2,  6,  200, AXE,     H1,  0, NO_BRAND,     SOUND_WOOD,         5,   4,  {}},
    {57,  "WEAPON_HANDAXE_UNCOMMON",           UNCOMMON,  100,  250,  2,  6,  200, AXE,     H1,  1, NO_BRAND,     SOUND_WOOD,         5,   4,  {}},
    {58,  "WEAPON_HANDAXE_RARE",               RARE,      400,  250,  2,  6,  350, AXE,     H1,  2, NO_BRAND,     SOUND_WOOD,         8,   5,  {}},
    {59,  "WEAPON_BROAD_AXE_MUNDANE",          MUNDANE,   45,   600,  3,  9,  250, AXE,     H1,  0, NO_BRAND,     SOUND_WOOD,         -5,  6,  {}},
    {60,  "WEAPON_BROAD_AXE_UNCOMMON",         UNCOMMON,  180,  600,  3,  9,  250, AXE,     H1,  1, NO_BRAND,     SOUND_WOOD,         -5,  6,  {}, "WEAPON_BROADAXE_UNCOMMON.png"},
    {61,  "WEAPON_BROAD_AXE_RARE",             RARE,      720,  600,  3,  9,  400, AXE,     H1,  3, NO_BRAND,     SOUND_WOOD,         -3,  7,  {}, "WEAPON_BROADAXE_RARE.png"},
    {62,  "WEAPON_LONGSWORD",                  MUNDANE,   60,   450,  3,  8,  300, SWORD,   H1,  0, NO_BRAND,     SOUND_METAL_MEDIUM, 5,   5,  {}},
    {63,  "WEAPON_DRAGONSLAYER",               UNCOMMON,  300,  500,  4,  9,  350, SWORD,   H1,  1, NO_BRAND,     SOUND_METAL_MEDIUM, 5,   6,  {{A::FIRE_RESISTANCE, 15}}},
    {64,  "WEAPON_HATCHET",                    MUNDANE,   12,   200,  1,  5,  150, AXE,     H1,  0, NO_BRAND,     SOUND_WOOD,         5,   3,  {}, "weapon_hatchet.png"},
    {65,  "WEAPON_WHIP_MUNDANE",               MUNDANE,   15,   150,  1,  4,  120, NONE,    H1F, 0, NO_BRAND,     SOUND_CLOTH,        5,   4,  {}},
    {66,  "WEAPON_WHIP_UNCOMMON",              UNCOMMON,  60,   150,  1,  4,  120, NONE,    H1F, 1, NO_BRAND,     SOUND_CLOTH,        5,   4,  {}},
    {67,  "WEAPON_WHIP_RARE",                  RARE,      240,  150,  1,  4,  200, NONE,    H1F, 2, NO_BRAND,     SOUND_CLOTH,        8,   5,  {}},
    {68,  "WEAPON_WARHAMMER",                  MUNDANE,   50,   700,  4,  7,  400, BLUNT,   H1,  0, NO_BRAND,     SOUND_METAL_HEAVY,  -5,  4,  {}},
    {69,  "WEAPON_SPEAR_MUNDANE",              MUNDANE,   30,   400,  2,  7,  200, POLEARM, H1,  0, NO_BRAND,     SOUND_WOOD,         5,   5,  {}},
    {70,  "WEAPON_SPEAR_UNCOMMON",             UNCOMMON,  120,  400,  2,  7,  200, POLEARM, H1,  1, NO_BRAND,     SOUND_WOOD,         5,   5,  {}},
    {71,  "WEAPON_SPEAR_RARE",                 RARE,      480,  400,  2,  7,  300, POLEARM, H1,  2, NO_BRAND,     SOUND_WOOD,         8,   6,  {}},
    {72,  "WEAPON_SUNSTAR",                    UNIQUE,    900,  450,  5,  9,  500, BLUNT,   H1,  0, GLOWING,      SOUND_WOOD,         10,  5,  {{A::LIGHT_LEVEL, 3}}},
    {73,  "WEAPON_HALBRED_MUNDANE",            MUNDANE,   50,   900,  4,  11, 250, POLEARM, H2,  0, NO_BRAND,     SOUND_WOOD,         -5,  6,  {}},
    {74,  "WEAPON_HALBRED_UNCOMMON",           UNCOMMON,  200,  900,  4,  11, 250, POLEARM, H2,  2, NO_BRAND,     SOUND_WOOD,         -5,  6,  {}},
    {75,  "WEAPON_HALBRED_RARE",               RARE,      800,  900,  4,  11, 400, POLEARM, H2,  2, NO_BRAND,     SOUND_WOOD,         -3,  7,  {}},
    {76,  "WEAPON_HALBRED_LEGENDARY",          LEGENDARY, 1100, 900,  4,  11, 600, POLEARM, H2,  2, NO_BRAND,     SOUND_WOOD,         -2,  8,  {}},
    {77,  "WEAPON_BARDICHE",                   MUNDANE,   55,   800,  3,  12, 250, POLEARM, H2,  0, NO_BRAND,     SOUND_WOOD,         -5,  7,  {}},
    {78,  "WEAPON_SCIMITAR",                   MUNDANE,   45,   350,  2,  7,  250, SWORD,   H1F, 0, NO_BRAND,     SOUND_METAL_MEDIUM, 5,   7,  {}},
    {79,  "WEAPON_RAPIER_MUNDANE",             MUNDANE,   50,   250,  2,  6,  200, SWORD,   H1F, 0, NO_BRAND,     SOUND_METAL_LIGHT,  10,  6,  {}},
    {80,  "WEAPON_RAPIER_UNCOMMON",            UNCOMMON,  200,  250,  2,  6,  200, SWORD,   H1F, 1, NO_BRAND,     SOUND_METAL_LIGHT,  10,  6,  {}},
    {81,  "WEAPON_RAPIER_RARE",                RARE,      800,  250,  2,  6,  300, SWORD,   H1F, 2, NO_BRAND,     SOUND_METAL_LIGHT,  12,  7,  {}},
    {82,  "WEAPON_FLAIL",                      MUNDANE,   35,   500,  2,  8,  250, BLUNT,   H1,  0, NO_BRAND,     SOUND_METAL_HEAVY,  -5,  5,  {}},
    {83,  "WEAPON_MAGIC_FLAIL",                UNCOMMON,  250,  500,  3,  9,  350, BLUNT,   H1,  1, NO_BRAND,     SOUND_METAL_HEAVY,  5,   6,  {{A::SPELL_POWER, 5}}},
    {84,  "WEAPON_QUICKBLADE",                 RARE,      900,  200,  1,  5,  300, SWORD,   H1F, 0, NO_BRAND,     SOUND_METAL_MEDIUM, 10,  8,  {{A::NUMBER_OF_ATTACKS, 1}}},
    {85,  "WEAPON_REAPER_SCHYTE",              UNIQUE,    1100, 900,  6,  16, 400, POLEARM, H2,  0, DEADLY,       SOUND_WOOD,         -5,  12, {}},
    {86,  "WEAPON_CRYSTAL_BLADE",              LEGENDARY, 1000, 300,  4,  10, 200, SWORD,   H1,  1, ARCANE,       SOUND_RING,         10,  8,  {{A::SPELL_POWER, 10}}},
    {87,  "WEAPON_HELLBRINGER",                UNIQUE,    1100, 550,  5,  12, 500, SWORD,   H1,  2, FLAMING,      SOUND_METAL_MEDIUM, 5,   8,  {{A::FIRE_RESISTANCE, 25}}},
    {88,  "SWORD_LEGENDARY",                   LEGENDARY, 1200, 450,  4,  11, 500, SWORD,   H1,  3, NO_BRAND,     SOUND_METAL_MEDIUM, 12,  8,  {}, "WEAPON_SWORD_LEGENDARY.png"},
    {89,  "WEAPON_NUNCHUCKS",                  MUNDANE,   20,   150,  1,  5,  150, NONE,    H1F, 0, NO_BRAND,     SOUND_METAL_LIGHT,  8,   6,  {}},
    {90,  "WEAPON_QUARTERSTAFF_MUNDANE",       MUNDANE,   10,   350,  2,  6,  200, POLEARM, H2F, 0, NO_BRAND,     SOUND_WOOD,         5,   3,  {{A::BLOCK_CHANCE, 5}}},
    {91,  "WEAPON_QUARTERSTAFF_UNCOMMON",      UNCOMMON,  40,   350,  2,  6,  200, POLEARM, H2F, 1, NO_BRAND,     SOUND_WOOD,         5,   3,  {{A::BLOCK_CHANCE, 5}}},
    {92,  "WEAPON_QUARTERSTAFF_RARE",          RARE,      160,  350,  2,  6,  300, POLEARM, H2F, 2, NO_BRAND,     SOUND_WOOD,         8,   3,  {{A::BLOCK_CHANCE, 8}}},
    {93,  "WEAPON_SCYTHE_MUNDANE",             MUNDANE,   20,   600,  3,  10, 150, POLEARM, H2,  0, NO_BRAND,     SOUND_WOOD,         -10, 10, {}},
    {94,  "WEAPON_SCYTHE_UNCOMMON",            UNCOMMON,  80,   600,  3,  10, 150, POLEARM, H2,  1, NO_BRAND,     SOUND_WOOD,         -10, 10, {}},
    {95,  "WEAPON_SCYTHE_RARE",                RARE,      320,  600,  3,  10, 250, POLEARM, H2,  2, NO_BRAND,     SOUND_WOOD,         -8,  11, {}},
    {96,  "WEAPON_DIRE_FLAIL_MUNDANE",         MUNDANE,   60,   1000, 5,  12, 300, BLUNT,   H2,  0, NO_BRAND,     SOUND_METAL_HEAVY,  -10, 6,  {}},
    {97,  "WEAPON_DIRE_FLAIL_UNCOMMON",        UNCOMMON,  240,  1000, 5,  12, 300, BLUNT,   H2,  1, NO_BRAND,     SOUND_METAL_HEAVY,  -10, 6,  {}},
    {98,  "WEAPON_DIRE_FLAIL_RARE",            RARE,      960,  1000, 5,  12, 500, BLUNT,   H2,  2, NO_BRAND,     SOUND_METAL_HEAVY,  -8,  7,  {}},
    {99,  "WEAPON_GREATSWORD_MUNDANE",         MUNDANE,   80,   900,  5,  13, 350, SWORD,   H2,  0, NO_BRAND,     SOUND_METAL_MEDIUM, 2,   7,  {}},
    {100, "WEAPON_GREATSWORD_RARE",            RARE,      640,  900,  5,  13, 500, SWORD,   H2,  2, NO_BRAND,     SOUND_METAL_MEDIUM, 5,   8,  {}},
    {101, "WEAPON_BLOODY_AXE",                 RARE,      900,  1000, 6,  14, 350, AXE,     H2,  0, DEADLY,       SOUND_WOOD,         -5,  12, {}},
    {102, "WEAPON_KATANA",                     UNCOMMON,  500,  400,  4,  11, 400, SWORD,   H2F, 0, NO_BRAND,     SOUND_METAL_MEDIUM, 8,   10, {}},
    {103, "WEAPON_CLAYMORE_MUNDANE",           MUNDANE,   90,   1000, 6,  12, 300, SWORD,   H2,  0, NO_BRAND,     SOUND_METAL_MEDIUM, -5,  6,  {}},
    {104, "WEAPON_CLAYMORE_UNCOMMON",          UNCOMMON,  360,  1000, 6,  12, 300, SWORD,   H2,  1, NO_BRAND,     SOUND_METAL_MEDIUM, -5,  6,  {}},
    {105, "WEAPON_CLAYMORE_RARE",              RARE,      800,  1000, 6,  12, 450, SWORD,   H2,  2, NO_BRAND,     SOUND_METAL_MEDIUM, -3,  7,  {}},
    {106, "WEAPON_CLAYMORE_LEGENDARY",         LEGENDARY, 1200, 1000, 6,  12, 600, SWORD,   H2,  3, NO_BRAND,     SOUND_METAL_MEDIUM, -1,  8,  {}},
    {107, "WEAPON_SWORD_OF_VALOR",             RARE,      700,  450,  4,  9,  400, SWORD,   H1,  0, NO_BRAND,     SOUND_METAL_MEDIUM, 10,  6,  {{A::BLOCK_CHANCE, 5}, {A::MAX_HEALTH, 5}}},
    {108, "WEAPON_ORCISH_GLAIVE",              MUNDANE,   30,   800,  4,  10, 200, POLEARM, H2,  0, NO_BRAND,     SOUND_WOOD,         -10, 5,  {}},
    {109, "WEAPON_MACE_OF_ORDER",              UNIQUE,    1200, 1000, 16, 20, 600, NONE,    H2,  0, NO_BRAND,     SOUND_METAL_MEDIUM, -10, 5,  {{A::NUMBER_OF_ATTACKS, 1}}},
    {110, "WEAPON_HEADHUNTER",                 UNIQUE,    1000, 600,  5,  10, 500, BLUNT,   H1,  0, NO_BRAND,     SOUND_METAL_MEDIUM, 5,   15, {{A::MELEE_DAMAGE_BONUS, 10}}},
    {111, "WEAPON_CONJURED_BLADE",             SPECIAL,   0,    0,    2,  7,  150, SWORD,   H1,  0, NO_BRAND,     SOUND_METAL_LIGHT,  0,   7,  {}},
    {112, "WEAPON_CONJURED_AXE",               SPECIAL,   0,    0,    1,  10, 150, AXE,     H1,  0, NO_BRAND,     SOUND_WOOD,         0,   6,  {}},
    {113, "WEAPON_CONJURED_MACE",              SPECIAL,   0,    0,    5,  8,  300, BLUNT,   H1,  0, NO_BRAND,     SOUND_METAL_HEAVY,  -5,  0,  {}},
    {114, "WEAPON_CONJURED_SPEAR",             SPECIAL,   0,    0,    1,  7,  150, POLEARM, H1,  0, NO_BRAND,     SOUND_WOOD,         0,   10, {}},
    {115, "WEAPON_CONJURED_STAFF",             SPECIAL,   0,    0,    3,  4,  200, POLEARM, H2F, 0, NO_BRAND,     SOUND_WOOD,         12,  2,  {{A::SPELL_POWER, 15}}},
    {116, "WEAPON_THUNDER_BLADE",              RARE,      800,  450,  4,  9,  300, SWORD,   H1,  2, SHOCKING,     SOUND_METAL_MEDIUM, 5,   6,  {{A::LIGHTNING_RESISTANCE, 20}}},
    {117, "WEAPON_SABRE_OF_FROST",             RARE,      750,  350,  3,  8,  300, SWORD,   H1F, 1, FREEZING,     SOUND_METAL_MEDIUM, 8,   7,  {{A::COLD_RESISTANCE, 20}}},
    {118, "WEAPON_SCIMITAR_OF_VENOM",          RARE,      750,  350,  2,  7,  300, SWORD,   H1F, 2, POISON,       SOUND_METAL_MEDIUM, 5,   8,  {{A::POISON_RESISTANCE, 20}}},
    {119, "WEAPON_FLAME_BLADE",                RARE,      800,  450,  3,  9,  300, SWORD,   H1,  1, FLAMING,      SOUND_METAL_MEDIUM, 5,   6,  {{A::FIRE_RESISTANCE, 20}}},
    {120, "WEAPON_VAMPYRIC_GREATSWORD",        RARE,      1000, 900,  5,  13, 400, SWORD,   H2,  2, VAMPYRIC,     SOUND_METAL_MEDIUM, 2,   7,  {}},
    {121, "WEAPON_TRIDENT_OF_LIGHT",           RARE,      850,  500,  3,  9,  350, POLEARM, H1,  2, GLOWING,      SOUND_WOOD,         8,   5,  {{A::LIGHT_LEVEL, 2}}},
    {122, "WEAPON_HOLY_SCORGUE",               UNIQUE,    950,  200,  3,  8,  300, NONE,    H1F, 2, HOLY,         SOUND_CLOTH,        10,  6,  {{A::MAGIC_RESISTANCE, 10}}},
    {123, "WEAPON_STAFF_OF_THE_MUMMY",         UNIQUE,    1000, 400,  3,  8,  400, POLEARM, H2F, 2, POISON,       SOUND_WOOD,         8,   4,  {{A::SPELL_POWER, 10}, {A::MAX_MANA, 10}}},
    {124, "WEAPON_DEMON_SLAYER",               UNIQUE,    1200, 900,  6,  14, 500, NONE,    H2,  2, DEMON_SLAYER, SOUND_METAL_MEDIUM, 5,   8,  {{A::FIRE_RESISTANCE, 15}}},
    {125, "WEAPON_DAGGER_VAMPIRE",             RARE,      700,  100,  2,  5,  250, SWORD,   H1F, 2, VAMPYRIC,     SOUND_METAL_LIGHT,  12,  8,  {}},
    {126, "WEAPON_WHIP_SNAKEBITE",             UNIQUE,    900,  150,  2,  6,  250, NONE,    H1F, 2, POISON,       SOUND_CLOTH,        10,  8,  {}},
    {127, "WEAPON_SWORD_OF_LIGHT",             RARE,      800,  400,  4,  8,  350, SWORD,   H1,  1, GLOWING,      SOUND_METAL_MEDIUM, 8,   6,  {{A::LIGHT_LEVEL, 3}}},
    {128, "WEAPON_GREATAXE_MUNDANE",           MUNDANE,   70,   1100, 5,  14, 300, AXE,     H2,  0, NO_BRAND,     SOUND_WOOD,         -10, 8,  {}},
    {129, "WEAPON_GREATAXE_UNCOMMON",          UNCOMMON,  280,  1100, 5,  14, 300, AXE,     H2,  1, NO_BRAND,     SOUND_WOOD,         -10, 8,  {}},
    {130, "WEAPON_GREATAXE_RARE",              RARE,      700,  1100, 5,  14, 450, AXE,     H2,  2, NO_BRAND,     SOUND_WOOD,         -8,  9,  {}},
    {131, "WEAPON_GREATAXE_LEGENDARY",         LEGENDARY, 1100, 1100, 5,  14, 600, AXE,     H2,  3, NO_BRAND,     SOUND_WOOD,         -6,  10, {}},
    {132, "WEAPON_EXECUTIONERS_AXE",           UNIQUE,    1100, 800,  5,  12, 500, AXE,     H1,  1, DEADLY,       SOUND_WOOD,         -5,  15, {}},
    {133, "WEAPON_MACE_OF_BRILLIANCE",         RARE,      850,  450,  3,  7,  400, BLUNT,   H1,  2, GLOWING,      SOUND_METAL_HEAVY,  8,   4,  {{A::SPELL_POWER, 8}}},
    {134, "WEAPON_SPEAR_OF_VENOM",             RARE,      750,  400,  2,  8,  300, POLEARM, H1,  2, POISON,       SOUND_WOOD,         6,   6,  {{A::POISON_RESISTANCE, 15}}},
    {135, "WEAPON_MACE_OF_DRAINING",           RARE,      850,  500,  3,  7,  400, BLUNT,   H1,  2, VAMPYRIC,     SOUND_METAL_HEAVY,  5,   4,  {}},
    {136, "WEAPON_SPEAR_CRYSTAL",              RARE,      900,  350,  3,  8,  250, POLEARM, H1,  2, ARCANE,       SOUND_WOOD,         8,   6,  {{A::SPELL_POWER, 8}}},
    {137, "WEAPON_CELESTIAL_ZWEIHANDER",       UNIQUE,    1200, 1100, 8,  18, 600, SWORD,   H2,  0, HOLY,         SOUND_METAL_MEDIUM, 5,   10, {{A::MAGIC_RESISTANCE, 15}}},
    {138, "WEAPON_BOTONO",                     UNIQUE,    1000, 300,  3,  9,  400, NONE,    H2F, 0, ARCANE,       SOUND_WOOD,         15,  6,  {{A::DODGE_CHANCE, 10}, {A::SPELL_POWER, 10}}},
    {139, "WEAPON_THE_GUARD",                  UNIQUE,    1200, 1100, 7,  18, 700, POLEARM, H2,  0, NO_BRAND,     SOUND_WOOD,         10,  5,  {{A::BLOCK_CHANCE, 15}, {A::ARMOUR, 3}, {A::MAX_HEALTH, 15}, {A::PHYSICAL_RESISTANCE, 10}, {A::MAGIC_RESISTANCE, 10}, {A::AMBUSH_REDUCTION, 25}}},
}};

}  // namespace melee_table
using melee_table::meleeRows;

// The span is 139 - 43 + 1 = 97, the size in the array type, and a row's index is its id minus 43,
// so WEAPON_DAGGER, id 46, is at index 3. Rarity steps of one kind sit side by side, which means
// that giving a kind another step in its place would renumber each weapon after it. A weapon added
// at the end leaves the existing ids alone, but still needs the array size, the last bound and
// this message changed, and perhaps the three totals below as well.
static_assert(rowsRunFrom(meleeRows, 43, 139), "rows must run from 43 to 139 with valid names");
// Melee rows have their own layout, MeleeRow, and so their own check in place of the KindRow one.
// Many neighbouring columns are bare numbers, so two swapped values can still compile and need
// care when editing. In the present rows minimum damage is below maximum throughout, from 3 to 4
// for the conjured staff up to 16 to 20 for WEAPON_MACE_OF_ORDER. Random bonuses stay between 0
// and 3. Hit may be negative, down to -10, but crit does not go below 0. The conjured weapons, ids
// 111 to 115, are SPECIAL with price and weight 0.
static_assert(meleeRowsAreSound(meleeRows));

// Counts the rows of meleeRows for which test returns true, so that the assertions below can pin
// totals for the whole table. It must be constexpr to be usable in static_assert, which also makes
// it implicitly inline, so several source files can include the header without clashing
// definitions. The parameter is a plain function pointer, so it takes a lambda only if that lambda
// captures nothing. The test must not be null, as it is called without a check, and during
// constant evaluation it must itself be usable in a constant expression.
constexpr std::size_t countMelee(bool (*test)(MeleeRow const&)) {
    // The total has to start from a set value, because reading an uninitialised variable is not
    // allowed in a constant expression. It also makes zero the result when no row passes the test.
    std::size_t count = 0;
    // Adding a bool works because true converts to 1 and false to 0, so each matching row raises
    // the total by one and the others leave it alone. With the finesse test, the morningstars at
    // ids 43 to 45 add 0, the three daggers at 46 to 48 bring the total to 3, and the clubs that
    // follow keep it there until the whips at 65 to 67 raise it to 6. Rows are taken by const
    // reference, so none is copied or changed. The loop has no early exit, since a total needs the
    // whole table.
    for (MeleeRow const& row : meleeRows) count += test(row);
    // The result lies between 0 and the table size, at present 97, and depends only on the table
    // and the test, because the function keeps no state between calls. The order of the rows does
    // not affect it.
    return count;
}
// Two-handed rows are those with grip H2 or H2F: 33 have H2 and 7 have H2F, which gives 40. The
// H2F ones are the three quarterstaffs, WEAPON_KATANA, WEAPON_CONJURED_STAFF,
// WEAPON_STAFF_OF_THE_MUMMY and WEAPON_BOTONO. Changing a weapon from H1 to H2 makes this 41 and
// stops the build until the number is raised on purpose. Neither the array size nor the run of ids
// would notice such an edit, as both stay the same when only a grip changes. Grip is independent
// of class: swords, for instance, appear with H1, H1F, H2 and H2F.
static_assert(countMelee([](MeleeRow const& row) { return isTwoHanded(row.grip); }) == 40);
// Finesse counts across both hand counts: 17 rows have H1F and 7 have H2F, so 17 + 7 = 24. The H2F
// rows are therefore part of this total and of the two-handed one, and the two must not be added
// to get a number of weapons. Turning an H2 weapon into H2F raises only this total, while turning
// an H1 weapon into H2F raises both, so one edited row may need two new numbers. Adding a rarity
// step to a finesse kind, such as the rapier, also raises it by one, since the steps of a kind
// share a grip.
static_assert(countMelee([](MeleeRow const& row) { return isFinesse(row.grip); }) == 24);
// The brand is an optional value, and has_value() separates rows that name an enchantment from the
// 73 that use NO_BRAND, 97 - 73 = 24. Only its presence counts, so changing FLAMING to HOLY keeps
// the total, while giving a plain weapon its first brand makes it 25. That it equals the finesse
// total is a coincidence, because the sets differ: WEAPON_DAGGER is finesse without a brand and
// WEAPON_SUNSTAR is branded without finesse. A resistance or light bonus does not count either, as
// WEAPON_DRAGONSLAYER has fire resistance but no brand.
static_assert(countMelee([](MeleeRow const& row) { return row.brand.has_value(); }) == 24);

}  // namespace vorrak::items::rows
