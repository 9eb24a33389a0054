#include "creatures/monster.h"

#include "creatures/monster_profile.h"

namespace vorrak::Creatures {

Monster::Monster(MonsterID::Enum id)
    : Creature(GameObject::MONSTER, 1),
      monsterId(id),
      baseType(MonsterProfile::get(id).getBaseType()),
      subtype(MonsterProfile::get(id).getSubtype()) {
    hitPoints = 1;
}

Monster::Monster(FileInputStream& stream) : Creature(GameObject::MONSTER, 1) {
    hitPoints = 1;
    deserialize(stream);
}

void Monster::serialize(serialization::FileOutputStream& stream) const {
    GameObject::serialize(stream);
    stream.writeU16(monsterId);
    stream.writeBool(stolenFrom);
    stream.writeBool(canCallBackup);
}

void Monster::deserialize(FileInputStream& stream) {
    GameObject::deserialize(stream);
    uint16_t const id = stream.readU16();
    // The id indexes the monster table: anything past it is a damaged file.
    if (id >= MonsterID::COUNT) stream.corrupt("monster id " + std::to_string(id));
    monsterId = static_cast<MonsterID::Enum>(id);
    baseType = MonsterProfile::get(monsterId).getBaseType();
    subtype = MonsterProfile::get(monsterId).getSubtype();
    stolenFrom = stream.readBool();
    canCallBackup = stream.readBool();
}

int16_t Monster::getAttribute(AttributeID::Enum attribute, std::string*) const {
    int value = getBaseAttribute(attribute);
    for (SpellEffect const& effect : spellEffects) value += effect.getAttributeModifier(attribute);
    return int16_t(value);
}

bool Monster::isCreatureType(CreatureType::Enum type) const {
    return type != CreatureType::NONE && (type == baseType || type == subtype);
}

std::string const& Monster::getName() const {
    static std::string const unnamed;
    return unnamed;
}

}  // namespace vorrak::Creatures
