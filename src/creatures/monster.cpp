#include "creatures/monster.h"

namespace vorrak::Creatures {

Monster::Monster(MonsterID id) : Creature(GameObject::MONSTER, 1), monsterId(id) { hitPoints = 1; }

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
    monsterId = stream.readU16();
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
