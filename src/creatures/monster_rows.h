// The shape of one bestiary row and the short names the rows are written in.
// Included by the monster table files only.
#pragma once

#include <array>
#include <concepts>
#include <cstdint>

#include "ability/spell_id.h"
#include "creatures/creature.h"
#include "creatures/monster_id.h"
#include "creatures/trait_id.h"
#include "engine/sound_ids.h"

namespace vorrak::Creatures::monster_rows {

// A short list of ids held in place, so that rows stay constexpr.
template <size_t N>
struct IdList {
    std::array<uint16_t, N> ids{};
    uint8_t count = 0;
};
using TraitList = IdList<8>;
using AbilityList = IdList<18>;

constexpr TraitList traits(std::same_as<TraitID::Enum> auto... ids) {
    static_assert(sizeof...(ids) <= 8, "a monster has at most eight traits");
    return {{static_cast<uint16_t>(ids)...}, sizeof...(ids)};
}
constexpr AbilityList abilities(std::same_as<ability::SpellID::Enum> auto... ids) {
    static_assert(sizeof...(ids) <= 18, "a monster has at most eighteen abilities");
    return {{static_cast<uint16_t>(ids)...}, sizeof...(ids)};
}

struct MonsterRow {
    MonsterID::Enum id;
    uint8_t level;
    CreatureType::Enum baseType;
    CreatureType::Enum subtype;
    int16_t sound;  // a SoundID, or Silent
    // MAGIC, FIRE, POISON, LIGHTNING, COLD; physical resistance is always 0.
    std::array<int8_t, 5> resistances;
    int32_t maxHealth, armour, attack, strength, dexterity, perception, blockChance;
    TraitList traits;
    AbilityList abilities;
};

using M = MonsterID;

// Creature types.
inline constexpr auto NO = CreatureType::NONE;
inline constexpr auto HUM = CreatureType::HUMANOID;
inline constexpr auto DRA = CreatureType::DRAGON;
inline constexpr auto UND = CreatureType::UNDEAD;
inline constexpr auto ANI = CreatureType::ANIMAL;
inline constexpr auto PLA = CreatureType::PLANT;
inline constexpr auto DEM = CreatureType::DEMON;
inline constexpr auto MAG = CreatureType::MAGICAL;
inline constexpr auto SPI = CreatureType::SPIRIT;
inline constexpr auto SPD = CreatureType::SPIDER;
inline constexpr auto WAT = CreatureType::WATER;
inline constexpr auto GOB = CreatureType::GOBLINOID;
inline constexpr auto BAT = CreatureType::BAT;
inline constexpr auto CEL = CreatureType::CELESTIAL;
inline constexpr auto ROD = CreatureType::RODENT;
inline constexpr auto GOL = CreatureType::GOLEM;
inline constexpr auto FIR = CreatureType::FIRE;

// A monster without a voice.
inline constexpr int16_t Silent = -1;

// Traits: the monster traits without their MONSTER_ prefix, and the player
// traits that monsters use.
namespace tr {
inline constexpr auto STEALTHY = TraitID::STEALTHY;
inline constexpr auto THIEVERY = TraitID::THIEVERY;
inline constexpr auto BLOODLUST = TraitID::BLOODLUST;
inline constexpr auto BLIND_FIGHTING = TraitID::BLIND_FIGHTING;
inline constexpr auto ARCHERY = TraitID::ARCHERY;
inline constexpr auto AMBUSH = TraitID::MONSTER_AMBUSH;
inline constexpr auto BACKUP = TraitID::MONSTER_BACKUP;
inline constexpr auto BONELURKER = TraitID::MONSTER_BONELURKER;
inline constexpr auto CRITICAL_IMMUNE = TraitID::MONSTER_CRITICAL_IMMUNE;
inline constexpr auto CLONE = TraitID::MONSTER_CLONE;
inline constexpr auto CONTAGIOUS = TraitID::MONSTER_CONTAGIOUS;
inline constexpr auto DROP_MUNDANE_TREASURE = TraitID::MONSTER_DROP_MUNDANE_TREASURE;
inline constexpr auto DROP_UNCOMMON_TREASURE = TraitID::MONSTER_DROP_UNCOMMON_TREASURE;
inline constexpr auto EXPLODES = TraitID::MONSTER_EXPLODES;
inline constexpr auto FLYING = TraitID::MONSTER_FLYING;
inline constexpr auto INVULNERABLE = TraitID::MONSTER_INVULNERABLE;
inline constexpr auto INVISIBLE = TraitID::MONSTER_INVISIBLE;
inline constexpr auto PETRIFY = TraitID::MONSTER_PETRIFY;
inline constexpr auto POISONOUS = TraitID::MONSTER_POISONOUS;
inline constexpr auto REGENERATION = TraitID::MONSTER_REGENERATION;
inline constexpr auto SUNDER_WEAPON = TraitID::MONSTER_SUNDER_WEAPON;
inline constexpr auto SUNDER_ARMOUR = TraitID::MONSTER_SUNDER_ARMOUR;
inline constexpr auto UNIQUE = TraitID::MONSTER_UNIQUE;
inline constexpr auto LEADER = TraitID::MONSTER_LEADER;
inline constexpr auto PARALYSIS = TraitID::MONSTER_PARALYSIS;
inline constexpr auto SEE_INVISIBLE = TraitID::MONSTER_SEE_INVISIBLE;
}  // namespace tr

// The rows of one file hold consecutive ids from `first`.
template <size_t N>
constexpr bool rowsInOrder(std::array<MonsterRow, N> const& rows, uint16_t first) {
    for (size_t i = 0; i < N; ++i) {
        if (rows[i].id != first + i) return false;
    }
    return true;
}

}  // namespace vorrak::Creatures::monster_rows
