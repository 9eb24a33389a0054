// The item kinds the code names, each by its row's name in the item tables
// (items/item_table_*.h): the kind's number is its row's id, and the name is
// the row's name (the text key without "ITEM_"), checked by the items tests.
// Saved games store the numbers, so a kind keeps its number.
#pragma once

#include <cstdint>

// The number of an item kind; stored in saved games, so every kind keeps its number.
using ItemID = uint16_t;

// These are plain uint16_t constants, so rules compare them directly with an item's id, as
// castPower does with POTION. Not every kind has a name here: where the numbers jump, the rows
// between still exist, because the loader's tables run from 1 to 318 without a gap. Adding a name
// changes nothing in the tables, but changing a number makes the name point at another row.
struct ItemKind {
    // Numbering starts at 1 because entry 0 of the definition table stands for no kind; the
    // loader's checks and the name lookup both begin at entry 1.
    static constexpr ItemID CANDLE = 1;
    static constexpr ItemID LIGHT_TORCH = 2;
    static constexpr ItemID LIGHT_LAMP = 3;
    static constexpr ItemID LIGHT_LAMP_OF_WARNING = 4;
    static constexpr ItemID LIGHT_LONGBURN_LAMP = 5;
    static constexpr ItemID LIGHT_STAR_FRAGMENT = 6;
    // Number 7 is skipped here but is still a kind with its own row, so a new name must not assume
    // that a missing number is free.
    static constexpr ItemID LIGHT_ORB_OF_MAGIC = 8;
    // The FOOD_ prefix carries no rule. What an item feeds comes from its NUTRITION and HYDRATION
    // properties, and whether a vegetarian eats it from VEGETARIAN_FOOD; nourishment looks at the
    // number only for FOOD_TOFU and MUSHROOM.
    static constexpr ItemID FOOD_BREAD = 9;
    static constexpr ItemID FOOD_APRICOT = 10;
    static constexpr ItemID FOOD_MEAT = 11;
    static constexpr ItemID FOOD_DRUMSTICK = 12;
    static constexpr ItemID FOOD_MAGIC_APPLE = 13;
    static constexpr ItemID FOOD_FISH = 14;
    static constexpr ItemID FOOD_STRAWBERRY = 15;
    static constexpr ItemID FOOD_PEAR = 16;
    static constexpr ItemID FOOD_PINEAPPLE = 17;
    static constexpr ItemID FOOD_CHERRY = 18;
    static constexpr ItemID FOOD_TOMATO = 19;
    static constexpr ItemID FOOD_ORANGE = 20;
    // Nourishment doubles this kind's food for a vegetarian, but only when the row also marks it
    // as VEGETARIAN_FOOD; without that mark the refusal returns first.
    static constexpr ItemID FOOD_TOFU = 21;
    static constexpr ItemID FOOD_APPLE = 22;
    static constexpr ItemID FOOD_CHEESE = 23;
    static constexpr ItemID FOOD_BEER = 24;
    static constexpr ItemID FOOD_WINE = 25;
    static constexpr ItemID FOOD_CIDER = 26;
    static constexpr ItemID FOOD_SCHNAPPS = 27;
    static constexpr ItemID FOOD_HONEY = 28;
    static constexpr ItemID FOOD_GRAPES = 29;
    static constexpr ItemID CRYSTAL_BLUE = 30;
    static constexpr ItemID GEM_AMBER = 31;
    static constexpr ItemID GEM_DIAMOND = 32;
    static constexpr ItemID GEM_EMERALD = 33;
    static constexpr ItemID GEM_JADE = 34;
    static constexpr ItemID GEM_MOONSTONE = 35;
    static constexpr ItemID GEM_ONYX = 36;
    static constexpr ItemID GEM_OPAL = 37;
    static constexpr ItemID GEM_RUBY = 38;
    static constexpr ItemID GEM_SAPPHIRE = 39;
    static constexpr ItemID GEM_TIGEREYE = 40;
    static constexpr ItemID GEM_TOPAZ = 41;
    static constexpr ItemID GEM_TURQUOISE = 42;
    // An ending such as _MUNDANE is only part of the name. Random draws are filed by the rarity
    // stored in the kind's definition, so changing the ending would not move a kind to another
    // list.
    static constexpr ItemID WEAPON_MORNINGSTAR_MUNDANE = 43;
    static constexpr ItemID WEAPON_DAGGER = 46;
    static constexpr ItemID WEAPON_CLUB_MUNDANE = 49;
    static constexpr ItemID WEAPON_GIANT_CLUB = 52;
    static constexpr ItemID WEAPON_BROAD_AXE_MUNDANE = 59;
    static constexpr ItemID WEAPON_LONGSWORD = 62;
    static constexpr ItemID WEAPON_WHIP_MUNDANE = 65;
    static constexpr ItemID WEAPON_WARHAMMER = 68;
    static constexpr ItemID WEAPON_SPEAR_MUNDANE = 69;
    static constexpr ItemID WEAPON_HALBRED_MUNDANE = 73;
    static constexpr ItemID WEAPON_BARDICHE = 77;
    static constexpr ItemID WEAPON_SCIMITAR = 78;
    static constexpr ItemID WEAPON_CLAYMORE_UNCOMMON = 104;
    static constexpr ItemID WEAPON_ORCISH_GLAIVE = 108;
    static constexpr ItemID WEAPON_CONJURED_BLADE = 111;
    static constexpr ItemID WEAPON_CONJURED_AXE = 112;
    static constexpr ItemID WEAPON_CONJURED_MACE = 113;
    static constexpr ItemID WEAPON_CONJURED_SPEAR = 114;
    static constexpr ItemID WEAPON_CONJURED_STAFF = 115;
    static constexpr ItemID WEAPON_FLAME_BLADE = 119;
    static constexpr ItemID RANGED_SHORTBOW_MUNDANE = 140;
    static constexpr ItemID RANGED_LONGBOW_MUNDANE = 143;
    static constexpr ItemID RANGED_CROSSBOW_MUNDANE = 147;
    static constexpr ItemID RANGED_SLING_MUNDANE = 150;
    static constexpr ItemID RANGED_MUSKET = 157;
    // The number says nothing about which weapon fires the ammunition; ranged rows state their
    // ammunition through the AMMO_KIND property.
    static constexpr ItemID AMMO_ARROW_NORMAL = 158;
    static constexpr ItemID AMMO_ARROW_POISON = 159;
    static constexpr ItemID AMMO_ARROW_PIERCING = 160;
    static constexpr ItemID AMMO_ARROW_FROST = 161;
    static constexpr ItemID AMMO_ARROW_SHOCK = 162;
    static constexpr ItemID AMMO_ARROW_FLAME = 163;
    static constexpr ItemID AMMO_ARROW_GOLDEN = 164;
    static constexpr ItemID AMMO_ARROW_ARCANE = 165;
    static constexpr ItemID AMMO_BULLET_ROCK = 166;
    static constexpr ItemID AMMO_BULLET_STEEL = 167;
    static constexpr ItemID AMMO_BULLET_RUNE = 170;
    static constexpr ItemID BOOTS_LEATHER = 177;
    static constexpr ItemID BOOTS_VALOR = 182;
    static constexpr ItemID ARMOUR_LEATHER = 185;
    static constexpr ItemID ARMOUR_LEATHER_HIDE = 186;
    static constexpr ItemID ARMOUR_PLATE_MAIL = 189;
    static constexpr ItemID ARMOUR_SCALE_MAIL_UNCOMMON = 198;
    static constexpr ItemID ARMOUR_GOLD_DRAGON = 201;
    static constexpr ItemID ARMOUR_ORCISH_PLATE = 209;
    static constexpr ItemID SHIELD_BUCKLER = 213;
    static constexpr ItemID SHIELD_ROUND = 216;
    static constexpr ItemID SHIELD_CONJURED = 225;
    static constexpr ItemID HELM_LEATHER = 226;
    static constexpr ItemID HELM_CROWN_OF_THE_EMPEROR = 229;
    static constexpr ItemID HELM_ELVEN = 231;
    // Cloaks 248-250, rings 254-259 and necklaces 260-261 share their row's name
    // (ENCHANTED_CLOAK, MAGIC_RING, MAGIC_NECKLACE); these are named by what sets
    // them apart.
    static constexpr ItemID ENCHANTED_CLOAK_UNCOMMON = 248;
    // Rings 256, 258 and 259 have no constant, so a test against the three names here does not
    // cover every ring.
    static constexpr ItemID MAGIC_RING_GOLD = 254;
    static constexpr ItemID MAGIC_RING_MOONSTONE = 255;
    static constexpr ItemID MAGIC_RING_GOLD_RED_JEWELED = 257;
    static constexpr ItemID MAGIC_NECKLACE_LEGENDARY = 261;
    static constexpr ItemID COINS_SMALL = 282;
    static constexpr ItemID COINS_MEDIUM = 283;
    static constexpr ItemID COINS_LARGE = 284;
    static constexpr ItemID PHYLACTERY = 285;
    // The WANDLORE rule does not look for the wand, rod or staff numbers. It asks isCastFrom,
    // which goes by the EFFECT property, so it reaches any kind that carries a suitable spell.
    static constexpr ItemID MAGIC_WAND_COMMON = 286;
    static constexpr ItemID MAGIC_WAND_ELDER = 287;
    static constexpr ItemID MAGIC_WAND_ANCIENT = 288;
    static constexpr ItemID MAGIC_ROD_COMMON = 289;
    static constexpr ItemID MAGIC_ROD_ELDER = 290;
    static constexpr ItemID MAGIC_ROD_ANCIENT = 291;
    static constexpr ItemID MAGIC_STAFF_COMMON = 292;
    static constexpr ItemID MAGIC_STAFF_ELDER = 293;
    static constexpr ItemID MAGIC_STAFF_ANCIENT = 294;
    // One number serves scrolls whatever spell they carry, since the spell is read from the item's
    // EFFECT. The bonus of ARCANE_WRITINGS in castPower depends on this number alone.
    static constexpr ItemID SPELL_SCROLL = 295;
    static constexpr ItemID POTION = 296;
    static constexpr ItemID MAGIC_HAND_OF_DEATH = 298;
    static constexpr ItemID MAGIC_HEAD_OF_MEDUSA = 299;
    static constexpr ItemID MAGIC_GENIE_LAMP = 300;
    static constexpr ItemID MAGIC_HEARTSTONE = 304;
    static constexpr ItemID TOOL_GOLD_KEY = 305;
    static constexpr ItemID TOOL_SILVER_KEY = 306;
    static constexpr ItemID TOOL_KEY_SKELETON = 307;
    static constexpr ItemID TOOL_PICKAXE = 308;
    static constexpr ItemID TOOL_ROPE = 309;
    static constexpr ItemID TOOL_SHOVEL = 310;
    static constexpr ItemID TOOL_FISHING_ROD = 311;
    static constexpr ItemID TOOL_TRAP_TOOL_KIT = 312;
    static constexpr ItemID TOOL_OIL = 313;
    static constexpr ItemID TOOL_LORE_BOOK = 314;
    static constexpr ItemID TOOL_WATERSKIN = 315;
    static constexpr ItemID HERB = 316;
    // The highest number named here but not the last kind, which is 318. Loops over the kinds
    // should end at NUMBER_OF_ITEM_KINDS, not at this constant.
    static constexpr ItemID MUSHROOM = 317;
};
