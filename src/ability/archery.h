// Shooting with bows, crossbows, slings and the musket. Each kind of
// ammunition names one archery ability; firing the ranged weapon casts it at a
// creature. Besides the creature rules of its kind a shot checks the weapon,
// flies as a projectile, rolls to hit, to crit and for damage, and ends in the
// ammunition's own hit effect.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ability/spell_kinds.h"

namespace vorrak::ability {

// Deals the damage of a hit and its extras (shooter, target, rolled damage).
using ArcheryHitEffect = std::function<void(Creatures::Creature& shooter, Creatures::Creature& target, int damage)>;

class ArcheryAbility : public CreatureTargetSpell {
public:
    ArcheryAbility(SpellID::Enum id, std::string sprite, int weaponKind, ArcheryHitEffect hitEffect);
    ~ArcheryAbility() override;

    // The weapon check, then the creature rules and the shot (twice with
    // ZEN_ARCHERY at a target the first shot left alive).
    bool applyToTarget(Creatures::Creature& shooter, int power,
                       std::shared_ptr<Creatures::Creature> const& target) const override;
    // The ward, the block and the hit roll; true when the projectile hits.
    bool resolveHit(Creatures::Creature& shooter, Creatures::Creature& target) const;
    // Passes a shock on along the line of the shot to the next hostile creature
    // within nine tiles; a creature this chain already struck ends it.
    void passShockOn(Creatures::Creature& shooter, Creatures::Creature& target) const;

    ArcheryHitEffect hitEffect;  // set once, while the table is built
    std::string const projectileSprite;
    int const weaponKind;  // the AmmoKind its ranged weapon must shoot, as the item property holds it

private:
    bool shoot(Creatures::Creature& shooter, Creatures::Creature& target) const;

    // The creatures struck by the shock chain of the arrow being shot (game thread only).
    mutable std::vector<Creatures::Creature const*> struckByShock;
    mutable int shotDepth = 0;
};

}  // namespace vorrak::ability
