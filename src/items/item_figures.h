// The figures of using an item that a hero's traits and perks change: what a
// use or a cast risks of breaking it, what eating and drinking it gives and the
// power of the spell it carries. The rules call these, and the item box shows
// their answers, so the box never tells a figure the rule does not use.
#pragma once

#include <cstdint>
#include <vector>

#include "creatures/perk_id.h"
#include "creatures/trait_id.h"

class Item;

namespace vorrak::Creatures {
class Creature;
}

namespace vorrak::items {

// A trait or a perk of the user that changed a figure, in the order the rule applied it.
struct FigureSource {
    enum class Kind : uint8_t { TRAIT, PERK } kind;
    uint8_t id;
    static FigureSource trait(TraitID::Enum trait) { return {Kind::TRAIT, uint8_t(trait)}; }
    static FigureSource perk(PerkID::Enum perk) { return {Kind::PERK, uint8_t(perk)}; }
    bool operator==(FigureSource const&) const = default;
};

// True when using the item casts the spell it carries (the item readies it), so
// that the cast's costs apply instead of the plain use's.
bool isCastFrom(Item const& item);

// What using the item risks. A draw from 1 to 100 at or below `percent` uses
// the item up (breaks it, or spends a consumed one); above it and at or below
// `withoutWandlore` the perk WANDLORE kept it. A cast from the item takes a
// quarter off with WANDLORE (rounded down); THAUMATURGY then halves the chance
// of a break (not the spending of a consumed item).
struct BreakChance {
    int percent = 0;
    int withoutWandlore = 0;
    bool wandlore = false;
    bool thaumaturgy = false;
};
BreakChance breakChance(vorrak::Creatures::Creature const& user, Item const& item);

// What eating and drinking the item gives its user: `refused` when the user
// will not eat it (a vegetarian and meat: nothing else happens), `food` for the
// hunger, `juice` the water a mushroom gives with FUNGUS_JUICE (before the
// food), `water` the drink's own water. A vampire gets nothing from either.
struct Nourishment {
    bool refused = false;
    int food = 0;
    int juice = 0;
    int water = 0;
    std::vector<FigureSource> foodBy, waterBy;
};
Nourishment nourishment(vorrak::Creatures::Creature const& user, Item const& item);

// The power of the spell cast from the item.
struct CastPower {
    int power = 0;
    std::vector<FigureSource> by;
};
CastPower castPower(vorrak::Creatures::Creature const& user, Item const& item);

}  // namespace vorrak::items
