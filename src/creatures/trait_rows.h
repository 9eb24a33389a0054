// The player traits of character creation with their group and cost, one row
// per id in id order. Included by trait_table.cpp only.
#pragma once

#include <array>
#include <cstdint>

#include "creatures/trait_id.h"

namespace trait_rows {

using T = TraitID;

struct TraitRow {
    TraitID::Enum id;
    TraitType::Enum type;
    int32_t cost;
};

constexpr auto WARRIOR = TraitType::WAY_OF_THE_WARRIOR;
constexpr auto ADVENTURER = TraitType::WAY_OF_THE_ADVENTURER;
constexpr auto SHADOW = TraitType::WAY_OF_THE_SHADOW;
constexpr auto MARKSMAN = TraitType::WAY_OF_THE_MARKSMAN;
constexpr auto MAGIC = TraitType::WAY_OF_MAGIC;
constexpr auto GODS = TraitType::WAY_OF_THE_GODS;
constexpr auto RACIAL = TraitType::RACIAL;
constexpr auto PROFICIENCY = TraitType::PROFICIENCY;
constexpr auto FLAW = TraitType::FLAW;

// The player traits in id order. DIEHARD and LORE_MASTER belong to the
// adventurers although their ids lie among the warrior and magic traits.
constexpr std::array<TraitRow, TraitID::NR_OF_PLAYER_TRAITS> playerTraitRows{{
    // id                      group        cost
    {T::STRONG,                WARRIOR,       2},
    {T::COMBAT_TRAINING,       WARRIOR,       2},
    {T::CONSTITUTION,          WARRIOR,       2},
    {T::BLOODLUST,             WARRIOR,       2},
    {T::BERSERK,               WARRIOR,       2},
    {T::COMBAT_EXPERTISE,      WARRIOR,       1},
    {T::DUELIST,               WARRIOR,       2},
    {T::ARMOUR_MASTERY,        WARRIOR,       2},
    {T::DUAL_WEAPON_FIGHTING,  WARRIOR,       2},
    {T::WHIRLWIND_ATTACK,      WARRIOR,       2},
    {T::SWORD_MASTER,          WARRIOR,       2},
    {T::POLEARM_MASTER,        WARRIOR,       2},
    {T::AXE_MASTER,            WARRIOR,       2},
    {T::BLUNT_MASTER,          WARRIOR,       2},
    {T::WEAPON_GRANDMASTER,    WARRIOR,       4},
    {T::FIGHTING_STYLES,       WARRIOR,       2},
    {T::SHIELD_MASTERY,        WARRIOR,       2},
    {T::DODGE,                 WARRIOR,       2},
    {T::MONKEY_GRIP,           WARRIOR,       1},
    {T::PARRY,                 WARRIOR,       1},
    {T::SECOND_WIND,           WARRIOR,       1},
    {T::DRAGON_SLAYER,         WARRIOR,       1},
    {T::STEP_UP,               WARRIOR,       2},
    {T::SHIELD_BASH,           WARRIOR,       1},
    {T::DIEHARD,               ADVENTURER,    1},
    {T::ASSASSINATE,           SHADOW,        2},
    {T::DANGER_SENSE,          SHADOW,        2},
    {T::STEALTHY,              SHADOW,        2},
    {T::THIEVERY,              SHADOW,        2},
    {T::NIGHT_VISION,          SHADOW,        1},
    {T::TREASURE_HUNTER,       SHADOW,        2},
    {T::PERCEPTIVE,            SHADOW,        2},
    {T::BOUNTY_HUNTER,         SHADOW,        2},
    {T::ESCAPE_ARTIST,         SHADOW,        1},
    {T::TRAP_EXPERTISE,        SHADOW,        1},
    {T::BLIND_FIGHTING,        SHADOW,        1},
    {T::MARTIAL_ARTS,          SHADOW,        1},
    {T::SWIFTNESS,             SHADOW,        1},
    {T::ARCHERY,               MARKSMAN,      2},
    {T::AGILE,                 MARKSMAN,      2},
    {T::HUNTER,                MARKSMAN,      2},
    {T::PATHFINDER,            MARKSMAN,      1},
    {T::ZEN_ARCHERY,           MARKSMAN,      2},
    {T::FLETCHERY,             MARKSMAN,      2},
    {T::PRECISE_SHOT,          MARKSMAN,      1},
    {T::SHARPSHOOTER,          MARKSMAN,      2},
    {T::ARCANE_SHOT,           MARKSMAN,      2},
    {T::SLING_MASTERY,         MARKSMAN,      1},
    {T::LUCKY,                 ADVENTURER,    2},
    {T::VETERAN,               ADVENTURER,    2},
    {T::STURDY,                ADVENTURER,    2},
    {T::RING_MASTER,           ADVENTURER,    2},
    {T::HEIRLOOM,              ADVENTURER,    2},
    {T::SENSE_EARTH,           ADVENTURER,    2},
    {T::SPELUNKER,             ADVENTURER,    2},
    {T::SENSE_MONSTERS,        ADVENTURER,    2},
    {T::SURVIVALIST,           ADVENTURER,    2},
    {T::CHARISMA,              ADVENTURER,    1},
    {T::FAST_LEARNER,          ADVENTURER,    1},
    {T::CLIMBING,              ADVENTURER,    1},
    {T::SWIMMING,              ADVENTURER,    1},
    {T::GHOST_HUNTER,          ADVENTURER,    1},
    {T::MERCENARY,             ADVENTURER,    1},
    {T::PACK_MULE,             ADVENTURER,    1},
    {T::DRUNKEN_MASTER,        ADVENTURER,    1},
    {T::MAGIC_TALENT,          MAGIC,         2},
    {T::SORCERY,               MAGIC,         2},
    {T::CRYSTAL_MAGE,          MAGIC,         2},
    {T::MANA,                  MAGIC,         2},
    {T::ELDER_MAGIC,           MAGIC,         2},
    {T::LORE_MASTER,           ADVENTURER,    2},
    {T::AIR_MAGIC,             MAGIC,         2},
    {T::EARTH_MAGIC,           MAGIC,         2},
    {T::FIRE_MAGIC,            MAGIC,         2},
    {T::WATER_MAGIC,           MAGIC,         2},
    {T::ELEMENTAL_MASTERY,     MAGIC,         5},
    {T::BLACK_MAGIC,           MAGIC,         2},
    {T::WHITE_MAGIC,           MAGIC,         2},
    {T::ILLUSION_MAGIC,        MAGIC,         2},
    {T::STAR_MAGIC,            MAGIC,         2},
    {T::DRUID_MAGIC,           MAGIC,         2},
    {T::TIME_MAGIC,            MAGIC,         2},
    {T::MASTER_CONJURER,       MAGIC,         1},
    {T::SPELL_WEAVING,         MAGIC,         1},
    {T::WARLOCK,               MAGIC,         2},
    {T::SPELLSONGS,            MAGIC,         2},
    {T::HIGH_MAGIC,            MAGIC,         2},
    {T::WITCHCRAFT,            MAGIC,         2},
    {T::WISDOM,                GODS,          2},
    {T::ACOLYTE,               GODS,          2},
    {T::GODDESS_OF_HEALING,    GODS,          2},
    {T::GOD_OF_WAR,            GODS,          2},
    {T::GOD_OF_WEALTH,         GODS,          2},
    {T::GOD_OF_SECRETS,        GODS,          2},
    {T::GOD_OF_MAGIC,          GODS,          2},
    {T::GODDESS_OF_WISDOM,     GODS,          2},
    {T::MYSTIC,                GODS,          2},
    {T::VISIONS,               GODS,          1},
    {T::BLESSED,               GODS,          2},
    {T::OLD_GODS,              GODS,          1},
    {T::PALADIN,               GODS,          2},
    {T::ELF_BLOOD,             RACIAL,        2},
    {T::DRAGON_BLOOD,          RACIAL,        2},
    {T::MAGIC_RESISTANCE,      RACIAL,        2},
    {T::POISON_RESISTANCE,     RACIAL,        2},
    {T::VAMPIRISM,             RACIAL,        4},
    {T::TROLL_BLOOD,           RACIAL,        2},
    {T::GENIEKIND,             RACIAL,        5},
    {T::CARTOGRAPHY,           PROFICIENCY,   2},
    {T::ALCHEMY,               PROFICIENCY,   2},
    {T::HERBALISM,             PROFICIENCY,   2},
    {T::MERCHANT,              PROFICIENCY,   2},
    {T::THAUMATURGY,           PROFICIENCY,   2},
    {T::ARCANE_WRITINGS,       PROFICIENCY,   2},
    {T::BLACKSMITHING,         PROFICIENCY,   2},
    {T::CLUMSY,                FLAW,         -2},
    {T::WEAK,                  FLAW,         -2},
    {T::GLUTTONY,              FLAW,         -2},
    {T::FRAIL,                 FLAW,         -2},
    {T::CRIPPLED,              FLAW,         -2},
    {T::STUPID,                FLAW,         -2},
    {T::POVERTY,               FLAW,         -2},
    {T::POISON_WEAKNESS,       FLAW,         -2},
    {T::UNLUCKY,               FLAW,         -2},
    {T::MAGIC_WEAKNESS,        FLAW,         -2},
    {T::UNOBSERVANT,           FLAW,         -2},
    {T::CURSED,                FLAW,         -2},
    {T::FORSAKEN,              FLAW,         -2},
    {T::NEAR_SIGHTED,          FLAW,         -2},
    {T::VEGETARIAN,            FLAW,         -1},
    {T::NO_MAGIC,              FLAW,         -4},
    {T::ILLITERATE,            FLAW,         -1},
    {T::HEDGE_WIZARD,          FLAW,         -2},
    {T::OUTCAST,               FLAW,         -2},
    {T::DANGEROUS_ROUTE,       FLAW,         -1},
    {T::DRUNKARD,              FLAW,         -1},
    {T::ONE_EYED,              FLAW,         -1},
    {T::ARACHNOPHOBIA,         FLAW,         -1},
    {T::NECROPHOBIA,           FLAW,         -2},
    {T::PRIDE,                 FLAW,         -1},
}};

constexpr bool rowsInIdOrder() {
    for (size_t i = 0; i < playerTraitRows.size(); ++i) {
        if (playerTraitRows[i].id != i) return false;
    }
    return true;
}
static_assert(rowsInIdOrder(), "player trait rows must be in id order, one per id");

constexpr int groupSize(TraitType::Enum type) {
    int n = 0;
    for (auto const& row : playerTraitRows) n += row.type == type ? 1 : 0;
    return n;
}
static_assert(groupSize(WARRIOR) == 24 && groupSize(ADVENTURER) == 19 && groupSize(SHADOW) == 13);
static_assert(groupSize(MARKSMAN) == 10 && groupSize(MAGIC) == 22 && groupSize(GODS) == 13);
static_assert(groupSize(RACIAL) == 7 && groupSize(PROFICIENCY) == 7 && groupSize(FLAW) == 25);

constexpr bool onlyFlawsCostNegative() {
    for (auto const& row : playerTraitRows) {
        if ((row.type == FLAW) != (row.cost < 0) || row.cost == 0) return false;
    }
    return true;
}
static_assert(onlyFlawsCostNegative());

}  // namespace trait_rows
