// The twenty summon kinds: creature type, stat grades (ATTACK, STRENGTH,
// DEXTERITY, PERCEPTION, MAX_HEALTH, SPELL_POWER and MAX_MANA, ARMOUR),
// resistances (PHYSICAL, MAGIC, FIRE, POISON, LIGHTNING, COLD), traits set,
// traits switched off and spells known at level 100. One row per kind, in id
// order; unused list entries hold the COUNT sentinel.
#pragma once

#include <array>
#include <cstdint>

#include "ability/spell_id.h"
#include "creatures/creature.h"
#include "creatures/trait_id.h"

namespace vorrak::Creatures {

// The value is the index into summonTypeNames and summon_rows::rows, and it is also the byte that
// SummonedCreature writes to a record. Inserting or moving a kind therefore changes the meaning of
// records already written; a new kind needs a name and a row at the same position.
struct SummonType {
    enum Enum : uint8_t {
        SKELETON, DAEMON, GOLEM, ANGEL, DJINN, ELDER_FAY, SATYR, CROW, MUMMY, DEATH_KNIGHT, HOMUNCULUS,
        WATER_ELEMENTAL, SPIDER, TIGER, STAR_FAERIE, CHICKEN, DRAGON, CAT, WOLF, BAT,
        COUNT
    };
};

// Each name also forms the sprite path and the text key, so CAT leads to creatures/CAT.png and
// [CAT]. The two string pieces are joined by the compiler, which is why the first ends in a comma
// and a space.
inline constexpr vorrak::EnumNames<SummonType::COUNT> summonTypeNames{
    "SKELETON, DAEMON, GOLEM, ANGEL, DJINN, ELDER_FAY, SATYR, CROW, MUMMY, DEATH_KNIGHT, HOMUNCULUS, "
    "WATER_ELEMENTAL, SPIDER, TIGER, STAR_FAERIE, CHICKEN, DRAGON, CAT, WOLF, BAT"};
// A name left out or added further up would shift BAT away from its value and stop the build. Two
// names swapped in the middle would still pass, so their order has to be kept by hand.
static_assert(summonTypeNames.valid() && summonTypeNames[SummonType::BAT] == "BAT");

namespace summon_rows {

using T = TraitID;
using S = vorrak::ability::SpellID;
namespace C = vorrak::Creatures::CreatureType;
// COUNT lies one past the last real id, so it cannot be mistaken for a trait or a spell. Unused
// entries must be written out: a shorter list would be filled with 0, which is not the sentinel.
inline constexpr T::Enum NO_TRAIT = T::Enum(T::COUNT);
inline constexpr S::Enum NO_SPELL = S::Enum(S::COUNT);

// Grades run from 0 to 5 and are turned into numbers by SummonedCreature::rollStat. Resistances
// are copied by position and later read by DamageType, so their order must match that enum.
// traitsOff is applied after traitsOn and wins if a trait stands in both.
struct SummonRow {
    SummonType::Enum kind;
    CreatureType::Enum type;
    std::array<uint8_t, 7> grades;
    std::array<int16_t, 6> resistances;
    std::array<T::Enum, 5> traitsOn;
    std::array<T::Enum, 2> traitsOff;
    std::array<S::Enum, 8> spells;
};

constexpr T::Enum _ = NO_TRAIT;
constexpr S::Enum x = NO_SPELL;

// NO_MAGIC is set on every summon before its row is applied, so each row that knows spells lists
// it among the traits to switch off; a new caster needs the same. As an example of the grades, a
// DAEMON of power 60 has STRENGTH grade 5, which rolls 38 to 51, and ATTACK grade 4, which rolls
// 27 to 36.
inline constexpr std::array<SummonRow, SummonType::COUNT> rows{{
    {SummonType::SKELETON, C::UNDEAD, {3, 2, 3, 2, 2, 0, 0}, {0, 0, 0, 100, 0, 0}, {_, _, _, _, _}, {_, _}, {x, x, x, x, x, x, x, x}},
    {SummonType::DAEMON, C::DEMON, {4, 5, 4, 3, 4, 2, 4}, {0, 50, 100, 50, 0, 0}, {T::MONSTER_POISONOUS, T::MONSTER_FLYING, T::MONSTER_CONTAGIOUS, _, _}, {T::NO_MAGIC, _}, {S::TORCH, S::AURA_OF_FIRE, S::FIRE_BREATH, x, x, x, x, x}},
    {SummonType::GOLEM, C::GOLEM, {4, 5, 2, 3, 3, 0, 4}, {0, 100, 0, 0, 50, 0}, {_, _, _, _, _}, {_, _}, {x, x, x, x, x, x, x, x}},
    {SummonType::ANGEL, C::CELESTIAL, {4, 3, 5, 4, 3, 3, 2}, {0, 0, 0, 100, 0, 0}, {T::MONSTER_FLYING, _, _, _, _}, {T::FORSAKEN, T::NO_MAGIC}, {S::HEAL_WOUNDS, S::AURA_OF_FIRE, S::FIRELANCE, S::SUNLIGHT, S::RESTORATION, S::BANISH_UNDEAD, S::CALMNESS, S::BLESSING_OF_EDEN}},
    {SummonType::DJINN, C::MAGICAL, {3, 2, 5, 5, 3, 4, 1}, {0, 0, 0, 0, 100, 0}, {T::MONSTER_FLYING, _, _, _, _}, {T::FORSAKEN, T::NO_MAGIC}, {S::VIEW_INVISIBLE, S::ARCANE_BOLT, S::CHAIN_LIGHTNING, S::BLIND, S::ILLUSION, S::COUNTERSPELL, S::STARLIGHT, S::HASTE}},
    {SummonType::ELDER_FAY, C::HUMANOID, {4, 3, 4, 5, 3, 3, 3}, {20, 20, 0, 50, 0, 0}, {T::MONSTER_FLYING, _, _, _, _}, {T::FORSAKEN, T::NO_MAGIC}, {S::MOONLIGHT, S::SLEEP, S::NIGHTMARE, S::DRAIN_LIFE, S::BALANCE, S::BANISH_ANIMALS, S::BARKSKIN, S::POISON_BREATH}},
    {SummonType::SATYR, C::HUMANOID, {3, 3, 3, 4, 2, 2, 0}, {0, 20, 0, 0, 0, 0}, {_, _, _, _, _}, {T::FORSAKEN, T::NO_MAGIC}, {S::SLEEP, S::BANISH_ANIMALS, S::BARKSKIN, x, x, x, x, x}},
    {SummonType::CROW, C::ANIMAL, {2, 1, 5, 5, 1, 0, 0}, {0, 0, 0, 0, 0, 0}, {T::STEALTHY, T::ESCAPE_ARTIST, T::MONSTER_FLYING, _, _}, {_, _}, {x, x, x, x, x, x, x, x}},
    {SummonType::MUMMY, C::UNDEAD, {4, 3, 3, 3, 3, 2, 0}, {0, 0, -100, 100, 0, 0}, {T::MONSTER_CONTAGIOUS, _, _, _, _}, {T::NO_MAGIC, _}, {S::NIGHTMARE, S::DARK_MANA, S::INSECT_SWARM, S::BLIGHT, x, x, x, x}},
    {SummonType::DEATH_KNIGHT, C::UNDEAD, {4, 3, 2, 2, 3, 0, 3}, {0, 0, 0, 100, 0, 0}, {T::WHIRLWIND_ATTACK, _, _, _, _}, {_, _}, {x, x, x, x, x, x, x, x}},
    {SummonType::HOMUNCULUS, C::GOLEM, {2, 3, 2, 2, 2, 0, 0}, {0, 20, 0, 100, 0, 0}, {_, _, _, _, _}, {_, _}, {x, x, x, x, x, x, x, x}},
    {SummonType::WATER_ELEMENTAL, C::MAGICAL, {4, 3, 5, 3, 3, 3, 1}, {0, 0, 0, 0, -100, 200}, {T::SWIMMING, _, _, _, _}, {T::NO_MAGIC, _}, {S::FROST_BOLT, S::BANISH_FIRE, S::FREEZE_WATER, S::SENSE_WATER, x, x, x, x}},
    {SummonType::SPIDER, C::SPIDER, {3, 2, 4, 4, 3, 0, 1}, {0, 0, 0, 100, 0, 0}, {T::MONSTER_POISONOUS, T::ESCAPE_ARTIST, T::CLIMBING, T::DANGER_SENSE, T::BLIND_FIGHTING}, {_, _}, {x, x, x, x, x, x, x, x}},
    {SummonType::TIGER, C::ANIMAL, {3, 4, 4, 3, 4, 0, 2}, {0, 0, 0, 0, 0, 0}, {T::STEALTHY, _, _, _, _}, {_, _}, {x, x, x, x, x, x, x, x}},
    {SummonType::STAR_FAERIE, C::CELESTIAL, {3, 2, 5, 3, 3, 3, 2}, {0, 0, 50, 0, 200, 0}, {T::MONSTER_FLYING, _, _, _, _}, {T::NO_MAGIC, T::FORSAKEN}, {S::THUNDERBOLT, S::ILLUSION, S::SLEEP, S::STARLIGHT, x, x, x, x}},
    {SummonType::CHICKEN, C::ANIMAL, {1, 1, 2, 1, 1, 0, 0}, {0, 0, 0, 0, 0, 0}, {_, _, _, _, _}, {_, _}, {x, x, x, x, x, x, x, x}},
    {SummonType::DRAGON, C::DRAGON, {4, 5, 2, 3, 4, 3, 3}, {0, 0, 200, 0, 0, 0}, {T::MONSTER_FLYING, _, _, _, _}, {T::NO_MAGIC, _}, {S::FIRE_BREATH, x, x, x, x, x, x, x}},
    {SummonType::CAT, C::ANIMAL, {2, 2, 4, 4, 2, 0, 0}, {0, 0, 0, 0, 0, 0}, {T::ESCAPE_ARTIST, T::STEALTHY, _, _, _}, {_, _}, {x, x, x, x, x, x, x, x}},
    {SummonType::WOLF, C::ANIMAL, {5, 3, 3, 3, 3, 0, 0}, {0, 0, 0, 0, 0, 0}, {_, _, _, _, _}, {_, _}, {x, x, x, x, x, x, x, x}},
    {SummonType::BAT, C::ANIMAL, {2, 1, 5, 3, 1, 0, 0}, {0, 0, 0, 0, 0, 0}, {T::STEALTHY, T::ESCAPE_ARTIST, T::MONSTER_FLYING, T::BLIND_FIGHTING, _}, {_, _}, {x, x, x, x, x, x, x, x}},
}};

// setSummonType picks the row by index without looking at its kind, so a misplaced row would give
// one creature the stats of another. A forgotten row is caught too: the last entry would then be
// zeroed and claim to be SKELETON.
constexpr bool rowsInIdOrder() {
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].kind != i) return false;
    }
    return true;
}
static_assert(rowsInIdOrder());

}  // namespace summon_rows
}  // namespace vorrak::Creatures
