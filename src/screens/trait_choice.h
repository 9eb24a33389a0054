// The rules by which a player spends the trait points of a new hero: costs
// (flaws cost less than nothing and give points back), traits that exclude each
// other, the budget, the random filling, clearing and taking over a template,
// and the group filter of the list of traits still to choose. Pure state: the
// trait selection screen shows it and plays the sounds it reports.
#pragma once

#include <array>
#include <cstdint>
#include <forward_list>

#include "creatures/trait_id.h"
#include "engine/random.h"
#include "game/trait_template.h"

namespace vorrak {

class TraitChoice {
public:
    // What a click on a trait did.
    enum class ClickResult : uint8_t {
        CHOSEN,
        GIVEN_UP,
        LOCKED,            // an opposite trait is chosen
        TOO_EXPENSIVE,     // costs more than the points left
        CANNOT_GIVE_UP,    // a flaw whose points have been spent already
    };
    // The group value that stands for every group: one past the last group.
    static constexpr uint8_t ALL_GROUPS = TraitType::COUNT;

    TraitChoice();

    int32_t getPoints() const { return points; }
    // The chosen traits, in trait order.
    TraitList const& getChosen() const { return chosen; }
    bool isChosen(TraitID::Enum trait) const;
    bool isLocked(TraitID::Enum trait) const { return !locks.at(trait).empty(); }
    // The chosen traits that lock this one, newest first; a trait may stand twice.
    std::forward_list<TraitID::Enum> const& getLockingTraits(TraitID::Enum trait) const { return locks.at(trait); }

    // Adds the trait without any check.
    void select(TraitID::Enum trait);
    // A player's click: choose an unchosen trait, give up a chosen one.
    ClickResult click(TraitID::Enum trait);
    // Adds one random affordable, unlocked, unchosen trait of positive cost;
    // whether points are left afterwards.
    bool selectRandom(Xoshiro256StarStar& random);
    // selectRandom until it returns false.
    void fillRandomly(Xoshiro256StarStar& random);
    void clear();
    // Replaces the choice by the template's traits, in the template's order,
    // without checking costs or locks.
    void load(TraitList const& traits);

    // Unchosen traits of the group (ALL_GROUPS: every group), in trait order;
    // locked and unaffordable ones included.
    TraitList available(uint8_t group) const;
    // The trait whose icon stands for the group.
    static TraitID::Enum groupIcon(uint8_t group);

    bool canRandomize() const { return points > 0; }
    bool canClear() const { return !chosen.empty(); }

private:
    int32_t points = TraitTemplate::TRAIT_POINTS;
    TraitList chosen;
    std::array<std::forward_list<TraitID::Enum>, TraitID::NR_OF_PLAYER_TRAITS> locks;
};

}  // namespace vorrak
