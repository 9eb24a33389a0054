// Fills the monster records from the bestiary rows and checks them.
#include <span>

#include "creatures/monster_profile.h"
#include "creatures/monster_table_a.h"
#include "creatures/monster_table_b.h"
#include "creatures/monster_table_c.h"
#include "creatures/summoned_creature.h"
#include "engine/log.h"
#include "engine/text_sources.h"

namespace vorrak::Creatures {
namespace {

using monster_rows::MonsterRow;

static_assert(monster_rows::table_a::rows.size() + monster_rows::table_b::rows.size() +
                  monster_rows::table_c::rows.size() == MonsterID::COUNT,
              "the bestiary holds one row per MonsterID");

MonsterRow const& rowOf(uint16_t id) {
    using namespace monster_rows;
    if (id < table_b::rows.front().id) return table_a::rows[id];
    if (id < table_c::rows.front().id) return table_b::rows[id - table_b::rows.front().id];
    return table_c::rows[id - table_c::rows.front().id];
}

// The order in which the sprites are first asked for: id order, except that
// MEDUSA comes first, UNSPEAKABLE follows GLUTTONOUSDEMON and GHAST follows GHOUL.
std::array<uint16_t, MonsterID::COUNT> registrationOrder() {
    std::array<uint16_t, MonsterID::COUNT> order{};
    size_t next = 0;
    order[next++] = MonsterID::MEDUSA;
    for (uint16_t id = 0; id < MonsterID::COUNT; ++id) {
        if (id == MonsterID::MEDUSA || id == MonsterID::UNSPEAKABLE || id == MonsterID::GHAST) continue;
        order[next++] = id;
        if (id == MonsterID::GLUTTONOUSDEMON) order[next++] = MonsterID::UNSPEAKABLE;
        if (id == MonsterID::GHOUL) order[next++] = MonsterID::GHAST;
    }
    return order;
}

void fill(MonsterProfile::Record& record, MonsterRow const& row) {
    record.baseType = row.baseType;
    record.subtype = row.subtype;
    for (size_t i = 0; i < row.resistances.size(); ++i) record.resistances[DamageType::MAGIC + i] = row.resistances[i];
    record.maxHealth = row.maxHealth;
    record.armour = row.armour;
    record.attack = row.attack;
    record.strength = row.strength;
    record.dexterity = row.dexterity;
    record.perception = row.perception;
    record.blockChance = row.blockChance;
    if (row.sound != monster_rows::Silent) record.sound = row.sound;
    for (uint16_t trait : std::span(row.traits.ids).first(row.traits.count)) record.traits.set(trait);
    for (uint16_t ability : std::span(row.abilities.ids).first(row.abilities.count)) record.abilities.push_back(ability);
}

}  // namespace

void initializeMonsters() {
    writeLogf(LogLevel::INFO, "Loading {} monsters...", MonsterID::COUNT);
    // Start from default records, so that a second load builds every record anew.
    monsterProfiles.fill(MonsterProfile::Record{});
    for (uint16_t id : registrationOrder()) {
        auto const monster = static_cast<MonsterID::Enum>(id);
        MonsterRow const& row = rowOf(id);
        if (registerMonster(monsterProfiles[id], monster, row.level)) fill(monsterProfiles[id], row);
    }
    checkMonsterProfiles();

    // The summoned kinds have no loader of their own: their names and sprites
    // are checked with the monsters' after each language load.
    vorrak::text_sources::setKeyCheck(vorrak::text_sources::KeyCheck::SUMMONED_CREATURES,
                                      [] { SummonedCreature::checkGraphics(); });
    vorrak::text_sources::setKeyCheck(vorrak::text_sources::KeyCheck::MONSTERS, [] {
        for (uint16_t id = 0; id < MonsterID::COUNT; ++id) MonsterProfile::get(static_cast<MonsterID::Enum>(id)).getName();
    });
}

}  // namespace vorrak::Creatures
