// A hostile creature of the dungeon (object kind 0). The world model needs its
// record, its creature types and its traits; the creature subsystem gives it
// its profile, behaviour and drawing.
#pragma once

#include <cstdint>

#include "creatures/creature.h"
#include "creatures/monster_id.h"

namespace vorrak::Creatures {

class Monster : public Creature {
public:
    // A new monster of that kind, fully shown, on no level.
    explicit Monster(MonsterID::Enum id);
    // A monster read from its record.
    explicit Monster(FileInputStream& stream);

    // The record: the object part, the MonsterID, the stolen-from byte and the backup byte.
    void serialize(serialization::FileOutputStream& stream) const override;
    void deserialize(FileInputStream& stream) override;
    void render(Renderer&, int, int, int, int, graphics::Colour const&, uint8_t) override {}

    MonsterID::Enum getMonsterID() const { return monsterId; }
    CreatureType::Enum getBaseType() const { return baseType; }
    CreatureType::Enum getSubtype() const { return subtype; }
    void setAppearProgress(float progress) { appearProgress = progress; }
    float getAppearProgress() const { return appearProgress; }

    bool canCallBackup = true;

protected:
    MonsterID::Enum monsterId = MonsterID::ELDERORCTHIEF;
    CreatureType::Enum baseType = CreatureType::NONE;
    CreatureType::Enum subtype = CreatureType::NONE;
    bool stolenFrom = false;
    float appearProgress = 1.0f;
};

}  // namespace vorrak::Creatures
