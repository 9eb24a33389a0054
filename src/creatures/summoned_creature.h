// A playable character no player owns outright: an ally called up by a
// summoning spell, acting on the players' side until its time runs out, or a
// transformed form (a bat, a wolf, a chicken ...) standing in for a creature,
// usually a hero, until the transformation ends. The kind and a power decide
// its attributes, armour, resistances, traits and spells.
//
// Record (little-endian), after the PlayableCharacter record: summon type u8,
// creature type u8, level i32, armour i16, 7 resistances i16, has owner u8,
// and with an owner its object type u8 (2 Player, else SummonedCreature) and
// its record. A form always stands in for the root creature, so an owner
// record that has an owner of its own is corrupt.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "creatures/playable_character.h"
#include "creatures/summon_rows.h"
#include "gui/quickbar_data.h"

namespace vorrak::Creatures {

class SummonedCreature : public PlayableCharacter {
public:
    // For loading: no kind set up, no owner.
    SummonedCreature();
    // An ally of the kind and power, placed on the level.
    SummonedCreature(SummonType::Enum kind, int power, Position2D<short> const& position, int levelId);
    // A form of the kind standing in for the owner (or for the owner's own owner).
    SummonedCreature(SummonType::Enum kind, int power, std::shared_ptr<Creature> owner);
    // The turns a form of the power lives (its STATUS_SHAPESHIFT).
    static int shapeshiftTurns(int power) { return power / 2 + 4; }
    ~SummonedCreature() override;

    void serialize(vorrak::serialization::FileOutputStream& stream) const override;
    void deserialize(FileInputStream& stream) override;

    std::pair<int, int> getMeleeDamage(std::string* breakdown) const override;
    std::pair<int, int> getRangedDamage(std::string* breakdown) const override { return getMeleeDamage(breakdown); }
    int16_t getBaseAttribute(AttributeID::Enum attribute) const override;
    bool isCreatureType(CreatureType::Enum type) const override { return type == creatureType; }
    std::string const& getName() const override;
    uint8_t getLevel() const override { return uint8_t(std::clamp(level, 0, 255)); }
    void takeTurn() override;
    bool pickUpItem(std::shared_ptr<Item> item, bool announce) override;
    std::shared_ptr<Creature> getOwner() const override { return owner; }
    std::shared_ptr<Item> getEquippedItem(ItemType::Enum) const override { return nullptr; }

    SummonType::Enum getSummonType() const { return summonType; }
    void setSummonType(SummonType::Enum kind, int power);
    void setStats(int power, std::array<uint8_t, 7> const& grades);
    QuickBarData* getQuickBar() override { return &quickBar; }
    QuickBarData const& getQuickBarData() const { return quickBar; }
    void spawnSummonParticle() const;

    // A random stat of the grade: 0 for grade 0, else between centre - spread
    // and centre + 1.
    static int rollStat(int power, int grade);
    // Looks up every kind's name and warns about kinds whose sprite is
    // missing; run with the key checks after each language load.
    static void checkGraphics();

protected:
    void serializeQuickBar(vorrak::serialization::FileOutputStream& stream) const override;
    void deserializeQuickBar(FileInputStream& stream) override;

private:
    // Reads the record; an owner inside an owner's record is refused.
    void readRecord(FileInputStream& stream, bool nested);

    SummonType::Enum summonType = SummonType::SKELETON;
    CreatureType::Enum creatureType = CreatureType::HUMANOID;
    int32_t level = 0;
    int16_t armour = 0;
    std::array<int16_t, 7> resistances{};
    std::shared_ptr<Creature> owner;
    QuickBarData quickBar;
    mutable std::string name;
};

}  // namespace vorrak::Creatures
