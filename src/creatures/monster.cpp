#include "creatures/monster.h"

namespace vorrak::Creatures {

Monster::Monster(MonsterID id) : Creature(GameObject::MONSTER), monsterId(id) {
    hostile = 1;
    hitPoints = 1;
}

Monster::Monster(FileInputStream& stream) : Creature(GameObject::MONSTER) {
    hostile = 1;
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

}  // namespace vorrak::Creatures
