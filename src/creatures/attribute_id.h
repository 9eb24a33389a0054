// The forty creature attributes. Value 9 names no attribute (its table entry
// keeps the default texts); the names form the keys "[ATTRIBUTE_{}]",
// "[ATTRIBUTE_{}_DESCRIPTION]" and the icon files "icons/ATTRIBUTE_{}.png".
#pragma once

#include <cstdint>

#include "engine/enum_names.h"

struct AttributeID {
    enum Enum : uint8_t {
        ATTACK = 0, STRENGTH, DEXTERITY, PERCEPTION, LUCK, SPELL_POWER,
        MAX_HEALTH, MAX_ENERGY, MAX_MANA,
        NO_ATTRIBUTE = 9,
        MELEE_DAMAGE_BONUS = 10, MELEE_HIT_CHANCE, MELEE_CRITICAL_CHANCE,
        RANGED_DAMAGE_BONUS, RANGED_HIT_CHANCE, RANGED_CRITICAL_CHANCE,
        DODGE_CHANCE, BLOCK_CHANCE, ARMOUR,
        // The resistances follow the damage types FIRE, COLD, POISON, LIGHTNING,
        // PHYSICAL and MAGIC in this order; TRUE damage has none.
        FIRE_RESISTANCE = 19, COLD_RESISTANCE, POISON_RESISTANCE, LIGHTNING_RESISTANCE,
        PHYSICAL_RESISTANCE, MAGIC_RESISTANCE,
        LIGHT_LEVEL = 25, MAGIC_ARMOUR, ARMOUR_REGENERATION, FIND_TRAPS, FIND_SECRETS,
        AMBUSH_REDUCTION, THEFT_RESISTANCE, ENCUMBERANCE, SNEAK_CHANCE, PICK_POCKETS,
        SPELL_CAST_CHANCE, GOLD_FIND, NUMBER_OF_ATTACKS, MAX_CARRY_WEIGHT, LORE_GAIN,
    };
    static constexpr uint8_t COUNT = 40;
};

// Entry 9 is empty: that value has no name.
inline constexpr vorrak::EnumNames<AttributeID::COUNT> attributeIDNames{
    "ATTACK, STRENGTH, DEXTERITY, PERCEPTION, LUCK, SPELL_POWER, MAX_HEALTH, MAX_ENERGY, "
    "MAX_MANA, , MELEE_DAMAGE_BONUS, MELEE_HIT_CHANCE, MELEE_CRITICAL_CHANCE, "
    "RANGED_DAMAGE_BONUS, RANGED_HIT_CHANCE, RANGED_CRITICAL_CHANCE, DODGE_CHANCE, "
    "BLOCK_CHANCE, ARMOUR, FIRE_RESISTANCE, COLD_RESISTANCE, POISON_RESISTANCE, "
    "LIGHTNING_RESISTANCE, PHYSICAL_RESISTANCE, MAGIC_RESISTANCE, LIGHT_LEVEL, MAGIC_ARMOUR, "
    "ARMOUR_REGENERATION, FIND_TRAPS, FIND_SECRETS, AMBUSH_REDUCTION, THEFT_RESISTANCE, "
    "ENCUMBERANCE, SNEAK_CHANCE, PICK_POCKETS, SPELL_CAST_CHANCE, GOLD_FIND, NUMBER_OF_ATTACKS, "
    "MAX_CARRY_WEIGHT, LORE_GAIN"};
static_assert(attributeIDNames.valid(), "the name list must hold exactly one entry per AttributeID");
static_assert(attributeIDNames[AttributeID::NO_ATTRIBUTE].empty());
static_assert(attributeIDNames[AttributeID::ENCUMBERANCE] == "ENCUMBERANCE");
static_assert(AttributeID::LORE_GAIN + 1 == AttributeID::COUNT);
