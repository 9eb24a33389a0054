// The damage ranges of heroes and summoned creatures and the hero's own
// attribute additions (equipment, god bonuses, carrying, the maxima), each
// with its optional breakdown text for the character screens and tooltips.
// Player and SummonedCreature call these from their slots 6 to 8; the value is
// the same with or without a breakdown.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "creatures/attribute_id.h"

class Item;

namespace vorrak::Creatures {

class PlayableCharacter;

// What the hero's attribute additions read beyond the playable character.
class HeroFacts {
public:
    virtual ~HeroFacts() = default;
    virtual int carriedWeight() const = 0;
    virtual int goddessOfHealingBonuses() const = 0;
    virtual int godOfMagicBonuses() const = 0;
    // The highest value traits allow for the attribute.
    virtual int attributeMaximum(AttributeID::Enum id) const = 0;
    // The items in the occupied equipment slots, in slot order.
    virtual std::vector<std::shared_ptr<Item>> equipmentInSlotOrder() const = 0;
};

// A value raised by a percentage: value + the integer part of value x 0.01 x
// percent, in single precision.
int raiseByPercent(int value, int percent);

// The trait level of the hero's mastery of a weapon class (WEAPON_CLASS of
// the weapon): the grandmaster masters all, any other class has none.
int weaponMastery(PlayableCharacter const& hero, int weaponClass);

// The hero's melee and ranged damage ranges (minimum, maximum).
std::pair<int, int> heroMeleeDamage(PlayableCharacter const& hero, std::string* breakdown);
std::pair<int, int> heroRangedDamage(PlayableCharacter const& hero, std::string* breakdown);
// The hero's effective attribute: the playable character's value, then the
// hero's additions, equipment, the cap and the closing total line.
int16_t heroAttribute(PlayableCharacter const& hero, HeroFacts const& facts, AttributeID::Enum id,
                      std::string* breakdown);
// The same with no misses in a row (PlayableCharacter::getAttributeWithoutMissStreak).
int16_t heroAttributeWithoutMissStreak(PlayableCharacter const& hero, HeroFacts const& facts, AttributeID::Enum id);
// A summoned creature's damage range (melee and ranged alike).
std::pair<int, int> summonedDamage(PlayableCharacter const& creature, std::string* breakdown);

}  // namespace vorrak::Creatures
