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

    // Until the monster profiles land: no damage, attributes from effects only,
    // no traits, no sprite, the base type and subtype as its types.
    std::pair<int, int> getMeleeDamage(std::string*) const override { return {0, 0}; }
    std::pair<int, int> getRangedDamage(std::string*) const override { return {0, 0}; }
    int16_t getAttribute(AttributeID::Enum attribute, std::string* breakdown = nullptr) const override;
    int16_t getBaseAttribute(AttributeID::Enum) const override { return 0; }
    void drawSprite(Renderer&, int, int, int, int, graphics::Colour const&, uint8_t) override {}
    bool isCreatureType(CreatureType::Enum type) const override;
    std::string const& getName() const override;
    uint8_t getTraitLevel(TraitID::Enum) const override { return 0; }
    uint8_t getLevel() const override { return 1; }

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
