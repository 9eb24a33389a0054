// The monster records: registration, the start-up check with its balance
// warnings, and the level-sorted random lists.
#include "creatures/monster_profile.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/log.h"
#include "engine/random.h"

namespace vorrak::Creatures {

// Indexed by MonsterID. MonsterProfile objects are thin handles that point into this array, so the
// records must stay where they are; an std::array never moves its elements. A change to a record
// shows at once through every handle to it.
std::array<MonsterProfile::Record, MonsterID::COUNT> monsterProfiles;
// Holds monster ids, not records. Creature types and the MonsterList values index the same array,
// so their numbers must not collide. The lists are filled and sorted by checkMonsterProfiles, and
// randomMonsterId finds nothing in them before that.
std::array<std::vector<uint16_t>, RANDOM_MONSTER_LIST_COUNT> RandomMonsterLists;

namespace {

using ability::SpellID;

bool holds(std::vector<uint16_t> const& abilities, SpellID::Enum spell) {
    return std::find(abilities.begin(), abilities.end(), spell) != abilities.end();
}

uint8_t levelOf(uint16_t id) { return monsterProfiles[id].level; }

}  // namespace

// The id is used as an index unchecked, so it must be below MonsterID::COUNT.
MonsterProfile MonsterProfile::get(MonsterID::Enum id) { return MonsterProfile(&monsterProfiles[id]); }

std::string const& MonsterProfile::getName() const { return ResourceManager::getString(record->name); }

// A type beyond the table counts as no resistance instead of reading past its end.
int8_t MonsterProfile::getResistance(DamageType::Enum type) const {
    return type < record->resistances.size() ? record->resistances[type] : 0;
}

bool MonsterProfile::hasAbility(SpellID::Enum spell) const { return holds(record->abilities, spell); }

// Monster::actOnTarget reads this for an adjacent target. The order matters: CHARGE gives 0
// whatever else is listed, so such a monster fights in melee up close, and PICK_POCKETS comes
// before the count. Otherwise each ability adds 10: three give 30, nine are capped at 80.
int MonsterProfile::getAbilityUseChance() const {
    auto const& abilities = record->abilities;
    if (abilities.empty() || holds(abilities, SpellID::CHARGE)) return 0;
    if (holds(abilities, SpellID::PICK_POCKETS)) return 50;
    return static_cast<int>(std::min<size_t>(abilities.size() * 10, 80));
}

// The id must be valid, since it indexes the name table from which both the texture path and the
// text key are built. The spell power is cut to a whole number, 19 at level 10, and
// checkMonsterProfiles later sets it to 0 for a monster without abilities.
bool registerMonster(MonsterProfile::Record& record, MonsterID::Enum id, uint8_t level) {
    record.id = id;
    record.level = level;
    std::string_view const name = monsterIDNames[id];
    record.sprite = ResourceManager::getTexture(ResourceManager::getTextureID(fmt::format("monsters/MONSTER_{}.png", name)));
    record.name = StringID(fmt::format("[MONSTER_{}]", name));
    // Spell power grows by about 1.6 a level: 5 at level 1, 162 at level 100.
    record.spellPower = static_cast<int32_t>(static_cast<float>(level) * 1.58742f + 4.0f);
    return true;
}

// Only writes warnings; the record is left as it is.
void MonsterProfile::checkBalance(Record const& record) {
    std::string_view const name = record.name.view();
    int const level = record.level;
    // Returning here also protects the suggestions below, which divide by the level.
    if (level == 0) {
        writeLogf(LogLevel::WARNING, "{} has level 0!", name);
        return;
    }
    // Level 10 allows 55 + 11 = 66. A monster with 86 there is 20 over, and the suggested level is
    // 20 / 10 + 10 + 1 = 13.
    auto const lifeLimit = static_cast<int32_t>(std::ceil(5.5 * level + 11));
    if (record.maxHealth > lifeLimit) {
        float const suggested = static_cast<float>(record.maxHealth - lifeLimit) / static_cast<float>(level) +
                                static_cast<float>(level) + 1.0f;
        writeLogf(LogLevel::WARNING,
                  "{} has a lot of [LIFE] for its level: {} (level {}). Suggestions:\n\t* Reduce [LIFE] to: {}\n\t* "
                  "Increase [DUNGEON_LEVEL] to {}",
                  name, record.maxHealth, level, lifeLimit, std::lround(suggested));
    }
    // Rounded down, unlike the limit on life: level 10 gives 9.5 * 5 = 47.5, so 47 passes and 48
    // is reported.
    auto const strengthLimit = static_cast<int32_t>(std::floor((0.75 * level + 2) * 5));
    if (record.strength > strengthLimit) {
        writeLogf(LogLevel::WARNING,
                  "{} has a lot of [STRENGTH] for its level: {} (level {}). Suggestions:\n\t* Reduce [STRENGTH] to: {}",
                  name, record.strength, level, strengthLimit);
    }
    // Level 10 allows 60. At 75 the excess of 15 divided by 10 is cut to 1, so the suggested level
    // is 1 + 10 + 1 = 12.
    int32_t const dexterityLimit = 5 * level + 10;
    if (record.dexterity > dexterityLimit) {
        writeLogf(LogLevel::WARNING,
                  "{} (level {}) has a lot of [DEXTERITY]: {}. Suggestions:\n\t* Reduce [DEXTERITY] to: {}\n\t* Increase "
                  "[DUNGEON_LEVEL] to {}",
                  name, level, record.dexterity, dexterityLimit, (record.dexterity - dexterityLimit) / level + level + 1);
    }
    int32_t const attackLimit = 5 * level + 15;
    if (record.attack > attackLimit) {
        writeLogf(LogLevel::WARNING,
                  "{} (level {}) has a lot of [ATTACK]: {}. Suggestions:\n\t* Reduce [ATTACK] to: {}\n\t* Increase "
                  "[DUNGEON_LEVEL] to {}",
                  name, level, record.attack, attackLimit, (record.attack - attackLimit) / level + level + 1);
    }
}

void checkMonsterProfiles() {
    // Built afresh, so that a second check (a reload) never lists a monster twice.
    for (auto& list : RandomMonsterLists) list.clear();

    for (auto& record : monsterProfiles) {
        MonsterProfile::checkBalance(record);
        std::string_view const name = monsterIDNames[record.id];
        // The entry is replaced in place, so the list keeps its length and the use chance does not
        // change.
        if (record.traits.test(TraitID::MONSTER_POISONOUS)) {
            auto arrow = std::find(record.abilities.begin(), record.abilities.end(), SpellID::SHOOT_ARROW);
            if (arrow != record.abilities.end()) *arrow = SpellID::ARROW_POISON;
        }
        if (record.baseType == record.subtype) writeLogf(LogLevel::WARNING, "Monster {} has same subtype as it's base type", name);
        if (record.baseType == CreatureType::NONE) writeLogf(LogLevel::WARNING, "Monster {} has no base type", name);
        bool const water = record.baseType == CreatureType::WATER || record.subtype == CreatureType::WATER;
        bool const ambush = record.traits.test(TraitID::MONSTER_AMBUSH);
        if (water && ambush) {
            writeLogf(LogLevel::WARNING, "Monster {} is a Water monster and has AMBUSH which is probably not what you wanted",
                      name);
        }
        if (!record.abilities.empty() && record.perception == 0 && !holds(record.abilities, SpellID::PICK_POCKETS))
            writeLogf(LogLevel::WARNING, "Monster {} has ranged abilities but has 0 perception", name);

        // Unique monsters enter no random list. Water monsters are kept out of the land list and
        // of the list of their other type, so a draw from those never yields one. A land monster
        // with two types enters three lists, and the ambusher and bone lurker lists come on top.
        if (!record.traits.test(TraitID::MONSTER_UNIQUE)) {
            if (ambush) RandomMonsterLists[MonsterList::AMBUSHERS].push_back(record.id);
            if (record.traits.test(TraitID::MONSTER_BONELURKER)) RandomMonsterLists[MonsterList::BONE_LURKERS].push_back(record.id);
            if (water) {
                RandomMonsterLists[CreatureType::WATER].push_back(record.id);
            } else {
                RandomMonsterLists[MonsterList::LAND].push_back(record.id);
                if (record.baseType != CreatureType::NONE) RandomMonsterLists[record.baseType].push_back(record.id);
                if (record.subtype != CreatureType::NONE) RandomMonsterLists[record.subtype].push_back(record.id);
            }
        }
        if (record.abilities.empty()) record.spellPower = 0;
    }
    // The binary searches in randomMonsterId are valid only on lists in ascending order of level.
    for (auto& list : RandomMonsterLists)
        std::sort(list.begin(), list.end(), [](uint16_t a, uint16_t b) { return levelOf(a) < levelOf(b); });
}

// The maximum is strict, the minimum is not. With levels 1, 3, 3, 7, 9 and a range of 4 to 8, `hi`
// is index 3 (level 7), the lowest level counted is 3, `lo` is index 1, and the draw lies between
// those two.
std::optional<MonsterID::Enum> randomMonsterId(uint8_t minLevel, uint8_t maxLevel, uint8_t list) {
    if (minLevel > maxLevel) {
        writeLogf(LogLevel::ERROR, "Random monster min level cannot be > max level! ({}>{})", minLevel, maxLevel);
        return std::nullopt;
    }
    auto const& candidates = RandomMonsterLists[list];
    auto const above = std::upper_bound(candidates.begin(), candidates.end(), maxLevel,
                                        [](uint8_t level, uint16_t id) { return level < levelOf(id); });
    if (above == candidates.begin()) {
        writeLogf(LogLevel::WARNING, "Unable to generate random monster of dungeonLevel {}", maxLevel);
        return std::nullopt;
    }
    auto const hi = static_cast<size_t>(above - candidates.begin()) - 1;
    size_t lo = 0;
    // The test also keeps a minimum of 0 from wrapping round to 255 in the subtraction.
    if (minLevel > 1) {
        // One level below the asked minimum still counts.
        auto const lowest = static_cast<uint8_t>(minLevel - 1);
        // The search stops short of `hi`, so `lo` cannot pass it. If nothing reaches the minimum,
        // both are equal and the strongest monster within the maximum is returned: levels 1, 2, 3
        // with a range of 8 to 10 give the one of level 3.
        auto const first = std::lower_bound(candidates.begin(), candidates.begin() + static_cast<std::ptrdiff_t>(hi),
                                            lowest, [](uint16_t id, uint8_t level) { return levelOf(id) < level; });
        lo = static_cast<size_t>(first - candidates.begin());
    }
    size_t const pick = lo < hi ? globalRandom.uniformInt(lo, hi) : lo;
    return static_cast<MonsterID::Enum>(candidates[pick]);
}

}  // namespace vorrak::Creatures
