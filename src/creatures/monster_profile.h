// The fixed description of every kind of monster: level, types, stats,
// resistances, traits, abilities, sound, sprite and name. One global table of
// 331 records, filled at start-up by initializeMonsters, checked once by
// checkMonsterProfiles and read-only afterwards; nothing of it is saved, a
// monster refers to its kind by MonsterID alone.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ability/spell_id.h"
#include "creatures/creature.h"
#include "creatures/damage_type.h"
#include "creatures/monster_id.h"
#include "creatures/trait_id.h"
#include "engine/resource_manager.h"
#include "engine/string_id.h"

class Texture;

namespace vorrak::Creatures {

// A read-only handle on one record of the table: one pointer, passed by value.
class MonsterProfile {
public:
    // One kind of monster. Default values are those of a record not yet registered.
    struct Record {
        uint16_t id = 0;
        StringID name = UNINITIALIZED_STRING;
        std::optional<SoundID> sound;
        uint8_t level = 1;
        // Per cent, by DamageType PHYSICAL to COLD; TRUE damage has no entry.
        std::array<int8_t, 6> resistances{};
        std::bitset<TraitID::COUNT> traits;
        // SpellID values in the order the monster is given them; one may occur twice.
        std::vector<uint16_t> abilities;
        CreatureType::Enum baseType = CreatureType::NONE;
        CreatureType::Enum subtype = CreatureType::NONE;
        int32_t maxHealth = 1;
        int32_t armour = 0;
        int32_t attack = 0;
        int32_t strength = 0;
        int32_t dexterity = 0;
        int32_t spellPower = 0;
        int32_t perception = 0;
        int32_t blockChance = 0;
        Texture* sprite = nullptr;
    };

    // The record of an id from 0 to 330; no range check.
    static MonsterProfile get(MonsterID::Enum id);

    MonsterID::Enum getID() const { return static_cast<MonsterID::Enum>(record->id); }
    // The translated name; a key without translation is shown as the key.
    std::string const& getName() const;
    std::optional<SoundID> getSound() const { return record->sound; }
    uint8_t getLevel() const { return record->level; }
    // The resistance of a damage type; 0 for TRUE damage and for values outside the table.
    int8_t getResistance(DamageType::Enum type) const;
    bool hasTrait(TraitID::Enum trait) const { return trait < TraitID::COUNT && record->traits.test(trait); }
    std::vector<uint16_t> const& getAbilities() const { return record->abilities; }
    bool hasAbility(ability::SpellID::Enum spell) const;
    // Per cent: 0 without abilities or with CHARGE, 50 with PICK_POCKETS, else
    // 10 per ability up to 80.
    int getAbilityUseChance() const;
    // True for the base type and the subtype (so NONE for a monster without subtype).
    bool isCreatureType(CreatureType::Enum type) const { return type == record->baseType || type == record->subtype; }
    CreatureType::Enum getBaseType() const { return record->baseType; }
    CreatureType::Enum getSubtype() const { return record->subtype; }
    int32_t getMaxHealth() const { return record->maxHealth; }
    int32_t getArmour() const { return record->armour; }
    int32_t getAttack() const { return record->attack; }
    int32_t getStrength() const { return record->strength; }
    int32_t getDexterity() const { return record->dexterity; }
    int32_t getSpellPower() const { return record->spellPower; }
    int32_t getPerception() const { return record->perception; }
    int32_t getBlockChance() const { return record->blockChance; }
    Texture* getSprite() const { return record->sprite; }

    // Warns about every stat above what the record's level allows (life,
    // strength, dexterity, attack), with a suggested value.
    static void checkBalance(Record const& record);

private:
    explicit MonsterProfile(Record const* profile) : record(profile) {}
    Record const* record;
};

// The table, one record per MonsterID.
extern std::array<MonsterProfile::Record, MonsterID::COUNT> monsterProfiles;

// The random lists: 0 every land monster, 1-16 the land monsters of that
// creature type (10: the water monsters), 17 the bone lurkers, 18 the
// ambushers; never a unique monster. Each is sorted by ascending level.
inline constexpr uint8_t RANDOM_MONSTER_LIST_COUNT = 19;
// The lists that are not one creature type's (a type's list is its CreatureType).
namespace MonsterList {
inline constexpr uint8_t LAND = 0, BONE_LURKERS = 17, AMBUSHERS = 18;
}  // namespace MonsterList
static_assert(CreatureType::COUNT == MonsterList::BONE_LURKERS, "the type lists end before the bone lurkers");
extern std::array<std::vector<uint16_t>, RANDOM_MONSTER_LIST_COUNT> RandomMonsterLists;

// Stores id, level, sprite, name key and the spell power of the level. Always true.
bool registerMonster(MonsterProfile::Record& record, MonsterID::Enum id, uint8_t level);

// Checks every record, poisons the first arrow of poisonous archers, clears the
// spell power of monsters without abilities and builds RandomMonsterLists
// afresh.
void checkMonsterProfiles();

// A random monster of the list whose level lies from minLevel - 1 to maxLevel;
// the strongest below that range when none reaches it; empty (and logged) for a
// reversed range or when no monster is at or below maxLevel. list is 0 to 18.
std::optional<MonsterID::Enum> randomMonsterId(uint8_t minLevel, uint8_t maxLevel, uint8_t list);

// Fills the whole table from the monster rows and checks it.
void initializeMonsters();

}  // namespace vorrak::Creatures
